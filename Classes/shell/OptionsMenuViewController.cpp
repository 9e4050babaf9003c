/*
 * Runs the options menu form, from first load to the notifications that send the side menu to a
 * map. Loading the view makes the screen its own style provider, copies stored settings into the
 * form's rows, then reloads the table, so the cells are built from restored values. Each row is
 * looked up by its OptionsMenuBuilder key and skipped when absent, which lets one class serve both
 * the placeholder and the Customize forms. The notification observer lives only between appearing
 * and disappearing, with observing_ guarding against a second registration.
 */
#include "Classes/shell/OptionsMenuViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelSet.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/OptionsMenuBuilder.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ButtonElement.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SegmentedElement.h"
#include "platform/kit/SliderElement.h"
#include "platform/kit/SwitchElement.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kOptionsCellBackgroundName = "navGradient";
// Systems after 6.1 tint the bar white.
constexpr double kOptionsTintVersion = 993;
constexpr double kOptionsBottomInset = 50;
constexpr double kOptionsFooterHeight = 10;

// Null when there is no application delegate or the delegate has no left side menu, so callers
// test the result before navigating.
std::shared_ptr<SideMenuScreen> optionsSideMenu() {
    const auto app = AppDelegate::sharedDelegate();
    return app ? app->leftSideMenuController() : nullptr;
}

} // namespace

OptionsMenuViewController::OptionsMenuViewController(fnd::Passkey key, std::shared_ptr<kit::FormRoot> root)
    : kit::FormViewController(key, std::move(root)) {}

// Drops every registration made under this object's address, which covers a screen destroyed
// without viewWillDisappear having run.
OptionsMenuViewController::~OptionsMenuViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string OptionsMenuViewController::className() const {
    return "OptionsMenuViewController";
}

// The object must already be owned by a shared_ptr, because shared_from_this is used for the style
// provider and the button actions.
void OptionsMenuViewController::viewDidLoad() {
    kit::FormViewController::viewDidLoad();
    if (const auto navigation = navigationController()) {
        // The comparison is strict: a version of exactly 993 still gets the black tint.
        const bool newer = fnd::Device::foundationVersionNumber() > kOptionsTintVersion;
        navigation->navigationBar()->setTintColor(newer ? gfx::Color::whiteColor()
                                                        : gfx::Color::blackColor());
    }
    const auto self = std::static_pointer_cast<OptionsMenuViewController>(shared_from_this());
    // The form is handed a weak reference because provider and form are the same object; a strong
    // one would make the screen own itself.
    setStyleProvider(std::weak_ptr<kit::FormStyleProvider>(self));
    styleTable();
    if (mode_ != 1) {
        auto cancel = ui::BarButtonItem::withTitle(fnd::LocalizedStrings::localizedString("Cancel"),
                                                   ui::BarButtonItemStyle::Plain);
        // The screen's navigation item keeps the button and the button keeps this closure, so a
        // strong capture would form a cycle and the screen would never be destroyed.
        cancel->setAction([weak = std::weak_ptr<OptionsMenuViewController>(self)](ui::BarButtonItem&) {
            if (const auto screen = weak.lock()) {
                screen->cancelAction();
            }
        });
        auto apply = ui::BarButtonItem::withTitle(fnd::LocalizedStrings::localizedString("Apply"),
                                                  ui::BarButtonItemStyle::Plain);
        apply->setAction([weak = std::weak_ptr<OptionsMenuViewController>(self)](ui::BarButtonItem&) {
            if (const auto screen = weak.lock()) {
                screen->dismissAction();
            }
        });
        navigationItem()->setLeftBarButtonItem(cancel);
        navigationItem()->setRightBarButtonItem(apply);
    }
    // These three only change row values, so they come before reloadData, which then shows them.
    selectActiveModel();
    selectActiveParameter();
    applyStoredOpacity();
    reloadData();
    if (const auto services = KRApplicationServices::current()) {
        services->dfpGetAdBanner();
    }
}

