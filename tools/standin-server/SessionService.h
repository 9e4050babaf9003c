#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class DataSet;

// The "session" service: anonymous tokens and their check.
//
// Data file "session.json": "accepted_api_key" (the one API key the service
// accepts; empty or absent accepts any 36-character key) and "guest_user"
// (the "tl_user" object of an anonymous session). Issued tokens live in
// memory for the life of the service.
class SessionService : public Service {
public:
    static constexpr std::size_t kApiKeyLength = 36;
    static constexpr std::size_t kTokenLength = 32;

    explicit SessionService(const DataSet& data);
    ~SessionService() override;

    void registerRoutes(Server& server) override;

    // Empty text accepts any key of kApiKeyLength characters.
    void setAcceptedApiKey(std::string key);
    bool isAcceptedApiKey(const std::string& key) const;

    // A new anonymous session, as getToken makes it.
    std::string issueToken();
    bool isKnownToken(const std::string& token) const;
    // The server ends the session: the token reads as invalid from now on.
    void forgetToken(const std::string& token);
    std::size_t sessionCount() const;

    // getToken?tl_apikey=…: a fresh token and the guest user.
    Reply getToken(const Request& request);
    // checkToken?tl_apikey=…&tl_token=…: the token's user, or status 2.
    Reply checkToken(const Request& request);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace standin
