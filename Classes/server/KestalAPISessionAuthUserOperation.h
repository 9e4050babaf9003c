#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPIResult.h"
#include "Classes/server/KestalAPISessionOperation.h"

// Receives the outcome of a sign-in (the application delegate). Callbacks run
// on the main thread while the operation waits for them.
class KestalAPISessionAuthUserDelegate {
public:
    virtual ~KestalAPISessionAuthUserDelegate() = default;

    virtual void sessionAuthUserSucceeded([[maybe_unused]] const KestalAPIResult& result) {}
    virtual void sessionAuthUserFailed() {}
    // Instead of either callback above when the stored token changed while
    // the sign-in was under way: the reply belongs to a session that is
    // over, so nothing of it applies to the current one.
    virtual void sessionAuthUserOutdated() {}
};

// Signs the current session token in to an account. The account is attached
// to the token, so no new token comes back. A wrong user name or password
// (also an empty one, which is never sent) shows "Username or password is
// wrong." before the failure callback.
class KestalAPISessionAuthUserOperation : public KestalAPISessionOperation {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPISessionAuthUserOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPISessionAuthUserDelegate>& delegate);
    KestalAPISessionAuthUserOperation(fnd::Passkey key, std::optional<std::string> token,
                                      const std::shared_ptr<KestalAPISessionAuthUserDelegate>& delegate);

    // What the user typed, sent as "tl_user" and "tl_pass". Unlike the user
    // name of the reply (KestalAPISessionOperation::username()).
    const std::optional<std::string>& username() const { return requestUsername_; }
    void setUsername(std::optional<std::string> username) { requestUsername_ = std::move(username); }
    const std::optional<std::string>& password() const { return requestPassword_; }
    void setPassword(std::optional<std::string> password) { requestPassword_ = std::move(password); }

protected:
    std::int64_t invokeAPIRequest() override;
    bool validStatusCode(std::int64_t code) const override;
    void invokeFinishAction(std::int64_t code) override;
    void invokeCancelAction() override;

    // "Username or password is wrong.", up when this returns.
    void showWrongUsernameOrPasswordMessage();

private:
    void reportFailure();

    std::weak_ptr<KestalAPISessionAuthUserDelegate> delegate_;
    std::optional<std::string> requestUsername_;
    std::optional<std::string> requestPassword_;
};
