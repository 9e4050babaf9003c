#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPIMemberOperation.h"
#include "Classes/server/KestalAPIResult.h"

// Receives the outcome of a sign-up (the sign-up form). Runs on the main
// thread while the operation waits.
class KestalAPIMemberAddMemberDelegate {
public:
    virtual ~KestalAPIMemberAddMemberDelegate() = default;

    // "username" (the e-mail address sent), "accessLevel", "statusMessage"
    // and, when one was fetched, "iphoneAlertDevice".
    virtual void memberAddMemberSucceeded([[maybe_unused]] const KestalAPIResult& result) {}
    virtual void memberAddMemberFailed() {}
};

// Creates an account on the current session token. A duplicate account, a
// bad e-mail address or password show their "Sign Up Error" alert before the
// failure callback, and so does any other failure, with kNotCreatedMessage;
// an empty e-mail address or password is never sent.
class KestalAPIMemberAddMemberOperation
    : public KestalAPIMemberOperationFor<KestalAPIMemberAddMemberDelegate,
                                         &KestalAPIMemberAddMemberDelegate::memberAddMemberSucceeded,
                                         &KestalAPIMemberAddMemberDelegate::memberAddMemberFailed> {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPIMemberAddMemberOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate);
    KestalAPIMemberAddMemberOperation(fnd::Passkey key, std::optional<std::string> token,
                                      const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate);

    const std::optional<std::string>& password() const { return password_; }
    void setPassword(std::optional<std::string> password) { password_ = std::move(password); }
    bool newsletter() const { return newsletter_; }
    void setNewsletter(bool newsletter) { newsletter_ = newsletter; }

    static constexpr const char* kNotCreatedMessage = "The account could not be created. Please try again.";

protected:
    std::int64_t invokeAPIRequest() override;
    std::span<const Refusal> refusals() const override;
    const char* untoldFailureMessage() const override { return kNotCreatedMessage; }
    bool isSuccess(std::int64_t code) const override;
    KestalAPIResult successResult() const override;

private:
    std::optional<std::string> password_;
    bool newsletter_ = false;
};
