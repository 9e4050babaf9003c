#include "Classes/settings/KRSettingsWizardViewController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/Utils.h"
#include "Classes/settings/KRSettingsWizardUnitsViewController.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/KRUtility.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/SideMenuScreen.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Font.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

constexpr const char* kWizardActivityKey = "primaryActivity";
// Between the caption and the first section.
constexpr double kWizardCaptionGap = 15;
constexpr double kWizardCaptionTop = 10;
constexpr double kWizardCaptionHeight = 60;
constexpr double kWizardTableTop = kWizardCaptionTop + kWizardCaptionHeight + kWizardCaptionGap;
constexpr double kWizardOtherFieldMargin = 10;
constexpr double kWizardKeyboardAnimation = 0.3;
// Between the units summary and the right end of an upright row.
constexpr double kWizardPhoneSummaryRoom = 45;
constexpr double kWizardTabletSummaryRoom = 118;
constexpr double kWizardSummaryWidth = 150;

std::int64_t wizardStoredIndex(const char* key) {
    return UnitSetting::index(*KRAPI::userDefaults(), key);
}

} // namespace

KRSettingsWizardViewController::KRSettingsWizardViewController(fnd::Passkey key)
    : SXTableViewController(key), activityStringArray_{"Windsurf", "Kite", "Sail", "Fish", "Other"} {}

KRSettingsWizardViewController::~KRSettingsWizardViewController() = default;

std::shared_ptr<KRSettingsWizardViewController> KRSettingsWizardViewController::init() {
    return fnd::make<KRSettingsWizardViewController>();
}

std::string KRSettingsWizardViewController::className() const {
    return "KRSettingsWizardViewController";
}

std::shared_ptr<KRSettingsWizardViewController> KRSettingsWizardViewController::sharedWizard() {
    return std::dynamic_pointer_cast<KRSettingsWizardViewController>(weak_from_this().lock());
}

// ---- building ---------------------------------------------------------------------

void KRSettingsWizardViewController::loadView() {
    SXTableViewController::loadView();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    const bool tablet = fnd::Device::isTablet();
    view()->setFrame({0, 0, screen.width(), screen.height()});
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::Black);

    const auto& table = tableView();
    // The caption stands above the table rather than over its first rows,
    // and the gap below it is no part of the table: rows the table scrolls
    // up (to bring the free-text field above the keyboard) pass under the
    // pinned section caption, never into a band above it.
    // The table fills the screen below the caption, whatever size the
    // screen takes when it is shown or turned.
    table->setFrame({0, kWizardTableTop, screen.width(), std::max(0.0, screen.height() - kWizardTableTop)});
    table->setContentInset({});
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    // The caption spans the screen less its margins, in either orientation,
    // opened so or turned, rather than running past the right edge, standing
    // off centre or narrowed to nothing.
    const double captionWidth = screen.width() - (tablet ? 30 : 20);
    captionLabel_ =
        fnd::make<ui::Label>(gfx::Rect(15, kWizardCaptionTop, captionWidth, kWizardCaptionHeight));
    captionLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    captionLabel_->setText(fnd::localized("Initial Setup Caption"));
    captionLabel_->setBackgroundColor(gfx::Color::clearColor());
    captionLabel_->setTextColor(gfx::Color::withWhite(1, 0.7));
    captionLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    captionLabel_->setNumberOfLines(0);
    captionLabel_->setTextAlignment(gfx::TextAlignment::Center);
    view()->addSubview(captionLabel_);

    auto units = SXTableViewSection::init();
    units->setCaption(fnd::format("   %@", fnd::localized("Units")));
    addSection(units);
    unitsCell_ = KRLabelValueTableCell::initWithDisclosureIndicator(true, true, false, "unitsCell");
    unitsCell_->setBackgroundColor(KRRowStyle::rowBlack());
    unitsCell_->label()->setText(fnd::localized("Units"));
    // Wider than the row's value column so that the three units fit before
    // the disclosure mark. It keeps its distance from the row's right end,
    // where the mark stands, whatever width the row takes when it is shown
    // or turned.
    const double summaryRight = unitsCell_->contentView()->bounds().width() -
                                (tablet ? kWizardTabletSummaryRoom : kWizardPhoneSummaryRoom);
    currentUnits_ =
        fnd::make<ui::Label>(gfx::Rect(summaryRight - kWizardSummaryWidth, 12, kWizardSummaryWidth, 15));
    currentUnits_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    currentUnits_->setTextColor(KRRowStyle::valueGrey());
    currentUnits_->setBackgroundColor(gfx::Color::clearColor());
    currentUnits_->setFont(gfx::Font::systemFont(12));
    currentUnits_->setTextAlignment(gfx::TextAlignment::Right);
    unitsCell_->contentView()->addSubview(currentUnits_);
    unitsCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    unitsCell_->setDidSelectRow(&KRSettingsWizardViewController::showUnitsSelection);
    units->addRow(unitsCell_);

    auto activities = SXTableViewSection::init();
    activities->setCaption(fnd::format("   %@", fnd::localized("PRIMARY_ACTIVITY_R")));
    addSection(activities);
    for (std::size_t index = 0; index < activityStringArray_.size(); ++index) {
        auto row =
            KRLabelValueTableCell::initWithDisclosureIndicator(false, true, false, "primaryActivityCell");
        row->setBackgroundColor(KRRowStyle::rowBlack());
        row->label()->setText(fnd::localized(activityStringArray_[index].c_str()));
        row->value()->setText("");
        row->contentView()->setTag(static_cast<int>(index));
        auto checkmark = KRRowStyle::makeCheckmark(0, 0);
        checkmark->setHidden(true);
        row->setAccessoryView(checkmark);
        row->setWillSelectRow(&SXTableViewController::selectCellInRow);
        row->setDidSelectRow(&KRSettingsWizardViewController::showActivtySelection);
        activities->addRow(row);
        activityCells_.push_back(std::move(row));
    }
}

