#include "Classes/settings/KRModalView.h"

#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/Utils.h"
#include "SXLibrary/TableViewController/SXTableViewRow.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

KRModalView::KRModalView(fnd::Passkey key) : SXTableViewController(key) {}

KRModalView::~KRModalView() = default;

std::string KRModalView::className() const {
    return "KRModalView";
}

void KRModalView::loadView() {
    SXTableViewController::loadView();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    view()->setFrame({0, 0, screen.width(), screen.height()});
    view()->setBackgroundColor(KRRowStyle::backgroundTile());
    setSectionHeaderColor(gfx::Color::withWhite(1, 0.7));

    const auto& table = tableView();
    table->setFrame({0, 0, screen.width(), screen.height() - kModalBottomSpace});
    table->setBackgroundView(nullptr);
    table->setContentInset({kModalTopInset, 0, 0, 0});
    table->setBackgroundColor(gfx::Color::clearColor());
    table->setIndicatorStyle(ui::ScrollViewIndicatorStyle::Black);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
}

bool KRModalView::shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation) const {
    return true;
}

void KRModalView::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    SXTableViewController::didRotateFromInterfaceOrientation(fromOrientation);
    fnd::Log::info("account form rotated");
}

void KRModalView::close(bool animated) {
    const auto navigation = navigationController();
    const bool presented =
        presentingViewController() || (navigation && navigation->presentingViewController());
    if (presented) {
        dismissViewController(animated);
        return;
    }
    if (const auto shown = viewIfLoaded()) {
        shown->removeFromSuperview();
    }
}

void KRModalView::unhighlight(SXTableViewRow& row) {
    if (const auto path = indexPathOfRow(row)) {
        tableView()->deselectRowAtIndexPath(*path, true);
    }
}

std::shared_ptr<KRTextFieldTableCell> KRModalView::makeTextFieldRow(const char* reuseIdentifier,
                                                                    const char* labelKey,
                                                                    ui::ReturnKeyType returnKey) {
    auto cell = KRTextFieldTableCell::initWithReuseIdentifier(reuseIdentifier);
    cell->label()->setText(fnd::LocalizedStrings::localizedString(labelKey));
    const auto& field = cell->textField();
    field->setPlaceholder(fnd::LocalizedStrings::localizedString("Required"));
    field->setAutocapitalizationType(ui::AutocapitalizationType::None);
    field->setAutocorrectionType(ui::AutocorrectionType::No);
    field->setReturnKeyType(returnKey);
    field->setKeyboardAppearance(ui::KeyboardAppearance::Dark);
    return cell;
}

std::shared_ptr<KRTextFieldTableCell>
KRModalView::makeAccountNameRow(const char* labelKey, const std::weak_ptr<ui::TextFieldDelegate>& delegate) {
    auto cell = makeTextFieldRow("emailCell", labelKey, ui::ReturnKeyType::Next);
    cell->textField()->setKeyboardType(ui::KeyboardType::EmailAddress);
    cell->textField()->setDelegate(delegate);
    return cell;
}

std::shared_ptr<KRTextFieldTableCell>
KRModalView::makePasswordRow(const std::weak_ptr<ui::TextFieldDelegate>& delegate) {
    auto cell = makeTextFieldRow("passwordCell", "Password", ui::ReturnKeyType::Done);
    cell->textField()->setSecureTextEntry(true);
    cell->textField()->setDelegate(delegate);
    return cell;
}
