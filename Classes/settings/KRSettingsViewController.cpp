/*
 * Builds the settings table and carries out what its rows do: account, help, units, sorting,
 * display and advertising. loadView creates the rows and ties them to member functions; the
 * lifecycle methods then refresh texts, marks and visibility from the stored settings. A choice
 * travels from the marked entry of a row's sub-list into the settings store and an analytics
 * event, and in most cases clears the request cache too. Alerts report back to a single dismissal
 * handler, which tells them apart by tag. The row members are used without null checks, so
 * loadView has to run before the other lifecycle methods and handlers.
 */
#include "Classes/settings/KRSettingsViewController.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRLabelTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRTwoLabelValueTableCell.h"
#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/UnitWords.h"
#include "Classes/server/Utils.h"
#include "Classes/settings/ChoiceRow.h"
#include "Classes/settings/KRActivitySelectionViewController.h"
#include "Classes/settings/SettingsHooks.h"
#include "Classes/settings/UnitChoices.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/SideMenuScreen.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedList.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/net/UrlCache.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

// Sub-lists announce a picked option under this name; receiveSettingsOptionChangeNotification acts
// on it only for the ads row.
constexpr const char* kSettingsNotificationName = "settingsPage";
constexpr const char* kSettingsEventCategory = "settings";
constexpr const char* kSettingsActivityKey = "primaryActivity";
// The ad choice is held twice: as an index under this key through KRAPI, and as the text "true" or
// "false" under kSettingsHasAdsKey in the settings suite. Code that changes one has to change the
// other.
constexpr const char* kSettingsAdsKey = "ads";
constexpr const char* kSettingsHasAdsKey = "hasAds";
constexpr const char* kSettingsUsernameKey = "credentials_username";
constexpr const char* kSettingsEmailKey = "credentials_email_address";
// What the user typed into the sign-in dialog (stored there by the
// application delegate).
constexpr const char* kSettingsSignInNameKey = "userName";
// A stored username equal to this text is treated as signed out when the account rows are drawn,
// even if the access level is not zero.
constexpr const char* kSettingsGuestName = "Guest";
constexpr double kSettingsBottomInset = 50;
constexpr double kSettingsTabletBottomInset = 160;
constexpr double kSettingsRotatedBottomInset = 100;
// ID of the "No" entry in the ads row's {"Yes", "No"} list; "Yes" is 0. Reordering that list would
// reverse the meaning of stored choices.
constexpr long kSettingsReducedAdsChoice = 1;

// Shared by the alerts and favorites rows. Selections are stored as entry IDs rather than as text,
// so changing the order here would change what an already stored number means.
std::vector<std::string> settingsSortChoices() {
    return fnd::localizedList(
        {"Alphabetical", "Distance", "Provider", "Rank", "Latest Reading", "Avg. Windspeed", "User Defined"});
}

// Keeps "nothing stored" apart from an empty text, so each caller picks its own fallback.
std::optional<std::string> settingsStoredText(std::string_view key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    return value ? fnd::textValue(*value) : std::nullopt;
}

void settingsSendEvent(const std::string& action, const std::string& label, std::int64_t value) {
    // Without a default tracker the event is dropped silently; saving a setting does not depend on
    // analytics being set up.
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendEvent(kSettingsEventCategory, action, label, value);
    }
}

// Prefers the application delegate's suite and falls back to KRAPI's when there is no delegate, so
// callers can use the result in either case.
std::shared_ptr<fnd::SettingsSuite> settingsSuite() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        return app->userDefaults();
    }
    return KRAPI::userDefaults();
}

// Zeroes the delegate's ad refresh timestamp before the banner is requested. Both callers do this
// last, after the table has been given its final width.
void settingsAskForBanner() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->setRefreshAdTimeStamp(0);
    }
    KRApplicationServices::current()->dfpGetAdBanner();
}

// The tag has to be on the alert before it is shown, because alertViewDidDismissWithButtonIndex
// has nothing else to tell it which question was answered.
void settingsShowAlert(const std::shared_ptr<ui::AlertView>& alert, int tag) {
    alert->setTag(tag);
    alert->show();
}

} // namespace

KRSettingsViewController::KRSettingsViewController(fnd::Passkey key) : SXTableViewController(key) {}

