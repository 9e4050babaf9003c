#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRAPIProfileAddProfileRequest.h"
#include "Classes/server/KRAPIProfileDeleteProfileRequest.h"
#include "Classes/server/KRAPIProfileUpdateProfileRequest.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/ui/AlertViewDelegate.h"

class KRButtonTableCell;
class KRProfile;
class KRTextFieldTableCell;
class KRAPIJSONRequest;
class SXTableViewRow;

// The form that creates a profile (no profile set), or renames or deletes
// the profile set. The profile list keeps one form and sets the profile
// before each showing; the name field is filled at the first appearance
// after that, not when the form comes back to the front. Save sends the
// name as typed; the form goes back to the list once the server has taken
// the change, and otherwise stays with an error alert: a transfer that
// failed and a reply that refused the change are alike to the user. A
// refused rename gives the profile its old name back.
//
// While a request runs, Save, Cancel and Delete do nothing. Main thread
// only.
class KRProfileViewController : public SXTableViewController,
                                public KRAPIProfileAddProfileRequestDelegate,
                                public KRAPIProfileUpdateProfileRequestDelegate,
                                public KRAPIProfileDeleteProfileRequestDelegate,
                                public ui::AlertViewDelegate {
public:
    explicit KRProfileViewController(fnd::Passkey);
    ~KRProfileViewController() override;

    static std::shared_ptr<KRProfileViewController> init();

    std::string className() const override;

    // None: a new profile.
    void setProfile(std::shared_ptr<KRProfile> profile);
    const std::shared_ptr<KRProfile>& profile() const { return profile_; }

    void saveProfile();
    void cancelProfile();
    // The delete row's action: asks for confirmation.
    void deleteProfile(SXTableViewRow& row);
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    void addProfileSucceeded() override;
    void addProfileFailed() override;
    void updateProfileSucceeded() override;
    void updateProfileFailed() override;
    void deleteProfileSucceeded() override;
    void deleteProfileFailed() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    const std::shared_ptr<KRTextFieldTableCell>& nameCell() const { return nameCell_; }
    const std::shared_ptr<KRButtonTableCell>& deleteProfileCell() const { return deleteProfileCell_; }

    static constexpr const char* kCreationFailedMessage = "Profile creation failed. Name already exists?";
    static constexpr const char* kUpdateFailedMessage = "Profile update failed. Name already exists?";
    static constexpr const char* kDeletionFailedMessage = "Profile deletion failed.";
    static constexpr int kDeleteConfirmationTag = 1;

private:
    std::shared_ptr<KRProfileViewController> self();
    // The form reaches to its view's right edge, or to the advertising
    // column while the column shows: each time it shows and after each turn.
    void fitBesideColumn();
    // The reply of the request this form sent, or none when it sent none.
    bool takeReply(std::shared_ptr<KRAPIJSONRequest>& pending, bool& accepted);
    void succeed();
    void fail(const char* message);
    void restoreName();
    void forgetViewedProfile(const KRProfile& deleted);

    std::shared_ptr<KRTextFieldTableCell> nameCell_;
    std::shared_ptr<KRButtonTableCell> deleteProfileCell_;
    std::shared_ptr<KRProfile> profile_;
    // Whether the name field shows the profile set, or what the rider
    // typed over it since.
    bool nameShown_ = false;
    // The request under way, kept to read its reply's status.
    std::shared_ptr<KRAPIJSONRequest> addRequest_;
    std::shared_ptr<KRAPIJSONRequest> updateRequest_;
    std::shared_ptr<KRAPIJSONRequest> deleteRequest_;
    // The name the profile had before a rename that is under way.
    std::optional<std::string> nameBeforeRename_;
    std::shared_ptr<KRProfile> renamedProfile_;
    std::shared_ptr<KRProfile> deletedProfile_;
};
