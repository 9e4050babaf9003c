/*
 * Lets the user pick a primary activity on a wheel or type another one. loadView() builds the
 * controls, viewDidLoad() gives them their texts, and viewWillAppear() shows the stored activity
 * and remembers how it was shown. While the screen is up nothing is saved: the wheel's callback
 * only switches the text field and the back button. viewWillDisappear() has activityToStore()
 * compare the controls with the remembered state, then saves and reports the result and reloads
 * the side menu.
 */
#include "Classes/settings/KRActivitySelectionViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Utils.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"

namespace {

constexpr const char* kActivitySettingKey = "primaryActivity";

// Cuts only the ends: in "  Rowing " the first kept index is 2 and the last is 7, so 7 - 2 + 1 = 6
// characters remain. Text of nothing but blanks gives an empty string.
std::string activityTrimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

// The words stand in the order of the wheel's rows. "Other" must stay last, because the free-text
// row is found as size - 1, here row 4.
KRActivitySelectionViewController::KRActivitySelectionViewController(fnd::Passkey key)
    : ui::ViewController(key), activityStringArray_{"Windsurf", "Kite", "Sail", "Fish", "Other"} {}

KRActivitySelectionViewController::~KRActivitySelectionViewController() = default;

std::shared_ptr<KRActivitySelectionViewController> KRActivitySelectionViewController::initWithView() {
    auto screen = fnd::make<KRActivitySelectionViewController>();
    screen->setInterfaceFileName(kInterfaceFileName);
    return screen;
}

std::string KRActivitySelectionViewController::className() const {
    return "KRActivitySelectionViewController";
}

// What the interface file holds: the explanation, the wheel and the field.
void KRActivitySelectionViewController::loadView() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    auto root = fnd::make<ui::View>(gfx::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);

    // Each keeps its margins as the screen's width changes: shown in a
    // navigation controller, turned.
    explainationText_ = fnd::make<ui::Label>(gfx::Rect(20, 20, screen.width() - 40, 30));
    explainationText_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    explainationText_->setTextColor(gfx::Color::whiteColor());
    explainationText_->setFont(gfx::Font::boldSystemFont(17));
    explainationText_->setBackgroundColor(gfx::Color::clearColor());
    root->addSubview(explainationText_);

    activityPickerView_ = fnd::make<ui::PickerView>(gfx::Rect(0, 60, screen.width(), 216));
    activityPickerView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    activityPickerView_->setShowsSelectionIndicator(true);
    // The screen owns the wheel, so the wheel gets only weak references back and the two do not
    // keep each other alive. weak_from_this() finds the screen only once a shared pointer owns it,
    // which is not yet so in the constructor.
    if (auto self = std::dynamic_pointer_cast<KRActivitySelectionViewController>(weak_from_this().lock())) {
        activityPickerView_->setDataSource(std::weak_ptr<ui::PickerViewDataSource>(self));
        activityPickerView_->setDelegate(std::weak_ptr<ui::PickerViewDelegate>(self));
    }
    root->addSubview(activityPickerView_);

    otherTextField_ = fnd::make<ui::TextField>(gfx::Rect(20, 290, screen.width() - 40, 31));
    otherTextField_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    otherTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    otherTextField_->setBackgroundColor(gfx::Color::whiteColor());
    if (auto self = std::dynamic_pointer_cast<KRActivitySelectionViewController>(weak_from_this().lock())) {
        otherTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    }
    root->addSubview(otherTextField_);
    setView(std::move(root));
}

void KRActivitySelectionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    view()->setBackgroundColor(KRRowStyle::backgroundTile());
    // Hidden until viewWillAppear() finds a free text stored or the user picks the last row.
    otherTextField_->setHidden(true);
    otherTextField_->setPlaceholder(
        fnd::LocalizedStrings::localizedString("PRIMARY_ACTIVITY_OTHER_TEXTFIELD_PLACEHOLDER"));
    otherTextField_->setText("");
    setTitle(fnd::LocalizedStrings::localizedString("PRIMARY_ACTIVITY"));
    explainationText_->setText(fnd::LocalizedStrings::localizedString("Do you primarily:"));
}

void KRActivitySelectionViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey(kActivitySettingKey);
    const auto activity = stored ? fnd::textValue(*stored) : std::nullopt;
    // Kept even when empty: without a shown activity, activityToStore() always goes by the
    // controls.
    shownActivity_ = activity;
    if (!activity) {
        // With no activity stored, the way back stays hidden until the user picks a row. The row
        // and field text are not remembered here, and activityToStore() does not look at them in
        // this case.
        navigationItem()->setHidesBackButton(true, false);
        return;
    }
    const auto known = std::find(activityStringArray_.begin(), activityStringArray_.end(), *activity);
    // A stored word that matches no row is the user's own, so it goes into the field.
    if (known == activityStringArray_.end()) {
        otherTextField_->setHidden(false);
        otherTextField_->setText(*activity);
    }
    // "Sail" gives row 2; "Rowing", which is not in the list, gives 5 - 1 = row 4, the free-text
    // row.
    shownRow_ = known == activityStringArray_.end() ? static_cast<long>(activityStringArray_.size()) - 1
                                                     : static_cast<long>(known - activityStringArray_.begin());
    // Read back from the field after the change above, since leaving compares it with the field's
    // own text.
    shownFieldText_ = otherTextField_->text();
    activityPickerView_->selectRow(shownRow_, 0, true);
}

void KRActivitySelectionViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendView("/velmora/activity_selection");
    }
}

std::string KRActivitySelectionViewController::chosenActivity() const {
    // Before the wheel exists the first row is assumed, and a negative row also counts as the
    // first below.
    const long row = activityPickerView_ ? activityPickerView_->selectedRowInComponent(0) : 0;
    if (row == static_cast<long>(activityStringArray_.size()) - 1) {
        return activityTrimmedBlanks(otherTextField_->text());
    }
    // This is the word from the array, not the localised title on the wheel, so viewWillAppear()
    // can find it again whatever the language.
    return activityStringArray_.at(static_cast<std::size_t>(row < 0 ? 0 : row));
}

// A stored "Other" (the wizard's word for an empty free text) selects the
// last row with the field empty; leaving it so must not turn it into the
// empty text, which reads as no activity at all.
std::string KRActivitySelectionViewController::activityToStore() const {
    // All conditions must hold. With "Rowing" stored, turning the wheel to "Kite" and back to
    // "Other" matches the remembered row and text again, so "Rowing" is kept as it was.
    const bool unchanged = shownActivity_ && activityPickerView_ &&
                           activityPickerView_->selectedRowInComponent(0) == shownRow_ &&
                           otherTextField_->text() == shownFieldText_;
    return unchanged ? *shownActivity_ : chosenActivity();
}

void KRActivitySelectionViewController::viewWillDisappear(bool animated) {
    // Worked out once, so that the saved and the reported activity are the same. This runs each
    // time the screen goes away, also when the user touched nothing.
    const std::string activity = activityToStore();
    KRAPI::sharedKRAPI()->saveSettingsValue(activity, kActivitySettingKey);
    if (const auto tracker = kit::Analytics::shared().defaultTracker()) {
        tracker->sendEvent("activity_selection", "changed", activity, -1);
    }
    // The menu is reloaded after the save, so anything it reads from this setting is already new.
    // Without a delegate or a menu the activity is saved all the same.
    if (const auto app = AppDelegate::sharedDelegate()) {
        if (const auto& menu = app->leftSideMenuController()) {
            menu->reloadMenuData();
        }
    }
    ui::ViewController::viewWillDisappear(animated);
}

bool KRActivitySelectionViewController::shouldAutorotateToInterfaceOrientation(
    fnd::InterfaceOrientation) const {
    return true;
}

long KRActivitySelectionViewController::numberOfComponentsInPickerView(ui::PickerView&) {
    return 1;
}

long KRActivitySelectionViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, long) {
    return static_cast<long>(activityStringArray_.size());
}

std::optional<gfx::AttributedString>
KRActivitySelectionViewController::pickerViewAttributedTitleForRowForComponent(ui::PickerView&, long row,
                                                                               long) {
    // The range is checked while the row is still signed, before the cast to an array index.
    if (row < 0 || row >= static_cast<long>(activityStringArray_.size())) {
        return std::nullopt;
    }
    gfx::TextAttributes white;
    white.color = gfx::Color::whiteColor();
    // Only the title is translated; the array's word stays the value that is stored.
    return gfx::AttributedString(
        fnd::LocalizedStrings::localizedString(activityStringArray_[static_cast<std::size_t>(row)]), white);
}

void KRActivitySelectionViewController::pickerViewDidSelectRowInComponent(ui::PickerView&, long row, long) {
    // The field shows for the last row alone. Moving to another row hides it but keeps its text,
    // which is there again when the user returns to "Other".
    otherTextField_->setHidden(row != static_cast<long>(activityStringArray_.size()) - 1);
    // A picked row is a choice, so the back button that viewWillAppear() may have hidden returns.
    navigationItem()->setHidesBackButton(false, true);
}

// The return key only puts the keyboard away; the text is stored when the screen goes away.
bool KRActivitySelectionViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return false;
}