KRSettingsViewController::~KRSettingsViewController() {
    // viewDidLoad registers its observers under this pointer and sets observing_; a controller
    // whose view never loaded has nothing to remove.
    if (observing_) {
        fnd::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

std::shared_ptr<KRSettingsViewController> KRSettingsViewController::init() {
    return fnd::make<KRSettingsViewController>();
}

std::string KRSettingsViewController::className() const {
    return "KRSettingsViewController";
}

// Not a singleton: it returns an owning pointer to this same object, typed as the derived class.
// The result is null while no shared_ptr owns the object, as in the constructor or the destructor,
// so callers that need it must run in between.
std::shared_ptr<KRSettingsViewController> KRSettingsViewController::sharedSettings() {
    return std::dynamic_pointer_cast<KRSettingsViewController>(weak_from_this().lock());
}

// ---- building ---------------------------------------------------------------------

std::shared_ptr<KRLabelValueTableCell>
KRSettingsViewController::makeChoiceRow(const std::string& label, const char* key,
                                        const std::vector<std::string>& choices,
                                        void (KRSettingsViewController::*save)(KRLabelValueTableCell&)) {
    // The stored choice is marked before the save callback is attached, so this first marking
    // cannot reach the callback and be saved or reported as a user's change.
    auto row = ChoiceRow::make(label, choices);
    ChoiceRow::markStored(*row, key);
    // Without an owning pointer the row is still returned and shows its choices, but no save
    // callback is attached.
    if (const auto self = sharedSettings()) {
        row->setSubCellSelectionChanged(self, save);
    }
    return row;
}

std::shared_ptr<KRButtonTableCell>
KRSettingsViewController::makeButtonRow(const std::string& text,
                                        void (KRSettingsViewController::*action)(SXTableViewRow&)) {
    auto row = KRButtonTableCell::initWithReuseIdentifier();
    row->label()->setText(text);
    // Both callbacks are member function pointers. The action receives the tapped row, which lets
    // most handlers clear its highlight through unhighlight.
    row->setWillSelectRow(&SXTableViewController::selectCellInRow);
    row->setDidSelectRow(action);
    return row;
}

void KRSettingsViewController::loadView() {
    SXTableViewController::loadView();
    const auto api = KRAPI::sharedKRAPI();
    // Gives the primary activity a value on first use, so that viewWillAppear has a text to show
    // in its row. An activity that is already stored is left alone.
    if (!api->settingsValueForKey(kSettingsActivityKey)) {
        api->saveSettingsValue("Windsurf", kSettingsActivityKey);
    }

    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::Black);
    tableView()->setContentInset({0, 0, kSettingsBottomInset, 0});

    // Creates a section and adds it to the table at once, so sections appear in the order of these
    // calls. A null caption leaves the section without a heading, as for the terms rows at the
    // end.
    auto section = [this](const char* caption) {
        auto made = SXTableViewSection::init();
        if (caption) {
            made->setCaption(fnd::localized(caption));
        }
        addSection(made);
        return made;
    };

    // Only the fixed label is set here. The value and the visibility depend on the account and are
    // filled in by updateCredentialsSectionWithAccessLevel.
    usernameCell_ = KRTwoLabelValueTableCell::initWithDisclosureIndicator(false, false);
    usernameCell_->label()->setText(fnd::localized("Username"));
    usernameCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    usernameCell_->setDidSelectRow(&KRSettingsViewController::toggleLoginLogout);
    createAccountButtonCell_ =
        makeButtonRow(fnd::localized("Sign up"), &KRSettingsViewController::updateAccount);
    // The text starts empty because the same row serves as "Sign in" and "Sign out";
    // updateCredentialsSectionWithAccessLevel picks the wording, and toggleLoginLogout picks the
    // action.
    accountSwitchCell_ = makeButtonRow("", &KRSettingsViewController::toggleLoginLogout);
    resetPasswordButtonCell_ =
        makeButtonRow(fnd::localized("Reset Password"), &KRSettingsViewController::resetPasswordAction);
    const auto credentials = section("Credentials");
    // The list's element type is spelled out because the username row and the button rows are
    // different classes, so a plain braced list could not be deduced. The loops further down hold
    // one class each and need no such help.
    for (const auto& row : std::initializer_list<std::shared_ptr<SXTableViewRow>>{
             usernameCell_, createAccountButtonCell_, accountSwitchCell_, resetPasswordButtonCell_}) {
        credentials->addRow(row);
    }

    faqCell_ = makeButtonRow(fnd::localized("Help / FAQ"), &KRSettingsViewController::showFAQs);
    feedbackCell_ =
        makeButtonRow(fnd::localized("Feedback and Questions"), &KRSettingsViewController::showFeedbackEmail);
    surveyCell_ = makeButtonRow(fnd::localized("User Survey"), &KRSettingsViewController::showSurvey);
    const auto help = section("Help");
    help->addRow(faqCell_);
    help->addRow(feedbackCell_);
    help->addRow(surveyCell_);

    // The key given to makeChoiceRow selects the entry to mark, while the save method writes under
    // a key of its own. For every choice row the two must stay equal, or a saved choice would not
    // be marked again later.
    distanceUnitCell_ = makeChoiceRow(fnd::localized("Distance"), "units_distance", UnitChoices::distance(),
                                      &KRSettingsViewController::saveDistanceUnit);
    speedUnitCell_ = makeChoiceRow(fnd::localized("Speed"), "units_wind_speed", UnitChoices::windSpeed(),
                                   &KRSettingsViewController::saveWindspeedUnit);
    temperatureUnitCell_ =
        makeChoiceRow(fnd::localized("Temperature"), "units_temperature", UnitChoices::temperature(),
                      &KRSettingsViewController::saveTemperatureUnit);
    pressureUnitCell_ = makeChoiceRow(fnd::localized("PRESSURE"), "units_pressure", UnitChoices::pressure(),
                                      &KRSettingsViewController::savePressureUnit);
    waveHeightUnitCell_ =
        makeChoiceRow(fnd::localized("WAVE_HEIGHT"), "units_wave_height", UnitChoices::waveHeight(),
                      &KRSettingsViewController::saveWaveHeightUnit);
    const auto units = section("Units");
    for (const auto& row :
         {distanceUnitCell_, speedUnitCell_, temperatureUnitCell_, pressureUnitCell_, waveHeightUnitCell_}) {
        units->addRow(row);
    }

    alertsSortCell_ = makeChoiceRow(fnd::localized("Alerts"), "sort_alert", settingsSortChoices(),
                                    &KRSettingsViewController::saveAlertsSortType);
    favoriteSortCell_ = makeChoiceRow(fnd::localized("Favorites"), "sort_favorite", settingsSortChoices(),
                                      &KRSettingsViewController::saveProfileSortType);
    const auto sorting = section("List sorting");
    sorting->addRow(alertsSortCell_);
    sorting->addRow(favoriteSortCell_);

    refreshRateCell_ =
        makeChoiceRow(fnd::localized("Auto Refresh"), "auto_refresh",
                      fnd::localizedList({"Every minute", "Every 2 min", "Every 5 min", "Every 10 min",
                                         "Every 30 min", "Every 60 min", "Never"}),
                      &KRSettingsViewController::saveAutoRefreshTime);
    timeStampCell_ = makeChoiceRow(fnd::localized("Time Display"), "time_display",
                                   fnd::localizedList({"Relative", "Absolute"}),
                                   &KRSettingsViewController::saveTimeDisplay);
    // Built by hand rather than with makeChoiceRow, because a tap opens a separate selection
    // screen instead of a sub-list with a save callback. Its value text is set in viewWillAppear,
    // so it is up to date after returning from that screen.
    primaryActivityCell_ = KRLabelValueTableCell::initWithDisclosureIndicator(true, true, false);
    primaryActivityCell_->label()->setText(fnd::localized("PRIMARY_ACTIVITY"));
    primaryActivityCell_->setBackgroundColor(gfx::Color::withWhite(27 / 255.0, 1));
    primaryActivityCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    primaryActivityCell_->setDidSelectRow(&KRSettingsViewController::showActivtySelection);
    // The caption is more than display text: receiveSettingsOptionChangeNotification recognizes
    // this row by the same localized string, so both places must use the same key.
    adsCell_ = makeChoiceRow(fnd::localized("SHOW_ADS"), kSettingsAdsKey, fnd::localizedList({"Yes", "No"}),
                             &KRSettingsViewController::saveAdSetting);
    const auto misc = section("Misc");
    for (const auto& row : {refreshRateCell_, timeStampCell_, primaryActivityCell_, adsCell_}) {
        misc->addRow(row);
    }

    fineprintCell_ =
        makeButtonRow(fnd::localized("Terms and Conditions"), &KRSettingsViewController::showFineprint);
    disclaimerCell_ = makeButtonRow(fnd::localized("Disclaimer"), &KRSettingsViewController::showDisclaimer);
    const auto terms = section(nullptr);
    terms->addRow(fineprintCell_);
    terms->addRow(disclaimerCell_);
}

// ---- lifecycle --------------------------------------------------------------------

void KRSettingsViewController::viewDidLoad() {
    OptionsMenuBuilder::installNoOptionsMenu();
    SXTableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        const auto& bar = navigation->navigationBar();
        bar->setTintColor(fnd::Device::foundationVersionNumber() > 993 ? gfx::Color::whiteColor()
                                                                       : gfx::Color::blackColor());
        bar->setBarStyle(ui::BarStyle::Black);
    }
    setTitle(fnd::localized("Setup & Help"));
    // Guards against registering a second time if the view is loaded again, which would run each
    // handler twice for one notification.
    if (!observing_) {
        // The observers hold only a weak pointer, so the notification center does not keep this
        // controller alive, and a notification that arrives late finds nothing to call.
        std::weak_ptr<KRSettingsViewController> weakSelf = sharedSettings();
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kSettingsNotificationName, [weakSelf](const fnd::Notification& notification) {
                if (const auto self = weakSelf.lock()) {
                    self->receiveSettingsOptionChangeNotification(notification);
                }
            });
        // A sign-in through the delegate's dialog ends while this screen
        // stays up: its rows would offer "Sign in" to a signed-in user, and
        // "Show Ads" would keep the choice from before the account's answer,
        // which stores the account's own.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, AppDelegate::kAccountChangedNotification, [weakSelf](const fnd::Notification&) {
                if (const auto self = weakSelf.lock()) {
                    ChoiceRow::markStored(*self->adsCell_, kSettingsAdsKey);
                    self->updateCredentialsSectionWithAccessLevel(KRAPI::sharedKRAPI()->accessLevel());
                }
            });
        // The room for the table can change while this screen is up, so its width is worked out
        // again each time the advertising column reports a change.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, AdvertisingColumn::kChangedNotification, [weakSelf](const fnd::Notification&) {
                if (const auto self = weakSelf.lock()) {
                    self->shrinkTableViewForAd();
                }
            });
        observing_ = true;
    }

    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    view()->setFrame({0, 0, screen.width(), screen.height()});
    // The height leaves 50 points free at the bottom: a screen 568 points high gives a table of
    // 518. The width is the full screen for now; viewDidAppear narrows it where ads need room
    // beside it.
    tableView()->setFrame({0, 0, screen.width(), screen.height() - kSettingsBottomInset});
    // Replaces the inset from loadView, which was 50 points for every device; a tablet gets 160
    // here.
    tableView()->setContentInset(
        {0, 0, fnd::Device::isTablet() ? kSettingsTabletBottomInset : kSettingsBottomInset, 0});
}

