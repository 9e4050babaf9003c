/*
 * Gives rows their default behaviour and the common path of a user's action. A tap or a value
 * change runs its own handler first, then the named controller action, which climbs from the
 * element through its section and form to the controller. Any link of that chain may be missing,
 * and the action is then skipped quietly. In the other direction, prepareCell copies the element's
 * state and the form's appearance into a cell, so later changes need a new cell or another call.
 */
#include "platform/kit/FormElement.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/FormViewController.h"
#include "platform/ui/Label.h"

namespace kit {

FormElement::FormElement(fnd::Passkey) {}
FormElement::~FormElement() = default;

std::string FormElement::className() const {
    return "FormElement";
}

double FormElement::heightForWidth(double) const {
    return height_;
}

std::shared_ptr<FormRoot> FormElement::root() const {
    const auto section = parentSection();
    return section ? section->root() : nullptr;
}

fnd::Value FormElement::value() const {
    return nullptr;
}

std::shared_ptr<FormCell> FormElement::makeCell(FormViewController&) {
    auto cell = fnd::make<FormCell>(ui::TableViewCellStyle::Default);
    prepareCell(*cell);
    return cell;
}

void FormElement::rowTapped(FormViewController&, FormCell*, const ui::IndexPath&) {
    tappedByUser();
}

bool FormElement::isSelectable() const {
    // A value-changed handler does not count, since a tap on the row does not run it.
    return static_cast<bool>(onSelected_) || !controllerAction_.empty();
}

void FormElement::prepareCell(FormCell& cell) const {
    // In a const method shared_from_this() gives a pointer to const, hence the cast. It throws
    // unless a shared_ptr already owns the element, so cells cannot be prepared from a
    // constructor.
    cell.setElement(std::const_pointer_cast<FormElement>(shared_from_this()));
    cell.setUserInteractionEnabled(enabled_);
    cell.setSelectionStyle(isSelectable() && enabled_ ? ui::TableViewCellSelectionStyle::Blue
                                                      : ui::TableViewCellSelectionStyle::None);
    const auto form = root();
    // An element outside a form uses the default appearance. The local copy also keeps the
    // background reference below valid.
    const FormAppearance appearance = form ? form->appearance() : FormAppearance{};
    const auto& background =
        enabled_ ? appearance.cellBackgroundColorEnabled : appearance.cellBackgroundColorDisabled;
    if (background) {
        cell.setBackgroundColor(*background);
    }
    const auto title = cell.textLabel();
    title->setFont(appearance.labelFont);
    title->setTextColor(enabled_ ? appearance.labelColorEnabled : appearance.labelColorDisabled);
    if (const auto detail = cell.detailTextLabel()) {
        detail->setFont(appearance.valueFont);
        detail->setTextColor(enabled_ ? appearance.valueColorEnabled : appearance.valueColorDisabled);
    }
}

void FormElement::valueChangedByUser() {
    // The handler may take this row out of its form and release it; the reference keeps the
    // element valid for the controller action that follows. tappedByUser() does the same.
    const auto protector = shared_from_this();
    if (onValueChanged_) {
        onValueChanged_(*this);
    }
    runControllerAction();
}

void FormElement::tappedByUser() {
    const auto protector = shared_from_this();
    if (onSelected_) {
        onSelected_(*this);
    }
    runControllerAction();
}

void FormElement::runControllerAction() {
    if (controllerAction_.empty()) {
        return;
    }
    const auto form = root();
    const auto controller = form ? form->controller() : nullptr;
    if (!controller) {
        return;
    }
    // Only a controller that does not know the name causes a warning; having no controller is
    // normal for a form that is not shown.
    if (!controller->performControllerAction(controllerAction_, *this)) {
        fnd::Log::warning("form: the controller has no operation \"" + controllerAction_ + "\"");
    }
}

} // namespace kit
