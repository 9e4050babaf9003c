/*
 * Provides the common part of the account forms: layout, the three account rows, the switch
 * between editing and waiting, and closing. A subclass calls makeAccountRows() before the form
 * appears, because the first viewDidAppear() fills and enables those rows. The return key in the
 * password field and a tap on "Create Account" both end in the subclass's signUpAction(). The form
 * calls enableControls(true) itself on its first showing; switching to waiting is left to other
 * callers.
 */
#include "Classes/settings/KRModalView.h"

#include "Classes/controls/KRButtonTableCell.h"
#include "Classes/controls/KRNavigationItemBackground.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/server/Utils.h"
#include "SXLibrary/TableViewController/SXTableViewRow.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicatorView.h"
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
    // The base class goes first: the view and the table used below come from it.
    SXTableViewController::loadView();
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    view()->setFrame({0, 0, screen.width(), screen.height()});
    KRRowStyle::styleTiledTable(*this, ui::ScrollViewIndicatorStyle::Black);

    const auto& table = tableView();
    // The form fills its screen, below the bars it is shown under, and
    // follows the screen's size as it turns: every row can be scrolled to.
    table->setFrame({0, 0, screen.width(), screen.height()});
    table->setContentInset({kModalTopInset, 0, 0, 0});
    table->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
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
    // The form may be presented itself or sit in a navigation controller that is; either way there
    // is a presentation to dismiss.
    const bool presented =
        presentingViewController() || (navigation && navigation->presentingViewController());
    if (presented) {
        dismissViewController(animated);
        return;
    }
    // viewIfLoaded() avoids building a view only to take it off.
    if (const auto shown = viewIfLoaded()) {
        shown->removeFromSuperview();
    }
}

void KRModalView::unhighlight(SXTableViewRow& row) {
    // A row without an index path in the table has no highlight to remove.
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

void KRModalView::makeAccountRows(const char* nameLabelKey) {
    tableView()->setSectionHeaderHeight(0);
    setTitle(fnd::localized("Sign up"));
    // Weak, because the form owns the rows and the rows own the fields; a strong reference back
    // would keep the form alive. The form must already be held by a shared pointer, or the fields
    // get no delegate.
    const std::weak_ptr<ui::TextFieldDelegate> self =
        std::dynamic_pointer_cast<KRModalView>(weak_from_this().lock());

    emailCell_ = makeTextFieldRow("emailCell", nameLabelKey, ui::ReturnKeyType::Next);
    emailCell_->textField()->setKeyboardType(ui::KeyboardType::EmailAddress);
    emailCell_->textField()->setDelegate(self);

    passwordCell_ = makeTextFieldRow("passwordCell", "Password", ui::ReturnKeyType::Done);
    passwordCell_->textField()->setSecureTextEntry(true);
    passwordCell_->textField()->setDelegate(self);

    createAccountCell_ = KRButtonTableCell::initWithReuseIdentifier("createAccountCell");
    createAccountCell_->label()->setText(fnd::localized("Create Account"));
    createAccountCell_->setWillSelectRow(&SXTableViewController::selectCellInRow);
    // signUpAction() is virtual, so the pointer taken here reaches the subclass's version.
    createAccountCell_->setDidSelectRow(&KRModalView::signUpAction);
}

// Back in front after a page opened over it, the form keeps what the rider
// typed, and keeps waiting while the server has the form.
void KRModalView::viewDidAppear(bool animated) {
    SXTableViewController::viewDidAppear(animated);
    // Without this check, coming back from a page opened on top would empty the fields and end a
    // wait that is still going on.
    if (fieldsFilled_) {
        return;
    }
    // fillFields() runs before enableControls(), so the name field is already reset when it takes
    // the keyboard. Both are virtual, so a subclass can extend them for rows of its own.
    fieldsFilled_ = true;
    fillFields();
    enableControls(true);
}

void KRModalView::fillFields() {
    emailCell_->textField()->setText("");
    passwordCell_->textField()->setText("");
}

void KRModalView::enableControls(bool enabled) {
    emailCell_->textField()->setEnabled(enabled);
    passwordCell_->textField()->setEnabled(enabled);
    // Hiding the row while waiting keeps the form from being sent twice by a tap.
    createAccountCell_->setHidden(!enabled);
    if (cancelBtn_) {
        cancelBtn_->setEnabled(enabled);
    }
    // The reload follows the change to the row's hidden state, so the table is laid out with it.
    tableView()->reloadData();
    if (enabled) {
        // The keyboard comes after the field is enabled, as a disabled text field does not accept
        // it.
        emailCell_->textField()->becomeFirstResponder();
        activityIndicator()->stopAnimating();
    } else {
        activityIndicator()->startAnimating();
    }
}

bool KRModalView::textFieldShouldReturn(ui::TextField& textField) {
    // Fields are told apart by address, not by content, so equal texts in both do not matter. A
    // field that a subclass adds matches neither branch and moves nothing.
    if (&textField == emailCell_->textField().get()) {
        passwordCell_->textField()->becomeFirstResponder();
    } else if (&textField == passwordCell_->textField().get()) {
        // No tap happened here, so the "Create Account" row is passed by hand, giving
        // signUpAction() the same argument as a tap.
        signUpAction(*createAccountCell_);
    }
    return true;
}