void KRSettingsViewController::viewWillAppear(bool animated) {
    // The navigation item belongs to this controller and holds the button, so a strong pointer in
    // the button's callback would form a cycle and keep the controller from being destroyed.
    std::weak_ptr<KRSettingsViewController> weakSelf = sharedSettings();
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->showMenu();
        }
    })));

    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(KRApplicationServices::current()->sessionTokenDelegate());
    // Read again on each appearance, so a sort order stored elsewhere while this screen was hidden
    // shows up in the row.
    ChoiceRow::markStored(*favoriteSortCell_, "sort_favorite");
    const auto activity = settingsStoredText(kSettingsActivityKey);
    // The stored text itself is the lookup key for the translation, so the setting does not depend
    // on the display language. With nothing stored the row stays blank.
    primaryActivityCell_->value()->setText(activity ? fnd::LocalizedStrings::localizedString(*activity) : "");
    updateCredentialsSectionWithAccessLevel(KRAPI::sharedKRAPI()->accessLevel());
    SXTableViewController::viewWillAppear(animated);
}

void KRSettingsViewController::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView("/velmora/settings");
    }
    // Marks the ads entry from the stored index before the reload below, so that the reload draws
    // the current choice.
    ChoiceRow::markStored(*adsCell_, kSettingsAdsKey);
    tableView()->reloadData();
    // The width comes before the layout pass, so that adjustLayout arranges the rows for the width
    // they will really have.
    shrinkTableViewForAd();
    adjustLayout();
    settingsAskForBanner();
}

