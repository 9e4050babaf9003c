/*
 * Runs the settings screen around a form supplied from outside. On loading it styles the table,
 * registers itself as style provider and then replaces the form's defaults with the stored
 * choices; the table is reloaded before each appearance. The choice rows save themselves through
 * the builder's callback, while the privacy switch and the free activity text are saved by
 * handlers here. All of them share the settings suite from KRAPI::userDefaults, which is also
 * where the defaults are written for keys not stored yet.
 */
#include "Classes/AnemometerSDK/SettingsViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

#include "Classes/AnemometerSDK/SettingsViewBuilder.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/kit/SwitchElement.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

// The first foundation release of system 7, whose bars take a light tint.
constexpr double kSettingsFirstFlatFoundationVersion = 993.0;
// Fills the first part of the path reported to analytics in viewDidAppear.
constexpr const char* kSettingsProductWord = "velmora";

struct SensorSettingDefault {
    const char* key;
    long value;
};

// The first four rows reuse the builder's constants, so a fresh form and the stored defaults
// agree. The two history sort settings have no row in that form and get their starting values, 0
// and 1, from here.
constexpr std::array<SensorSettingDefault, 6> kSensorSettingDefaults{{
    {SettingsViewBuilder::kSpeedKey, SettingsViewBuilder::kDefaultSpeed},
    {SettingsViewBuilder::kDirectionKey, SettingsViewBuilder::kDefaultDirection},
    {SettingsViewBuilder::kDeclinationKey, SettingsViewBuilder::kDefaultDeclination},
    {SettingsViewBuilder::kPeriodKey, SettingsViewBuilder::kDefaultPeriod},
    {SettingsViewController::kHistorySortFieldKey, 0},
    {SettingsViewController::kHistorySortOrderKey, 1},
}};

gfx::Color settingsTile(const char* imageName) {
    return gfx::Color::withPatternImage(gfx::Image::named(imageName));
}

} // namespace

std::shared_ptr<SettingsViewController>
SettingsViewController::initWithNibName(std::string nibName, [[maybe_unused]] std::string bundle) {
    auto controller = fnd::make<SettingsViewController>();
    if (!nibName.empty()) {
        controller->setInterfaceFileName(std::move(nibName));
    }
    return controller;
}

SettingsViewController::SettingsViewController(fnd::Passkey key) : kit::FormViewController(key) {}

std::string SettingsViewController::className() const {
    return "SettingsViewController";
}

void SettingsViewController::viewDidLoad() {
    kit::FormViewController::viewDidLoad();
    if (const auto navigation = navigationController()) {
        // The comparison is strict, so a foundation version of exactly 993.0 still gets the black
        // tint.
        navigation->navigationBar()->setTintColor(fnd::Device::foundationVersionNumber() >
                                                          kSettingsFirstFlatFoundationVersion
                                                      ? gfx::Color::whiteColor()
                                                      : gfx::Color::blackColor());
    }
    setResizesWhenKeyboardPresented(true);

    const auto settings = KRAPI::userDefaults();
    fnd::Log::debug(fnd::format("primary activity: %@|%@", settings->objectForKey(kPrimaryActivityKey),
                                settings->objectForKey(kPrimaryActivityValueKey)));

    const gfx::Color tile = settingsTile("background-tile");
    view()->setBackgroundColor(tile);
    if (const auto& table = tableView()) {
        table->setBackgroundColor(tile);
        // The table's own background view is removed because it would otherwise lie over the tile
        // colour set just before.
        table->setBackgroundView(nullptr);
        table->setSeparatorColor(gfx::Color::clearColor());
    }
    // shared_from_this needs an owning shared pointer, so this registration has to wait until the
    // screen is fully made and cannot move into the constructor.
    setStyleProvider(std::dynamic_pointer_cast<kit::FormStyleProvider>(shared_from_this()));

    if (const auto navigation = navigationController()) {
        navigation->setToolbarHidden(true);
    }
    // The form must have been set before the view loads; without a root this call returns at once
    // and the rows are not restored.
    restoreSavedSettings();
}

void SettingsViewController::viewWillAppear(bool animated) {
    kit::FormViewController::viewWillAppear(animated);
    setTitle(fnd::LocalizedStrings::localizedString("Settings"));
    // Redraws the rows on each appearance, so the selections restored during loading, or changed
    // since, are what the table shows.
    reloadData();
}

void SettingsViewController::viewDidAppear(bool animated) {
    kit::FormViewController::viewDidAppear(animated);
    kit::Analytics::shared()
        .trackerWithTrackingId(fnd::AppConfig::analyticsId())
        ->sendView(fnd::format("/%@/onsite_reports/settings", kSettingsProductWord));
}