void KRSettingsWizardViewController::viewDidLoad() {
    SXTableViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    }
    getSetDefaultLocale();
    const double width = fnd::Device::isTablet() ? 768 : 300;
    navigationItem()->setTitleView(KRNavigationItemBackground::initWithFrame(
        {0, 0, width, 44}, fnd::format("         %@", fnd::localized("Initial Setup")), true));
    setTitle(fnd::localized("Initial Setup"));
    std::weak_ptr<KRSettingsWizardViewController> weakSelf = sharedWizard();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withTitle("Done", ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
            if (const auto wizard = weakSelf.lock()) {
                wizard->doneButtonAction();
            }
        }));
}

void KRSettingsWizardViewController::viewWillAppear(bool animated) {
    OptionsMenuBuilder::installNoOptionsMenu();
    updateCredentialsSectionWithAccessLevel(KRAPI::sharedKRAPI()->accessLevel());
    refreshUnitsSummary();
    SXTableViewController::viewWillAppear(animated);
}

void KRSettingsWizardViewController::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView("/velmora/initialsetup");
    }
}

bool KRSettingsWizardViewController::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

// ---- units ------------------------------------------------------------------------

std::string KRSettingsWizardViewController::defaultUnitsLocaleCode() {
    const auto locale = fnd::Locale::current();
    return fnd::format("%@-%@", fnd::TextCase::lower(locale.languageCode()),
                       fnd::TextCase::lower(locale.countryCode()));
}

void KRSettingsWizardViewController::getSetDefaultLocale() {
    defaultUnits_.noteAsked();
    KRAPIGetDefaultUnits::requestWithLocale(defaultUnitsLocaleCode(), sharedWizard());
}

// A word the lists do not hold leaves its setting as it was, so every
// setting stays a valid index for its readers.
void KRSettingsWizardViewController::profileListRequestSucceeded(KRAPIGetDefaultUnits& request) {
    defaultUnits_.storeReply(request);
    refreshUnitsSummary();
    stopActivity();
}

void KRSettingsWizardViewController::profileListRequestFailed() {
    stopActivity();
}