// The server keeps distance, wind and temperature per user: the units the
// screen showed, a unit never stored included.
void KRSettingsViewController::viewWillDisappear(bool animated) {
    // The units are sent on every disappearance, changed or not; there is no comparison with what
    // was sent before.
    const UnitWords units = UnitWords::fromSettings(*KRAPI::userDefaults());
    KRAPIProfileUpdateUserSettings::updateUserSettings(units.distance, units.windSpeed, units.temperature,
                                                       sharedSettings());
    SXTableViewController::viewWillDisappear(animated);
}

bool KRSettingsViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRSettingsViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    SXTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    // The table spans the screen's view as it is now, below the bars (the
    // screen's full height would reach past the window by the bars' height
    // and leave the last rows under the banner); a tablet's taller strip
    // keeps its taller room below the last row.
    tableView()->setFrame(view()->bounds());
    tableView()->setContentInset(
        {0, 0, fnd::Device::isTablet() ? kSettingsTabletBottomInset : kSettingsRotatedBottomInset, 0});
    shrinkTableViewForAd();
    tableView()->reloadData();
    adjustLayout();
    settingsAskForBanner();
}

// The side menu is expected to be the parent of the navigation controller. The result is null if
// there is no navigation controller or its parent is of another type, and showMenu then does
// nothing.
std::shared_ptr<kit::SideMenuContainer> KRSettingsViewController::menuContainerViewController() const {
    const auto navigation = navigationController();
    return navigation ? std::dynamic_pointer_cast<kit::SideMenuContainer>(navigation->parentViewController())
                      : nullptr;
}

void KRSettingsViewController::showMenu() {
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu([] {});
    }
}

void KRSettingsViewController::showActivtySelection(SXTableViewRow& row) {
    unhighlight(row);
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(KRActivitySelectionViewController::initWithView(), true);
    }
}

// ---- layout -----------------------------------------------------------------------

// A tablet in landscape gives the side banner 160 points while ads show.
void KRSettingsViewController::shrinkTableViewForAd() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    gfx::Rect frame = tableView()->frame();
    // Worked out from the screen's width rather than the table's current one, so repeated calls do
    // not add up: if a 1024 point screen leaves 864 for the table, a second call gives 864 again
    // and not 704.
    const double width = AdvertisingColumn::widthBeside(screen.width());
    tableView()->setFrame({frame.origin.x, frame.origin.y, width, frame.height()});
}

void KRSettingsViewController::adjustLayout() {
    // layoutIfNeeded acts only on a pending layout, so the table is marked first; together the two
    // calls lay it out at once instead of at the next update.
    tableView()->setNeedsLayout();
    tableView()->layoutIfNeeded();
}

// ---- choices ----------------------------------------------------------------------