void OptionsMenuViewController::styleTable() {
    const auto& table = tableView();
    if (!table) {
        return;
    }
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(KRRowStyle::backgroundTile());
    // The current inset is read first and only its bottom edge replaced, so the other three edges
    // keep their values.
    auto inset = table->contentInset();
    inset.bottom = kOptionsBottomInset;
    table->setContentInset(inset);
}

// Turns the stored model id into a row index. With model ids 4, 9 and 12 and a stored 9, index 1
// is selected. This relies on the row's choices being in the same order as the model set. A
// missing setting counts as id 0.
void OptionsMenuViewController::selectActiveModel() {
    const auto row =
        root() ? root()->elementWithKey<kit::RadioElement>(OptionsMenuBuilder::kModelRowKey) : nullptr;
    if (!row) {
        return;
    }
    const auto app = AppDelegate::sharedDelegate();
    const auto modelSet = app ? app->currentModelSet() : nullptr;
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("active_model_setting");
    const std::int64_t activeId = stored ? fnd::integerValue(*stored) : 0;
    if (modelSet) {
        const auto& models = modelSet->models();
        for (size_t i = 0; i < models.size(); ++i) {
            // Null entries are skipped but still use up an index, so positions stay those of the
            // full list.
            if (models[i] && models[i]->model_id() == activeId) {
                row->setSelected(static_cast<long>(i));
                return;
            }
        }
    }
    // No model of the area has the stored id, or there is no model set: the first choice is shown.
    row->setSelected(0);
    // The model on show joins the area's list, so that the map can find it
    // again; the row's choices stay as they were built.
    if (modelSet && app->currentModel()) {
        // Works on a copy, since models() is only read here, and hands the longer list back
        // through setModels. A non-null modelSet implies a non-null app, so app has no check of
        // its own.
        auto models = modelSet->models();
        models.push_back(app->currentModel());
        modelSet->setModels(std::move(models));
    }
}

// Selects the position of the stored parameter id in getParametersID. For ids "a", "b", "c" and a
// stored "c" that is 2; a missing or unknown id leaves index 0. The row's choices must therefore
// follow the order of that list.
void OptionsMenuViewController::selectActiveParameter() {
    const auto row =
        root() ? root()->elementWithKey<kit::RadioElement>(OptionsMenuBuilder::kParametersRowKey) : nullptr;
    if (!row) {
        return;
    }
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("active_model_parameter_setting");
    const auto text = stored ? fnd::textValue(*stored) : std::nullopt;
    const auto ids = OptionsMenuBuilder::getParametersID();
    long index = 0;
    for (size_t i = 0; text && i < ids.size(); ++i) {
        if (ids[i] == *text) {
            index = static_cast<long>(i);
            break;
        }
    }
    row->setSelected(index);
}

void OptionsMenuViewController::applyStoredOpacity() {
    const auto row =
        root() ? root()->elementWithKey<kit::SliderElement>(OptionsMenuBuilder::kOpacityRowKey) : nullptr;
    if (!row) {
        return;
    }
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("overlay_opacity_setting");
    // Only a non-empty string counts as a stored opacity; for anything else, a JSON number
    // included, the slider keeps the value the form was built with.
    if (!stored || !stored->is_string() || stored->get<std::string>().empty()) {
        return;
    }
    row->setFloatValue(fnd::doubleValue(*stored));
}

void OptionsMenuViewController::viewWillAppear(bool animated) {
    kit::FormViewController::viewWillAppear(animated);
    if (!observing_) {
        // The closure holds the screen weakly, so being registered does not keep it alive; a
        // notification arriving after its destruction is ignored.
        std::weak_ptr<OptionsMenuViewController> weak =
            std::static_pointer_cast<OptionsMenuViewController>(shared_from_this());
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kNotificationName, [weak](const fnd::Notification& notification) {
                if (const auto screen = weak.lock()) {
                    screen->receiveActionSheetNotification(notification);
                }
            });
        observing_ = true;
    }
}

void OptionsMenuViewController::viewWillDisappear(bool animated) {
    fnd::NotificationCenter::defaultCenter().removeObserver(this, kNotificationName);
    // Cleared so that the next viewWillAppear registers again.
    observing_ = false;
    kit::FormViewController::viewWillDisappear(animated);
}

