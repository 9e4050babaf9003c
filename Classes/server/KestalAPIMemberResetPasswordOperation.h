#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPIMemberOperation.h"
#include "Classes/server/KestalAPIResult.h"

// Receives the outcome of a password-reset request (the settings screen).
// Both callbacks must be answered. Runs on the main thread while the
// operation waits.
class KestalAPIMemberResetPasswordDelegate {
public:
    virtual ~KestalAPIMemberResetPasswordDelegate() = default;

    // "statusMessage", when the server sent one.
    virtual void memberResetPasswordSucceeded(const KestalAPIResult& result) = 0;
    virtual void memberResetPasswordFailed() = 0;
};

// Asks the server to mail a password reset for an account. An unknown user
// shows "Username not found."; an empty user name fails at once.
class KestalAPIMemberResetPasswordOperation
    : public KestalAPIMemberOperationFor<KestalAPIMemberResetPasswordDelegate,
                                         &KestalAPIMemberResetPasswordDelegate::memberResetPasswordSucceeded,
                                         &KestalAPIMemberResetPasswordDelegate::memberResetPasswordFailed> {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPIMemberResetPasswordOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate);
    KestalAPIMemberResetPasswordOperation(
        fnd::Passkey key, std::optional<std::string> token,
        const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate);

protected:
    std::int64_t invokeAPIRequest() override;
    std::span<const Refusal> refusals() const override;
};
