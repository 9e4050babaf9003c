#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRAPIProfileUpdateUserSettings.h"
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"
#include "Classes/settings/SessionRestartAfterPurge.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/ui/AlertViewDelegate.h"

namespace fnd {
struct Notification;
}
namespace kit {
class SideMenuContainer;
}
class KRButtonTableCell;
class KRLabelValueTableCell;
class KRTwoLabelValueTableCell;
class SXTableViewRow;

// "Setup & Help", the side menu's settings screen: the account rows, the
// help links, the units, the sorting of the alert and favourites lists, the
// refresh interval, time display, primary activity and advertising, and the
// terms. Each choice row stores its choice's index when its option list is
// left; the three units the server keeps per user are uploaded each time the
// screen disappears. Main thread only.
class KRSettingsViewController : public SXTableViewController,
                                 public ui::AlertViewDelegate,
                                 public SessionRestartAfterPurge,
                                 public KestalAPIMemberResetPasswordDelegate,
                                 public KRAPIProfileUpdateUserSettingsDelegate {
public:
    explicit KRSettingsViewController(fnd::Passkey);
    ~KRSettingsViewController() override;

    static std::shared_ptr<KRSettingsViewController> init();

    std::string className() const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // The side-menu container over the screen's navigation controller; none
    // when the screen is shown elsewhere.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    void showMenu();
    void showActivtySelection(SXTableViewRow& row);

    // The saves of the choice rows, performed when their lists close.
    void saveDistanceUnit(KRLabelValueTableCell& row);
    void saveWindspeedUnit(KRLabelValueTableCell& row);
    void saveTemperatureUnit(KRLabelValueTableCell& row);
    void savePressureUnit(KRLabelValueTableCell& row);
    void saveWaveHeightUnit(KRLabelValueTableCell& row);
    void saveAlertsSortType(KRLabelValueTableCell& row);
    void saveProfileSortType(KRLabelValueTableCell& row);
    void saveAutoRefreshTime(KRLabelValueTableCell& row);
    void saveTimeDisplay(KRLabelValueTableCell& row);
    void saveAdSetting(KRLabelValueTableCell& row);

    // "name", "distance", ... for the sort codes 0 to 7; none otherwise.
    static std::optional<std::string> sortGANTrackerLabel(std::int64_t index);

    void shrinkTableViewForAd();
    void adjustLayout();

    void updateUserSettingsSucceeded() override {}
    void updateUserSettingsFailed() override {}

    // ---- account rows ----
    // Shows the rows of the account state for `accessLevel` and reloads.
    void updateCredentialsSectionWithAccessLevel(std::uint64_t accessLevel);
    void toggleLoginLogout(SXTableViewRow& row);
    void updateAccount(SXTableViewRow& row);
    void resetPasswordAction(SXTableViewRow& row);
    void memberResetPasswordSucceeded(const KestalAPIResult& result) override;
    void memberResetPasswordFailed() override;

    // ---- help rows and advertising ----
    void showFAQs(SXTableViewRow& row);
    void showFeedbackEmail(SXTableViewRow& row);
    void showSurvey(SXTableViewRow& row);
    void showFineprint(SXTableViewRow& row);
    void showDisclaimer(SXTableViewRow& row);
    void receiveSettingsOptionChangeNotification(const fnd::Notification& notification);

    // Tags 0 (sign-out), 4 (advertising) and 100 (password reset).
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ---- addresses ----
    // The help site's address of `path` ("/forums"): the configured
    // "help_host", or the web host's "help" pages.
    static std::string helpSiteAddress(const std::string& path);
    // The support form, with the member id for a signed-in user and the
    // device information; each value escaped once.
    static std::string feedbackAddress();
    // "<name>|v<version>|<model>|<system> <version>|(redacted)": the help
    // desk gets no session token.
    static std::string deviceInformationText();
    static std::string surveyAddress();
    // The mail domain of accounts the server generates for a device
    // (configuration "device_account_domain").
    static std::string deviceAccountDomain();

    // ---- rows ----
    const std::shared_ptr<KRTwoLabelValueTableCell>& usernameCell() const { return usernameCell_; }
    const std::shared_ptr<KRButtonTableCell>& createAccountButtonCell() const {
        return createAccountButtonCell_;
    }
    const std::shared_ptr<KRButtonTableCell>& accountSwitchCell() const { return accountSwitchCell_; }
    const std::shared_ptr<KRButtonTableCell>& resetPasswordButtonCell() const {
        return resetPasswordButtonCell_;
    }
    const std::shared_ptr<KRButtonTableCell>& faqCell() const { return faqCell_; }
    const std::shared_ptr<KRButtonTableCell>& feedbackCell() const { return feedbackCell_; }
    const std::shared_ptr<KRButtonTableCell>& surveyCell() const { return surveyCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& distanceUnitCell() const { return distanceUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& speedUnitCell() const { return speedUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& temperatureUnitCell() const { return temperatureUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& pressureUnitCell() const { return pressureUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& waveHeightUnitCell() const { return waveHeightUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& alertsSortCell() const { return alertsSortCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& favoriteSortCell() const { return favoriteSortCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& refreshRateCell() const { return refreshRateCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& timeStampCell() const { return timeStampCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& primaryActivityCell() const { return primaryActivityCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& adsCell() const { return adsCell_; }
    const std::shared_ptr<KRButtonTableCell>& fineprintCell() const { return fineprintCell_; }
    const std::shared_ptr<KRButtonTableCell>& disclaimerCell() const { return disclaimerCell_; }
    const std::shared_ptr<ui::ViewController>& webView() const { return webView_; }
    bool alertOpen() const { return alertOpen_; }

    static constexpr int kSignOutAlertTag = 0;
    static constexpr int kAdvertisingAlertTag = 4;
    static constexpr int kResetPasswordAlertTag = 100;

private:
    std::shared_ptr<KRLabelValueTableCell>
    makeChoiceRow(const std::string& label, const char* key, const std::vector<std::string>& choices,
                  void (KRSettingsViewController::*save)(KRLabelValueTableCell&));
    std::shared_ptr<KRButtonTableCell>
    makeButtonRow(const std::string& text, void (KRSettingsViewController::*action)(SXTableViewRow&));
    void saveChoice(KRLabelValueTableCell& row, const char* key, const char* action,
                    const std::optional<std::string>& label, bool clearsCache);
    void unhighlight(SXTableViewRow& row);
    void pushHelpPage(const std::string& url);
    void openTermsPage(const std::string& path, const std::string& title);
    void signOut();
    std::shared_ptr<KRSettingsViewController> sharedSettings();

    std::shared_ptr<KRTwoLabelValueTableCell> usernameCell_;
    std::shared_ptr<KRButtonTableCell> createAccountButtonCell_;
    std::shared_ptr<KRButtonTableCell> accountSwitchCell_;
    std::shared_ptr<KRButtonTableCell> resetPasswordButtonCell_;
    std::shared_ptr<KRButtonTableCell> faqCell_;
    std::shared_ptr<KRButtonTableCell> feedbackCell_;
    std::shared_ptr<KRButtonTableCell> surveyCell_;
    std::shared_ptr<KRLabelValueTableCell> distanceUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> speedUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> temperatureUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> pressureUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> waveHeightUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> alertsSortCell_;
    std::shared_ptr<KRLabelValueTableCell> favoriteSortCell_;
    std::shared_ptr<KRLabelValueTableCell> refreshRateCell_;
    std::shared_ptr<KRLabelValueTableCell> timeStampCell_;
    std::shared_ptr<KRLabelValueTableCell> primaryActivityCell_;
    std::shared_ptr<KRLabelValueTableCell> adsCell_;
    std::shared_ptr<KRButtonTableCell> fineprintCell_;
    std::shared_ptr<KRButtonTableCell> disclaimerCell_;
    std::shared_ptr<ui::ViewController> webView_;
    bool alertOpen_ = false;
    bool observing_ = false;
    // The password-reset results serialise on the screen.
    std::recursive_mutex resetPasswordLock_;
};