std::optional<std::string> KRSettingsWizardViewController::unitsSummary() {
    static const std::vector<const char*> distances{"km", "mi"};
    static const std::vector<const char*> speeds{"km/h", "kts", "m/s", "mph"};
    static const std::vector<const char*> temperatures{"\u00b0C", "\u00b0F"};
    const auto pick = [](const std::vector<const char*>& texts, const char* key) -> const char* {
        const std::int64_t index = wizardStoredIndex(key);
        return index >= 0 && static_cast<std::size_t>(index) < texts.size()
                   ? texts[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    const char* distance = pick(distances, "units_distance");
    const char* speed = pick(speeds, "units_wind_speed");
    const char* temperature = pick(temperatures, "units_temperature");
    if (!distance || !speed || !temperature) {
        return std::nullopt;
    }
    return fnd::format("%@,   %@,   %@", std::string(distance), std::string(speed), std::string(temperature));
}

void KRSettingsWizardViewController::refreshUnitsSummary() {
    if (const auto summary = unitsSummary()) {
        currentUnits_->setText(*summary);
    } else {
        fnd::Log::info("initial setup: a stored unit is outside its list; the summary stays");
    }
}

void KRSettingsWizardViewController::updateCredentialsSectionWithAccessLevel(std::uint64_t) {
    tableView()->reloadData();
}

void KRSettingsWizardViewController::showUnitsSelection(SXTableViewRow& row) {
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
    if (const auto navigation = navigationController()) {
        navigation->pushViewController(KRSettingsWizardUnitsViewController::init(), true);
    }
}

// ---- activity ---------------------------------------------------------------------

void KRSettingsWizardViewController::showActivtySelection(SXTableViewRow& row) {
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
    if (other_) {
        other_->resignFirstResponder();
    }
    for (auto cell = activityCells_.rbegin(); cell != activityCells_.rend(); ++cell) {
        if (const auto& mark = (*cell)->accessoryView()) {
            mark->setHidden(true);
        }
    }
    if (const auto& mark = row.accessoryView()) {
        mark->setHidden(false);
    }
    auto* tapped = dynamic_cast<KRLabelValueTableCell*>(&row);
    const int index = row.contentView()->tag();
    if (!tapped || index < 0 || static_cast<std::size_t>(index) >= activityStringArray_.size()) {
        return;
    }
    otherChosen_ = static_cast<std::size_t>(index) + 1 == activityStringArray_.size();
    if (otherChosen_) {
        showFreeTextField(*tapped);
        return;
    }
    KRAPI::sharedKRAPI()->saveSettingsValue(activityStringArray_[static_cast<std::size_t>(index)],
                                            kWizardActivityKey);
}

// Nothing is stored until the return key confirms the text.
void KRSettingsWizardViewController::showFreeTextField(KRLabelValueTableCell& row) {
    const auto& content = row.contentView();
    for (const auto& subview : content->subviews()) {
        if (std::dynamic_pointer_cast<ui::Label>(subview) ||
            std::dynamic_pointer_cast<ui::TextField>(subview)) {
            subview->setHidden(true);
        }
    }
    // The row's width for the word, as wide as the row's title would be;
    // the checkmark's end of the row chooses the row again.
    const double fieldWidth = std::max(0.0, content->bounds().width() - 2 * kWizardOtherFieldMargin);
    other_ = fnd::make<ui::TextField>(gfx::Rect(kWizardOtherFieldMargin, 10, fieldWidth, 29));
    other_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    other_->setBorderStyle(ui::TextBorderStyle::None);
    other_->setTextColor(gfx::Color::whiteColor());
    other_->setFont(gfx::Font::boldSystemFont(13.5));
    other_->setPlaceholder("Other");
    other_->setBackgroundColor(gfx::Color::clearColor());
    other_->setAutocorrectionType(ui::AutocorrectionType::Yes);
    other_->setKeyboardType(ui::KeyboardType::Default);
    other_->setReturnKeyType(ui::ReturnKeyType::Done);
    other_->setClearButtonMode(ui::TextFieldViewMode::Never);
    other_->setText(savedOther_);
    other_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(sharedWizard()));
    content->addSubview(other_);
    other_->becomeFirstResponder();
}

bool KRSettingsWizardViewController::textFieldShouldReturn(ui::TextField& textField) {
    confirmOtherActivity(textField);
    return true;
}

// A text of blanks only is the user's word as typed.
void KRSettingsWizardViewController::confirmOtherActivity(ui::TextField& textField) {
    textField.resignFirstResponder();
    savedOther_ = textField.text();
    KRAPI::sharedKRAPI()->saveSettingsValue(savedOther_.empty() ? std::string("Other") : savedOther_,
                                            kWizardActivityKey);
}

// The field comes to rest just above the keyboard. Where moving the table up
// into the caption's band is enough for that, the table moves there and the
// caption gives way until the typing ends, so that every row stays in view
// (a tablet held sideways); otherwise the table stays below the caption and
// the keyboard only takes room at its foot, the rows scrolling within it
// until the field is above the keyboard.
void KRSettingsWizardViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    const auto& table = tableView();
    const double keyboardTop = ui::Keyboard::frame().minY();
    const double fieldBottom = textField.convertRectToView(textField.bounds(), nullptr).maxY();
    const double needed = std::max(0.0, fieldBottom - keyboardTop);
    if (liftedBy_ == 0 && needed > 0 && needed <= table->frame().minY()) {
        liftedBy_ = needed;
        ui::View::animate(kWizardKeyboardAnimation, [&] {
            gfx::Rect frame = table->frame();
            frame.origin.y -= needed;
            frame.size.height += needed;
            table->setFrame(frame);
        });
        captionLabel_->setHidden(true);
    }

    const gfx::Rect tableRect = table->convertRectToView(table->bounds(), nullptr);
    const double covered = std::max(0.0, tableRect.maxY() - keyboardTop);
    if (!tableInsetBeforeEditing_) {
        tableInsetBeforeEditing_ = table->contentInset();
    }
    gfx::EdgeInsets inset = *tableInsetBeforeEditing_;
    inset.bottom += covered;
    table->setContentInset(inset);

    // The field and the keyboard's height below it, so that the field comes
    // to rest just above the keyboard.
    gfx::Rect fieldAboveKeyboard = textField.convertRectToView(textField.bounds(), table.get());
    fieldAboveKeyboard.size.height += covered;
    table->scrollRectToVisible(fieldAboveKeyboard, true);
}

