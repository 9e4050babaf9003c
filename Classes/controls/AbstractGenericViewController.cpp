/*
 * Looks after the navigation bar of a pushed editor and takes the editor off the stack. The
 * factories connect the Save button once the editor exists; viewWillAppear() connects it again and
 * puts a new Cancel button on the left each time. Both buttons go through the virtual save() and
 * cancel(), so an override takes effect without touching the bar, and the versions here both end
 * in leave().
 */
#include "Classes/controls/AbstractGenericViewController.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

AbstractGenericViewController::AbstractGenericViewController(fnd::Passkey key,
                                                             std::optional<ui::TableViewStyle> style)
    : ui::TableViewController(key, style.value_or(ui::TableViewStyle::Plain)) {
    if (!style) {
        activityIndicatorView_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        activityIndicatorView_->setHidesWhenStopped(true);
        activityIndicator_ = ui::BarButtonItem::withCustomView(activityIndicatorView_);
    }
    saveButton_ = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Save);
    navigationItem()->setRightBarButtonItem(saveButton_);
}

AbstractGenericViewController::~AbstractGenericViewController() = default;

std::shared_ptr<AbstractGenericViewController> AbstractGenericViewController::init() {
    // weak_from_this() is empty while the constructor runs, so the button can get its target only
    // after make() has returned.
    auto editor = fnd::make<AbstractGenericViewController>();
    editor->connectBarButtons();
    return editor;
}

std::shared_ptr<AbstractGenericViewController>
AbstractGenericViewController::initWithStyle(ui::TableViewStyle style) {
    auto editor = fnd::make<AbstractGenericViewController>(style);
    editor->connectBarButtons();
    return editor;
}

std::string AbstractGenericViewController::className() const {
    return "AbstractGenericViewController";
}

// Without a shared owner there is no target to set and the button is left as it was;
// viewWillAppear() tries again.
void AbstractGenericViewController::connectBarButtons() {
    const auto self = std::dynamic_pointer_cast<AbstractGenericViewController>(weak_from_this().lock());
    if (!self) {
        return;
    }
    saveButton_->setTarget(self, &AbstractGenericViewController::saveFromBar);
}

void AbstractGenericViewController::viewWillAppear(bool animated) {
    connectBarButtons();
    const auto self = std::dynamic_pointer_cast<AbstractGenericViewController>(weak_from_this().lock());
    auto cancelButton = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Cancel);
    if (self) {
        cancelButton->setTarget(self, &AbstractGenericViewController::cancelFromBar);
    }
    navigationItem()->setLeftBarButtonItem(cancelButton);
    // A null item clears the right side, which removes the Save button the constructor put there.
    navigationItem()->setRightBarButtonItem(saveOnTap_ ? nullptr : saveButton_);
    ui::TableViewController::viewWillAppear(animated);
}

void AbstractGenericViewController::startUpdating() {
    navigationItem()->setRightBarButtonItem(activityIndicator_);
    if (activityIndicatorView_) {
        activityIndicatorView_->startAnimating();
    }
}

void AbstractGenericViewController::stopUpdating() {
    navigationItem()->setRightBarButtonItem(saveButton_);
    if (activityIndicatorView_) {
        activityIndicatorView_->stopAnimating();
    }
}

void AbstractGenericViewController::cancel() {
    leave();
}

void AbstractGenericViewController::save() {
    leave();
}

void AbstractGenericViewController::leave() {
    const auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    // Whatever was pushed over the editor leaves with it.
    const auto& stack = navigation->viewControllers();
    // Starts at 1, as a root has nothing beneath it to return to. With a list, an alert, this
    // editor and a further screen on the stack, the editor is at 2 and the pop goes to 1, the
    // alert. An editor that is the root or not on the stack stays put.
    for (size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() == this) {
            navigation->popToViewController(stack[i - 1], true);
            return;
        }
    }
}

void AbstractGenericViewController::saveFromBar(ui::BarButtonItem&) {
    save();
}

void AbstractGenericViewController::cancelFromBar(ui::BarButtonItem&) {
    cancel();
}
