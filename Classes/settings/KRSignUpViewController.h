#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "Classes/server/KestalAPIMemberAddMemberOperation.h"
#include "Classes/settings/KRModalView.h"

class KRSwitchTableCell;

// "Sign up": a guest creates an e-mail and password account. On success the
// user name is stored, the guest's favourites go to the new account, the
// session token is checked again (the application takes the account state
// from that answer) and the server's status text is shown. A failure, after
// the operation's alert, leaves the form editable with what was typed.
// Neither password nor e-mail address is logged. Main thread only.
class KRSignUpViewController : public KRModalView, public KestalAPIMemberAddMemberDelegate {
public:
    explicit KRSignUpViewController(fnd::Passkey);
    ~KRSignUpViewController() override;

    static std::shared_ptr<KRSignUpViewController> init();

    std::string className() const override;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // The newsletter switch follows the fields.
    void enableControls(bool enabled) override;
    void signUpAction(SXTableViewRow& row) override;

    void memberAddMemberSucceeded(const KestalAPIResult& result) override;
    void memberAddMemberFailed() override;

    // "1": the form was put over the window on its own, with nobody else
    // keeping it; it keeps itself until a successful sign-up takes it off.
    const std::string& dismissModal() const { return dismissModal_; }
    void setDismissModal(std::string dismissModal);

    const std::shared_ptr<KRSwitchTableCell>& newsletterCell() const { return newsletterCell_; }

protected:
    // Also turns the newsletter switch on.
    void fillFields() override;

private:
    std::shared_ptr<KRSignUpViewController> sharedForm();
    void fitBesideColumn();
    void copyLocalFavoritesToAccount();

    std::shared_ptr<KRSwitchTableCell> newsletterCell_;
    std::string dismissModal_;
    std::shared_ptr<KRSignUpViewController> keptWhileShown_;
    // Both results serialise on the form.
    std::recursive_mutex memberLock_;
};
