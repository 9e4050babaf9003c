/*
 * Shows the feedback form in white on black and answers its two commands. Loading the view makes
 * the controller its own style provider and then reloads the rows, which cellWillAppearForElement
 * colours. A tap on Submit arrives as an action name in performControllerAction, which hands it to
 * submitAction; that reads the entries back from the form by their keys.
 */
#include "Classes/shell/SupportViewController.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/kit/ButtonElement.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SwitchElement.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kSupportTintVersion = 993;

// A missing form or a missing row counts as empty, so callers may pass null. The text is not
// trimmed: a single blank counts as filled.
bool supportFieldEmpty(const kit::FormRoot* root, const char* key) {
    const auto entry = root ? root->elementWithKey<kit::EntryElement>(key) : nullptr;
    return !entry || entry->text().empty();
}

} // namespace

SupportViewController::SupportViewController(fnd::Passkey key, std::shared_ptr<kit::FormRoot> root)
    : kit::FormViewController(key, std::move(root)) {}

SupportViewController::~SupportViewController() = default;

std::string SupportViewController::className() const {
    return "SupportViewController";
}

void SupportViewController::viewDidLoad() {
    kit::FormViewController::viewDidLoad();
    if (const auto navigation = navigationController()) {
        // The comparison is strict: a version of exactly 993 still gets the black tint.
        const bool newer = fnd::Device::foundationVersionNumber() > kSupportTintVersion;
        navigation->navigationBar()->setTintColor(newer ? gfx::Color::whiteColor()
                                                        : gfx::Color::blackColor());
    }
    // shared_from_this() needs the controller to be owned by a shared_ptr already, and it yields a
    // base pointer, hence the cast.
    const auto self = std::static_pointer_cast<SupportViewController>(shared_from_this());
    // Held weakly, since a controller owning itself as its provider would never be freed.
    setStyleProvider(std::weak_ptr<kit::FormStyleProvider>(self));
    if (const auto& table = tableView()) {
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        table->setBackgroundView(nullptr);
        table->setBackgroundColor(KRRowStyle::backgroundTile());
    }
    auto dismiss = ui::BarButtonItem::withTitle("Dismiss", ui::BarButtonItemStyle::Plain);
    // The controller owns its navigation item, which owns the button and this closure; a strong
    // capture would close that ring and keep the screen alive after it is dismissed.
    dismiss->setAction([weak = std::weak_ptr<SupportViewController>(self)](ui::BarButtonItem&) {
        if (const auto screen = weak.lock()) {
            screen->dismissAction();
        }
    });
    navigationItem()->setRightBarButtonItem(dismiss);
    // Comes last, so that the rows are made with the style provider and the table's look in place.
    reloadData();
}

ui::InterfaceOrientationMask SupportViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

bool SupportViewController::performControllerAction(const std::string& action, kit::FormElement& element) {
    // Names other than Submit's go to the base class, whose answer tells whether the action was
    // handled.
    if (action != "submitAction:") {
        return kit::FormViewController::performControllerAction(action, element);
    }
    submitAction(element);
    return true;
}

void SupportViewController::submitAction(kit::FormElement&) {
    fnd::Log::debug("submit action");
    const kit::FormRoot* form = root().get();
    if (supportFieldEmpty(form, "email")) {
        fnd::Log::debug("no email address");
        kit::ProgressHUD::showErrorWithStatus("Email Address Required");
    }
    if (supportFieldEmpty(form, "subject")) {
        fnd::Log::debug("no subject");
    }
    if (supportFieldEmpty(form, "description")) {
        fnd::Log::debug("no description");
    }
}

void SupportViewController::dismissAction() {
    fnd::Log::debug("dismiss action");
    dismissViewController(true);
}

void SupportViewController::cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                                     const ui::IndexPath&) {
    cell.setBackgroundColor(gfx::Color::blackColor());
    // Every row gets the black background, but only these three kinds get white labels and the
    // text field styling.
    if (dynamic_cast<kit::EntryElement*>(&element) || dynamic_cast<kit::ButtonElement*>(&element) ||
        dynamic_cast<kit::SwitchElement*>(&element)) {
        // A cell style without a detail line has no detail label.
        for (const auto& label : {cell.textLabel(), cell.detailTextLabel()}) {
            if (label) {
                label->setTextColor(gfx::Color::whiteColor());
            }
        }
        KRRowStyle::greyTextFields(cell);
    }
}
