#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "Classes/server/KestalAPISessionOperation.h"

// The frame of the account operations (sign-up, password reset, account
// update): the member service's refusals that are answers rather than errors,
// each with the alert it shows, then one success or one failure for the
// delegate, on the main thread while the operation waits. A cancelled
// operation fails.
class KestalAPIMemberOperation : public KestalAPISessionOperation {
public:
    using KestalAPISessionOperation::KestalAPISessionOperation;

    // The account's user name (the e-mail address).
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> email) { email_ = std::move(email); }

protected:
    // A status the service answers besides success; an alert is shown where
    // it has a message.
    struct Refusal {
        std::int64_t code = 0;
        const char* title = nullptr;
        const char* message = nullptr;
    };

    static constexpr const char* kSignUpErrorTitle = "Sign Up Error";
    static constexpr const char* kInvalidEmailMessage = "Invalid email address.";
    static constexpr const char* kInvalidPasswordMessage =
        "Invalid password (at least 6 characters are required).";
    static constexpr const char* kAccountExistsMessage = "An account already exists with this email address.";

    // A missing token or delegate is reported; the operation is made anyway.
    static void reportMissing(const std::optional<std::string>& token, bool hasDelegate);
    // No text, or the empty text: never sent.
    static bool isBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

    // The reply's status code. A success keeps the server's message; any
    // other status but a missing network is reported with `errorText`.
    std::int64_t statusOfReply(const fnd::Value& reply, const char* errorText);

    virtual std::span<const Refusal> refusals() const = 0;
    // The message of the "Sign Up Error" alert for a failure that no refusal
    // tells (no reply, an error status, a reply that is not the service's);
    // none leaves such a failure to the delegate.
    virtual const char* untoldFailureMessage() const { return nullptr; }
    virtual bool isSuccess(std::int64_t code) const { return code == kStatusSuccess; }
    // What a success hands the delegate: the server's message.
    virtual KestalAPIResult successResult() const;
    // Tell the delegate; called on the main thread.
    virtual void tellSucceeded() = 0;
    virtual void tellFailed() = 0;

    bool validStatusCode(std::int64_t code) const final;
    void invokeFinishAction(std::int64_t code) final;
    void invokeCancelAction() final;

private:
    void reportFailure();

    std::optional<std::string> email_;
};

// A member operation that answers `Delegate` through its success and failure
// callbacks, holding the delegate weakly.
template <class Delegate, void (Delegate::*succeeded)(const KestalAPIResult&), void (Delegate::*failed)()>
class KestalAPIMemberOperationFor : public KestalAPIMemberOperation {
public:
    KestalAPIMemberOperationFor(fnd::Passkey key, std::optional<std::string> token,
                                const std::shared_ptr<Delegate>& delegate)
        : KestalAPIMemberOperation(key, std::move(token)), delegate_(delegate) {}

protected:
    void tellSucceeded() final {
        if (const auto delegate = delegate_.lock()) {
            ((*delegate).*succeeded)(successResult());
        }
    }
    void tellFailed() final {
        if (const auto delegate = delegate_.lock()) {
            ((*delegate).*failed)();
        }
    }

private:
    std::weak_ptr<Delegate> delegate_;
};