void SettingsViewController::didReceiveMemoryWarning() {
    kit::FormViewController::didReceiveMemoryWarning();
}

void SettingsViewController::restoreSavedSettings() {
    const auto& form = root();
    // A missing form and a missing section both end up as null here, so the single test below
    // covers them.
    const auto section = form ? form->sectionWithKey(SettingsViewBuilder::kSectionKey) : nullptr;
    if (!section) {
        return;
    }
    const auto settings = KRAPI::userDefaults();
    for (const auto& element : section->elements()) {
        // The section may hold entries and switches too; the cast yields null for those and the
        // loop passes over them.
        auto choice = std::dynamic_pointer_cast<kit::RadioElement>(element);
        if (!choice) {
            continue;
        }
        // Presence is tested first because a stored 0 is a real choice, the first item, and must
        // not be confused with a setting that was never written.
        if (settings->objectForKey(choice->key())) {
            choice->setSelected(static_cast<long>(settings->integerForKey(choice->key())));
        }
        // Checked after the stored choice is applied, so it sees the restored index. With index 4
        // selected the row for a free activity text is shown; with any other index its visibility
        // is left as it was.
        if (choice == form->elementWithKey(kPrimaryActivityKey) &&
            choice->selected() == kOtherActivityIndex) {
            if (const auto other = form->elementWithKey(kOtherPrimaryActivityKey)) {
                other->setHidden(false);
            }
        }
    }
}

void SettingsViewController::setDefaultsForUndefinedSettings() {
    const auto settings = KRAPI::userDefaults();
    for (const auto& setting : kSensorSettingDefaults) {
        // The test is for presence, not value, so a choice of 0 already made by the user is kept
        // and repeated calls change nothing more.
        if (!settings->objectForKey(setting.key)) {
            // Widened to the same 64-bit type that the form's callback stores, so defaults and
            // user choices are held alike.
            settings->setObject(setting.key, static_cast<std::int64_t>(setting.value));
        }
    }
    settings->synchronize();
}

void SettingsViewController::handlePrivacyOptionAction(kit::SwitchElement& element) {
    fnd::Log::debug(fnd::format("%d", element.boolValue() ? 1 : 0));
    const auto settings = KRAPI::userDefaults();
    // The switch is stored as a boolean, unlike the choice rows, which store an index.
    settings->setObject(kPrivacyKey, element.boolValue());
    settings->synchronize();
}

std::shared_ptr<kit::SideMenuContainer> SettingsViewController::menuContainerViewController() const {
    return kit::SideMenuContainer::containerOf(*this);
}

void SettingsViewController::showMenu() {
    // Outside a side-menu container there is nothing to toggle, and the call does nothing.
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu([] { fnd::Log::debug("left menu toggled!"); });
    }
}

bool SettingsViewController::shouldAutorotate() const {
    return true;
}

ui::InterfaceOrientationMask SettingsViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

void SettingsViewController::cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                                      const ui::IndexPath&) {
    // Runs for each cell about to appear, so the row style set here is applied again whenever a
    // row comes back into view.
    cell.setBackgroundColor(settingsTile("navGradient"));
    // Cells of the default style have no detail label.
    if (const auto label = cell.textLabel()) {
        label->setTextColor(gfx::Color::whiteColor());
        label->setFont(gfx::Font::named("ProximaNova-Bold", 15));
    }
    if (const auto detail = cell.detailTextLabel()) {
        detail->setTextColor(gfx::Color::whiteColor());
        detail->setFont(gfx::Font::named("ProximaNova-Light", 15));
    }
    // The arrow marks rows that lead to a list of choices. The activity entry and the privacy
    // switch are edited in place and so get none.
    if (element.key() != kOtherPrimaryActivityKey && element.key() != kPrivacyKey) {
        cell.setAccessoryView(fnd::make<ui::ImageView>(gfx::Image::named("navright")));
    }
}

void SettingsViewController::entryEditingChanged(kit::EntryElement& element, kit::FormCell&) {
    fnd::Log::debug("Editing changed: " + element.text());
    // The delegate is called for any entry of the form, but just this one has a setting of its own
    // to keep.
    if (element.key() != kOtherPrimaryActivityKey) {
        return;
    }
    const auto settings = KRAPI::userDefaults();
    // Saved on each edit, so no closing step is needed. The text goes under two keys: one for the
    // entry itself, one for the activity in effect, which thereby becomes the typed text in place
    // of a listed name.
    settings->setObject(kOtherPrimaryActivityKey, element.text());
    settings->setObject(kPrimaryActivityValueKey, element.text());
    settings->synchronize();
}