ui::InterfaceOrientationMask OptionsMenuViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

// The notification's object, read as text, picks the map mode; an object without text or with
// another value changes nothing.
void OptionsMenuViewController::receiveActionSheetNotification(const fnd::Notification& notification) {
    const auto object = fnd::textValue(notification.object);
    if (!object) {
        return;
    }
    if (*object == "ReloadCustomizeMenu-Obs") {
        if (const auto row = root() ? root()->elementWithKey(OptionsMenuBuilder::kDurationRowKey) : nullptr) {
            const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("onsite_reports");
            // The duration row is hidden when "onsite_reports" is missing or 0. This has to
            // precede reloadData, or the table would be rebuilt with the old visibility.
            row->setHidden((stored ? fnd::integerValue(*stored) : 0) == 0);
        }
        reloadData();
        if (const auto menu = optionsSideMenu()) {
            menu->navigateToObservationsMapWithOptions(0, 0, 0, true);
        }
    } else if (*object == "ReloadCustomizeMenu-Forecast") {
        reloadData();
        if (const auto menu = optionsSideMenu()) {
            menu->navigateToForecastMapWithOptions(0, 0, 0, true);
        }
    }
}

void OptionsMenuViewController::dismissAction() {
    dismissViewController(true);
    // Posted under a different name from the one this screen observes, so it does not come back to
    // receiveActionSheetNotification.
    fnd::NotificationCenter::defaultCenter().post("ActionSheetNotification", "RefreshCustom");
}

void OptionsMenuViewController::cancelAction() {
    dismissViewController(true);
}

// Styles a cell by the kind of its element. The casts also match derived classes, so one element
// can satisfy several tests.
void OptionsMenuViewController::cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                                         const ui::IndexPath&) {
    cell.setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named(kOptionsCellBackgroundName)));
    const bool entry = dynamic_cast<kit::EntryElement*>(&element) != nullptr;
    const bool segmented = dynamic_cast<kit::SegmentedElement*>(&element) != nullptr;
    const bool button = dynamic_cast<kit::ButtonElement*>(&element) != nullptr;
    const bool control = dynamic_cast<kit::SwitchElement*>(&element) != nullptr ||
                         dynamic_cast<kit::SliderElement*>(&element) != nullptr;
    if (entry || button || control) {
        // A cell style without a detail line has no detail label.
        for (const auto& label : {cell.textLabel(), cell.detailTextLabel()}) {
            if (label) {
                label->setTextColor(gfx::Color::whiteColor());
            }
        }
        KRRowStyle::greyTextFields(cell);
    }
    // Segmented is tested first, so an element that is also an entry or button gets no disclosure
    // image. Switches and sliders that match none of these keep the accessory they came with.
    if (segmented) {
        cell.setAccessoryView(nullptr);
    } else if (entry || button) {
        tableIndicator_ = KRRowStyle::makeTableIndicator(0, 0);
        cell.setAccessoryView(tableIndicator_);
    }
    // The 0 is written too, so a cell that earlier carried the duration row's indent of 2 loses
    // it.
    cell.setIndentationLevel(element.key() == OptionsMenuBuilder::kDurationRowKey ? 2 : 0);
}

// An empty, clear header of zero size takes the place of any header the section had.
void OptionsMenuViewController::sectionHeaderWillAppearForSection(kit::FormSection& section, long) {
    auto header = fnd::make<ui::View>(gfx::Rect(0, 0, 0, 0));
    header->setBackgroundColor(gfx::Color::clearColor());
    section.setHeaderView(header);
}

void OptionsMenuViewController::sectionFooterWillAppearForSection(kit::FormSection& section, long index) {
    // The first section gets a footer of height 0, later ones 10, which leaves a gap beneath each
    // of them.
    auto footer = fnd::make<ui::View>(gfx::Rect(0, 0, 0, index == 0 ? 0 : kOptionsFooterHeight));
    footer->setBackgroundColor(gfx::Color::clearColor());
    section.setFooterView(footer);
}