std::optional<std::string> KRSettingsViewController::sortGANTrackerLabel(std::int64_t index) {
    static const char* const labels[] = {"name",           "distance",   "provider",     "rank",
                                         "latest_reading", "wind_speed", "user_defined", "spot_id"};
    // The eight labels cover indices 0 to 7. An index of -1 or 8 gives no label, which saveChoice
    // turns into an empty text for the event.
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(labels))) {
        return std::nullopt;
    }
    return labels[index];
}

void KRSettingsViewController::saveChoice(KRLabelValueTableCell& row, const char* key, const char* action,
                                          const std::optional<std::string>& label, bool clearsCache) {
    // The new choice is read from the mark in the row's sub-list, not passed in, so the list must
    // be marked before this is called. With no entry marked, index 0 is saved.
    const auto marked = row.subCellListViewController()->copyMarkedSubCell();
    const std::int64_t index = marked ? marked->cellID() : 0;
    const auto api = KRAPI::sharedKRAPI();
    // Saving comes before clearing the cache. The other way round, a reply fetched between the two
    // steps could be cached while the old setting still applied.
    api->saveSettingsValue(index, key);
    // These events have no number of their own and send -1 as the value; saveAutoRefreshTime,
    // which does have one, sends its event itself.
    settingsSendEvent(action, label.value_or(std::string()), -1);
    if (clearsCache) {
        api->clearKRAPIRequestCache();
    }
}

void KRSettingsViewController::saveDistanceUnit(KRLabelValueTableCell& row) {
    saveChoice(row, "units_distance", "distanceUnitChanged", std::nullopt, true);
}

void KRSettingsViewController::saveWindspeedUnit(KRLabelValueTableCell& row) {
    saveChoice(row, "units_wind_speed", "speedUnitChanged", std::nullopt, true);
}

void KRSettingsViewController::saveTemperatureUnit(KRLabelValueTableCell& row) {
    saveChoice(row, "units_temperature", "temperatureUnitChanged", std::nullopt, true);
}

void KRSettingsViewController::savePressureUnit(KRLabelValueTableCell& row) {
    saveChoice(row, "units_pressure", "pressureUnitChanged", std::nullopt, true);
}

void KRSettingsViewController::saveWaveHeightUnit(KRLabelValueTableCell& row) {
    saveChoice(row, "units_wave_height", "waveHeightUnitChanged", std::nullopt, true);
}

// The one caller of saveChoice that leaves the request cache as it is.
void KRSettingsViewController::saveAlertsSortType(KRLabelValueTableCell& row) {
    saveChoice(row, "sort_alert", "alertSortingChanged", std::nullopt, false);
}

void KRSettingsViewController::saveProfileSortType(KRLabelValueTableCell& row) {
    saveChoice(row, "sort_favorite", "profileSortingChanged", std::nullopt, true);
}

// The event carries the new cache lifetime in seconds.
void KRSettingsViewController::saveAutoRefreshTime(KRLabelValueTableCell& row) {
    const auto marked = row.subCellListViewController()->copyMarkedSubCell();
    const auto api = KRAPI::sharedKRAPI();
    // Does not go through saveChoice, because the event's value must be read from secondsToCache
    // after the new choice is stored; read earlier, it would report the previous lifetime.
    api->saveSettingsValue(marked ? marked->cellID() : 0, "auto_refresh");
    settingsSendEvent("autoRefreshTimeChanged", "sec", api->secondsToCache());
    api->clearKRAPIRequestCache();
}

void KRSettingsViewController::saveTimeDisplay(KRLabelValueTableCell& row) {
    // The mark is read here only to find the event's label; saveChoice reads the same mark again
    // for the index it stores.
    const auto marked = row.subCellListViewController()->copyMarkedSubCell();
    saveChoice(row, "time_display", "timeDisplayChanged", sortGANTrackerLabel(marked ? marked->cellID() : 0),
               true);
}

void KRSettingsViewController::saveAdSetting(KRLabelValueTableCell& row) {
    const auto marked = row.subCellListViewController()->copyMarkedSubCell();
    const std::int64_t index = marked ? marked->cellID() : 0;
    const auto suite = settingsSuite();
    // Keeps the text flag in step with the index that saveChoice writes below: entry 0, "Yes",
    // gives "true" and entry 1, "No", gives "false". The flag is a text and not a boolean, so
    // readers must compare it as one.
    suite->setObject(kSettingsHasAdsKey, index == kSettingsReducedAdsChoice ? "false" : "true");
    saveChoice(row, kSettingsAdsKey, "adDisplayChanged", sortGANTrackerLabel(index), true);
    // Synchronized last, once the flag and the index have both been written.
    suite->synchronize();
}

// ---- account rows -----------------------------------------------------------------

std::string KRSettingsViewController::deviceAccountDomain() {
    // The mail domain of accounts generated for a device. If it is not configured, no account is
    // treated as generated.
    return fnd::AppConfig::text("device_account_domain");
}