void KRSettingsWizardViewController::textFieldDidEndEditing(ui::TextField&) {
    const auto& table = tableView();
    if (liftedBy_ > 0) {
        const double lifted = liftedBy_;
        liftedBy_ = 0;
        ui::View::animate(kWizardKeyboardAnimation, [&] {
            gfx::Rect frame = table->frame();
            frame.origin.y += lifted;
            frame.size.height = std::max(0.0, frame.size.height - lifted);
            table->setFrame(frame);
        });
        captionLabel_->setHidden(false);
    }
    if (!tableInsetBeforeEditing_) {
        return;
    }
    table->setContentInset(*tableInsetBeforeEditing_);
    tableInsetBeforeEditing_.reset();
    table->setContentOffset(table->clampedContentOffset(table->contentOffset()), true);
}

// ---- closing ----------------------------------------------------------------------

void KRSettingsWizardViewController::doneButtonAction() {
    // "Other" ticked with a word typed but not yet confirmed with Return:
    // what the row shows is the choice.
    if (otherChosen_ && other_) {
        confirmOtherActivity(*other_);
    }
    const auto activity = KRUtility::getPrimaryActivityString();
    if (!activity || activity->empty()) {
        fnd::make<ui::AlertView>(fnd::localized("PRIMARY_ACTIVITY_R"), fnd::localized("Do you primarily:"),
                                 std::weak_ptr<ui::AlertViewDelegate>(), fnd::localized("OK"))
            ->show();
        return;
    }
    if (const auto navigation = navigationController()) {
        navigation->dismissViewController(true);
    } else {
        dismissViewController(true);
    }
    // Some of the menu's rows follow the activity.
    if (const auto app = AppDelegate::sharedDelegate()) {
        if (const auto& menu = app->leftSideMenuController()) {
            menu->reloadMenuData();
        }
    }
}
