#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPIMemberOperation.h"
#include "Classes/server/KestalAPIResult.h"

// Receives the outcome of an account update (the update-account form). Runs
// on the main thread while the operation waits.
class KestalAPIMemberUpdateAccountDelegate {
public:
    virtual ~KestalAPIMemberUpdateAccountDelegate() = default;

    // "statusMessage", when the server sent one.
    virtual void memberUpdateAccountSucceeded([[maybe_unused]] const KestalAPIResult& result) {}
    virtual void memberUpdateAccountFailed() {}
};

// Replaces the e-mail address (the user name) and password of an account,
// given its current ones; used to turn a generated account into a real one.
class KestalAPIMemberUpdateAccountOperation
    : public KestalAPIMemberOperationFor<KestalAPIMemberUpdateAccountDelegate,
                                         &KestalAPIMemberUpdateAccountDelegate::memberUpdateAccountSucceeded,
                                         &KestalAPIMemberUpdateAccountDelegate::memberUpdateAccountFailed> {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPIMemberUpdateAccountOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate);
    KestalAPIMemberUpdateAccountOperation(
        fnd::Passkey key, std::optional<std::string> token,
        const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate);

    // The current password (with email(), the current user name).
    const std::optional<std::string>& password() const { return password_; }
    void setPassword(std::optional<std::string> password) { password_ = std::move(password); }
    // What replaces them.
    const std::optional<std::string>& anewEmail() const { return newEmail_; }
    void setAnewEmail(std::optional<std::string> email) { newEmail_ = std::move(email); }
    const std::optional<std::string>& anewPassword() const { return newPassword_; }
    void setAnewPassword(std::optional<std::string> password) { newPassword_ = std::move(password); }

protected:
    std::int64_t invokeAPIRequest() override;
    std::span<const Refusal> refusals() const override;

private:
    std::optional<std::string> password_;
    std::optional<std::string> newEmail_;
    std::optional<std::string> newPassword_;
};