// Puts the account rows into one of three states: signed out, signed in with a generated account,
// or signed in with a chosen name. Each branch sets the visibility of all three rows it governs,
// because the previous state may have been any of the others.
void KRSettingsViewController::updateCredentialsSectionWithAccessLevel(std::uint64_t accessLevel) {
    const auto username = settingsStoredText(kSettingsUsernameKey);
    if (accessLevel == 0 || username == kSettingsGuestName) {
        usernameCell_->value()->setText("<< not set >>");
        usernameCell_->setHidden(true);
        createAccountButtonCell_->setHidden(true);
        accountSwitchCell_->label()->setText(fnd::localized("Sign in"));
        accountSwitchCell_->setHidden(false);
    } else {
        const std::string email = settingsStoredText(kSettingsEmailKey).value_or(std::string());
        // Without an "@" in the address, find gives npos and substr returns the whole text, so an
        // empty address simply gives an empty local part.
        const std::string localPart = email.substr(0, email.find('@'));
        const std::string domain = deviceAccountDomain();
        // An account counts as generated when its address has the configured domain and its
        // username equals the part before the "@". The check for an empty domain matters: without
        // it the search would be for "@" alone, and anyone whose username matches their local part
        // would be shown as "Not Set".
        const bool generated = !domain.empty() && email.find("@" + domain) != std::string::npos &&
                               username.value_or(std::string()) == localPart;
        // The generated name is not shown to the user. Signing up takes the place of signing out
        // here, so the switch row is hidden even though it gets its "Sign out" text below.
        if (generated) {
            usernameCell_->value()->setText("Not Set");
            createAccountButtonCell_->setHidden(false);
            accountSwitchCell_->setHidden(true);
        } else {
            usernameCell_->value()->setText(username.value_or(std::string()));
            createAccountButtonCell_->setHidden(true);
            accountSwitchCell_->setHidden(false);
        }
        accountSwitchCell_->label()->setText(fnd::localized("Sign out"));
        usernameCell_->setHidden(false);
    }
    // The rows have only had their texts and hidden flags changed; the reload makes the table show
    // the new set.
    tableView()->reloadData();
}

// The access level decides, whatever the rows show.
void KRSettingsViewController::toggleLoginLogout(SXTableViewRow& row) {
    unhighlight(row);
    if (KRAPI::sharedKRAPI()->accessLevel() != 0) {
        // "OK" is passed as the cancel button and so has index 0, which is the index the dismissal
        // handler takes as consent. In the password reset alert index 0 is "Cancel", so the two
        // cannot share a test.
        auto confirmation = fnd::make<ui::AlertView>(
            fnd::localized("Attention"), fnd::localized("Do you really want to sign out?"),
            std::weak_ptr<ui::AlertViewDelegate>(sharedSettings()), fnd::localized("OK"),
            std::vector<std::string>{fnd::localized("Cancel")});
        settingsShowAlert(confirmation, kSignOutAlertTag);
        return;
    }
    SettingsHooks::showSignInView();
}

void KRSettingsViewController::updateAccount(SXTableViewRow& row) {
    unhighlight(row);
    auto form = SettingsHooks::makeUpdateAccountScreen();
    // The form is presented rather than pushed, so it gets a navigation controller of its own to
    // supply its bar.
    auto navigation = fnd::make<ui::NavigationController>(form);
    if (const auto own = navigationController()) {
        own->presentViewController(navigation, true);
    }
}

void KRSettingsViewController::resetPasswordAction(SXTableViewRow&) {
    auto request = fnd::make<ui::AlertView>(
        fnd::localized("Reset Password"), fnd::localized("Enter your username please"),
        std::weak_ptr<ui::AlertViewDelegate>(sharedSettings()), fnd::localized("Cancel"),
        std::vector<std::string>{fnd::localized("OK")});
    // The plain text style provides the input field that the dismissal handler reads as field 0.
    request->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    settingsShowAlert(request, kResetPasswordAlertTag);
}

void KRSettingsViewController::signOut() {
    const auto api = KRAPI::sharedKRAPI();
    {
        // An answer still on its way about the account's session (a token
        // check, say) would write the account back: from here it counts no
        // more.
        const auto sessionState = api->lockSessionState();
        api->beginSessionGeneration();
        api->setAccessLevel(0);
        api->setEmailAddress("");
        // Nothing of the account stays behind for the next person at the
        // device: neither its name and address, nor the name typed at the
        // sign-in, nor the replies the server gave it.
        api->removeSettingsKey(std::string_view(kSettingsUsernameKey));
        api->removeSettingsKey(std::string_view(kSettingsEmailKey));
        api->removeSettingsKey(std::string_view(kSettingsSignInNameKey));
    }
    api->clearKRAPIRequestCache();
    net::UrlCache::shared()->removeAllCachedResponses();
    // Comes after the locked block, so the level that is saved is the zero set there.
    api->saveAccessLevel();
    // Passes 0 directly instead of asking KRAPI, so the rows change to "Sign in" at once, before
    // the rest of the clean-up.
    updateCredentialsSectionWithAccessLevel(0);

    const auto suite = settingsSuite();
    suite->setObject("lastProfileViewed", 0);
    suite->setObject("widget_profile_id", -1);
    suite->synchronize();

    const auto app = AppDelegate::sharedDelegate();
    if (app) {
        app->setLocalProfile();
        // Both forms of the container list are emptied before archiving, so the archive written
        // next holds none of the account's containers. It is read back only if writing it
        // succeeded.
        app->setLocalContainersRaw(fnd::Value::array());
        app->setLocalContainers({});
        if (app->archiveLocalContainers()) {
            app->unarchiveLocalContainers();
        }
        if (const auto& menu = app->leftSideMenuController()) {
            menu->updateContainerCountBadge(2);
        }
    }
    api->sessionPurgeTokenDelegate(sharedSettings());

    // Advertising returns to "Yes" in both places, the text flag and the stored index, and the row
    // is marked again to match. Otherwise the next user would start with the previous account's
    // choice.
    suite->setObject(kSettingsHasAdsKey, "true");
    suite->synchronize();
    api->saveSettingsValue(0, kSettingsAdsKey);
    ChoiceRow::markStored(*adsCell_, kSettingsAdsKey);
    tableView()->reloadData();
}

