#pragma once

#include <optional>
#include <string>

#include "Classes/server/KestalAPIResult.h"

// Receives new session tokens and the outcome of token checks (the
// application delegate). Callbacks run on the main thread while the
// operation waits for them.
class KestalAPISessionTokenDelegate {
public:
    virtual ~KestalAPISessionTokenDelegate() = default;

    virtual void sessionGetTokenSucceeded([[maybe_unused]] const std::string& token) {}
    // No result: the server could not be reached, or no token could be had.
    virtual void sessionCheckTokenSucceeded([[maybe_unused]] const std::optional<KestalAPIResult>& result) {}
    // The server refused the token.
    virtual void sessionCheckTokenFailed() {}
};
