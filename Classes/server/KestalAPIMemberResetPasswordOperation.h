#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPIResult.h"
#include "Classes/server/KestalAPISessionOperation.h"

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
class KestalAPIMemberResetPasswordOperation : public KestalAPISessionOperation {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPIMemberResetPasswordOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate);
    KestalAPIMemberResetPasswordOperation(
        fnd::Passkey key, std::optional<std::string> token,
        const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate);

    // The account's user name.
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> email) { email_ = std::move(email); }

protected:
    std::int64_t invokeAPIRequest() override;
    bool validStatusCode(std::int64_t code) const override;
    void invokeFinishAction(std::int64_t code) override;
    void invokeCancelAction() override;

private:
    void reportFailure();

    std::weak_ptr<KestalAPIMemberResetPasswordDelegate> delegate_;
    std::optional<std::string> email_;
};