void KRSettingsViewController::memberResetPasswordSucceeded(const KestalAPIResult&) {
    // memberResetPasswordFailed takes the same lock, so two answers to reset requests are not
    // handled at the same time.
    std::scoped_lock guard(resetPasswordLock_);
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(KRApplicationServices::current()->sessionTokenDelegate());
    // Has no delegate and no tag: there is nothing to decide, so dismissing it does not reach
    // alertViewDidDismissWithButtonIndex.
    fnd::make<ui::AlertView>(fnd::localized("Success"),
                             fnd::localized("Password successfuly reset. Please check your email"),
                             std::weak_ptr<ui::AlertViewDelegate>(), fnd::localized("OK"))
        ->show();
}

// Repeats the session token check as after a success, but shows no message of its own.
void KRSettingsViewController::memberResetPasswordFailed() {
    std::scoped_lock guard(resetPasswordLock_);
    KRAPI::sharedKRAPI()->sessionCheckTokenDelegate(KRApplicationServices::current()->sessionTokenDelegate());
}

void KRSettingsViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView,
                                                                  long buttonIndex) {
    switch (alertView.tag()) {
    case kSignOutAlertTag:
        if (buttonIndex == 0) {
            signOut();
        }
        break;
    case kAdvertisingAlertTag: {
        // Cleared whichever button was pressed, so that picking "No" again later can bring the
        // question up again.
        alertOpen_ = false;
        const auto suite = settingsSuite();
        // The buttons are 0 for "Cancel", 1 for keeping the regular number of ads and 2 for the
        // reduced number. The list's mark is set in each case because saveAdSetting reads it when
        // the list closes; a mark left on the wrong entry would overwrite the answer given here.
        const auto& list = adsCell_->subCellListViewController();
        if (buttonIndex == 1) {
            suite->setObject(kSettingsHasAdsKey, "true");
            KRAPI::sharedKRAPI()->saveSettingsValue(0, kSettingsAdsKey);
            list->markSubCellExclusivelyWithID(0);
        } else if (buttonIndex == 2) {
            suite->setObject(kSettingsHasAdsKey, "false");
            KRAPI::sharedKRAPI()->saveSettingsValue(kSettingsReducedAdsChoice, kSettingsAdsKey);
            list->markSubCellExclusivelyWithID(kSettingsReducedAdsChoice);
        } else {
            // Cancelling moves only the mark back to "Yes". The stored values follow when the list
            // closes and saveAdSetting stores the entry that is marked.
            list->markSubCellExclusivelyWithID(0);
        }
        // Closes the choice list lying on top of this screen, so the user comes back to the
        // settings rows with the answer already marked.
        if (const auto navigation = navigationController()) {
            navigation->popToViewController(sharedSettings(), true);
        }
        tableView()->reloadData();
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        break;
    }
    case kResetPasswordAlertTag:
        if (buttonIndex != 0) {
            // The alert has to have been created with a text field; if none is found, the request
            // is sent with an empty account name.
            const auto field = alertView.textFieldAtIndex(0);
            KRAPI::sharedKRAPI()->memberResetPasswordForAccount(field ? field->text() : std::string(),
                                                                sharedSettings());
        }
        break;
    default:
        break;
    }
}

// ---- help rows and advertising ----------------------------------------------------

std::string KRSettingsViewController::helpSiteAddress(const std::string& path) {
    std::string host = fnd::AppConfig::text("help_host");
    if (host.empty()) {
        host = fnd::AppConfig::webHost() + "help";
    }
    // Paths passed in begin with "/", so all trailing slashes are dropped from the host first: a
    // host ending in "//" joined with "/survey" still has a single slash between them.
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host + path;
}

std::string KRSettingsViewController::deviceInformationText() {
    // atof stops at the first character that cannot belong to a number, and the result is printed
    // with two decimals: "5.1.3" is read as 5.1 and becomes "5.10". A version that does not start
    // with a number becomes "0.00".
    const double version = std::atof(fnd::Bundle::shortVersionString().c_str());
    char versionText[32];
    std::snprintf(versionText, sizeof versionText, "%.2f", version);
    return fnd::Bundle::displayName() + "|v" + versionText + "|" + fnd::Device::model() + "|" +
           fnd::Device::osName() + " " + fnd::Device::systemVersion() + "|(redacted)";
}

