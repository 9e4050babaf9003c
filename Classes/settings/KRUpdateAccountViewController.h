#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"
#include "Classes/settings/KRModalView.h"

class KRMessageTableCell;

// Turns the account the server generated for this device into one with the
// user's own e-mail address and password: the generated credentials (typed
// at this run's sign-in, else "credentials_temp_username" and
// "credentials_temp_password" where other programs of the group left them)
// go with the new ones to the update-account operation; whatever the
// answer, the session token is checked again and the form closes. Without
// the generated password (a new run since the sign-in) nothing is sent: the
// form asks the user to sign in with the account again and closes. "Done"
// closes it without sending. No password is logged. Main thread only.
class KRUpdateAccountViewController : public KRModalView, public KestalAPIMemberUpdateAccountDelegate {
public:
    explicit KRUpdateAccountViewController(fnd::Passkey);
    ~KRUpdateAccountViewController() override;

    static std::shared_ptr<KRUpdateAccountViewController> init();

    std::string className() const override;

    void loadView() override;
    void viewDidAppear(bool animated) override;

    void signUpAction(SXTableViewRow& row) override;
    void done();

    void memberUpdateAccountSucceeded(const KestalAPIResult& result) override;
    void memberUpdateAccountFailed() override;

    // The generated account's user name: its address up to the first "@",
    // the stored one or else the signed-in account's; none without either.
    static std::optional<std::string> generatedUsername();

    const std::shared_ptr<KRMessageTableCell>& messagingCell() const { return messagingCell_; }

private:
    std::shared_ptr<KRUpdateAccountViewController> sharedForm();
    void askToSignInAgain();
    void finish();

    std::shared_ptr<KRMessageTableCell> messagingCell_;
    // The operation holds its delegate weakly; a form closed with "Done"
    // while it waits still hears the answer.
    std::shared_ptr<KRUpdateAccountViewController> keptForReply_;
    // Both results serialise on the form.
    std::recursive_mutex memberLock_;
};