std::string KRSettingsViewController::feedbackAddress() {
    // The text contains "|" and spaces, which must be escaped before they go into a query. Only
    // the values are escaped; the parameter names are written out as they are.
    const std::string information = fnd::UrlEscape::escapeComponent(deviceInformationText());
    if (KRAPI::sharedKRAPI()->accessLevel() != 0) {
        // Signed-in users have their member ID added to the request. If none is stored, the field
        // is still sent, but empty.
        const std::string member = settingsStoredText("memberID").value_or(std::string());
        return helpSiteAddress(
            "/anonymous_requests/new?ticket[fields][22212038]=" + fnd::UrlEscape::escapeComponent(member) +
            "&ticket[fields][22595576]=" + information);
    }
    return helpSiteAddress("/anonymous_requests/new?ticket[fields][22595576]=" + information);
}

std::string KRSettingsViewController::surveyAddress() {
    // A configured survey address is used exactly as it is, without the slash handling of
    // helpSiteAddress; the help site's own survey path is only the fallback.
    const std::string configured = fnd::AppConfig::text("survey_address");
    return configured.empty() ? helpSiteAddress("/survey") : configured;
}

void KRSettingsViewController::unhighlight(SXTableViewRow& row) {
    // A row without an index path in the table has no highlight to clear and is ignored.
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
}

void KRSettingsViewController::pushHelpPage(const std::string& url) {
    auto browser = SettingsHooks::makeBrowser(url);
    // Set on this screen's own item and before the push, because a navigation bar takes the back
    // button from the screen below the one being shown.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::withTitle("Back", ui::BarButtonItemStyle::Done));
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(browser, true);
    }
}

void KRSettingsViewController::showFAQs(SXTableViewRow& row) {
    pushHelpPage(helpSiteAddress("/forums"));
    unhighlight(row);
}

void KRSettingsViewController::showFeedbackEmail(SXTableViewRow& row) {
    pushHelpPage(feedbackAddress());
    unhighlight(row);
}

void KRSettingsViewController::showSurvey(SXTableViewRow& row) {
    unhighlight(row);
    pushHelpPage(surveyAddress());
}

void KRSettingsViewController::openTermsPage(const std::string& path, const std::string& title) {
    // One page object is created on first use and then shared by the terms and the disclaimer. Its
    // address and title are therefore set on each visit, or it would still show the document
    // opened before.
    if (!webView_) {
        webView_ = SettingsHooks::makeTitledPage();
    }
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(webView_, true);
    }
    SettingsHooks::openTitledPage(*webView_, helpSiteAddress(path), title, false);
}

void KRSettingsViewController::showFineprint(SXTableViewRow& row) {
    unhighlight(row);
    openTermsPage("/entries/22783962-Terms-Conditions", fnd::localized("Terms and Conditions"));
}

void KRSettingsViewController::showDisclaimer(SXTableViewRow& row) {
    unhighlight(row);
    openTermsPage("/entries/22801323-Disclaimer", fnd::localized("Disclaimer"));
}

// Fewer ads are confirmed first; the list's own save follows when it closes.
void KRSettingsViewController::receiveSettingsOptionChangeNotification(
    const fnd::Notification& notification) {
    const fnd::Value& object = notification.object;
    // The object is expected to be an array of the row's caption and the chosen ID. Its shape is
    // checked before any element is read, so a notification with other contents is ignored.
    if (!object.is_array() || object.size() < 2 || !object[0].is_string()) {
        return;
    }
    // Only the ads row's "No" entry goes further. If the second element cannot be read as a
    // number, the fallback -1 matches no entry and the notification is ignored.
    if (object[0].get<std::string>() != fnd::localized("SHOW_ADS") ||
        fnd::integerValue(object[1], -1) != kSettingsReducedAdsChoice) {
        return;
    }
    // A repeated pick while the question is still up does not stack a second alert; the dismissal
    // handler clears the flag.
    if (!alertOpen_) {
        alertOpen_ = true;
        auto confirmation = fnd::make<ui::AlertView>(
            fnd::localized("Please consider keeping all ads on"),
            fnd::localized(
                "Please support our small company's efforts to improve this website by allowing our "
                "regular number of ads to display."),
            std::weak_ptr<ui::AlertViewDelegate>(sharedSettings()), "Cancel",
            std::vector<std::string>{"OK, keep the regular number of ads.",
                                     "No - display the reduced number of ads."});
        settingsShowAlert(confirmation, kAdvertisingAlertTag);
    }
    const auto suite = settingsSuite();
    // The flag becomes "false" as soon as "No" is picked, before the question is answered. Keeping
    // the regular ads sets it back to "true" in the dismissal handler, and cancelling leaves that
    // to the save that follows when the list closes.
    suite->setObject(kSettingsHasAdsKey, "false");
    suite->synchronize();
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
}
