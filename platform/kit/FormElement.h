#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Passkey.h"
#include "platform/foundation/Value.h"

namespace ui {
struct IndexPath;
}

namespace kit {

class FormCell;
class FormRoot;
class FormSection;
class FormViewController;

// Binds a handler to an object that it does not keep alive: the call is
// skipped once the object has gone. For element handlers that reach their
// screen or a neighbouring row.
template <class T, class... Args>
std::function<void(Args...)> weakly(const std::shared_ptr<T>& target, void (T::*method)(Args...)) {
    std::weak_ptr<T> weak = target;
    return [weak, method](Args... args) {
        if (auto object = weak.lock()) {
            ((*object).*method)(std::forward<Args>(args)...);
        }
    };
}

// One row of a form: the base of every element. An element knows its
// section (weakly), is found by its key, may be hidden (it leaves the table
// at the next reload) or disabled, and makes the cell that shows it.
//
// Handlers: a tap on the row runs the selected handler, a change of the
// element's value by the user its value-changed handler; each then runs the
// controller action, if any, on the controller showing the form. Handlers
// get the element itself, so they need not hold it; what else they refer to
// they should hold weakly (see weakly()). Values set from code run nothing.
//
// Main thread only.
class FormElement : public std::enable_shared_from_this<FormElement> {
public:
    using Handler = std::function<void(FormElement&)>;

    explicit FormElement(fnd::Passkey key);
    virtual ~FormElement();
    FormElement(const FormElement&) = delete;
    FormElement& operator=(const FormElement&) = delete;

    // "FormElement", "SwitchElement", ...
    virtual std::string className() const;

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The row's height in points.
    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }
    // The height the row needs at `width`; height() unless the content
    // decides (text).
    virtual double heightForWidth(double width) const;

    std::shared_ptr<FormSection> parentSection() const { return section_.lock(); }
    std::shared_ptr<FormRoot> root() const;

    // The name of an operation of the showing controller, run after the
    // element's own handler (FormViewController::performControllerAction).
    const std::string& controllerAction() const { return controllerAction_; }
    void setControllerAction(std::string action) { controllerAction_ = std::move(action); }

    void setOnSelected(Handler handler) { onSelected_ = std::move(handler); }

    // The element's value, as FormRoot::valuesByKey reads it; null for
    // elements that hold none.
    virtual fnd::Value value() const;

    // ---- for the controller ----------------------------------------------------------------
    // A new cell showing the element.
    virtual std::shared_ptr<FormCell> makeCell(FormViewController& controller);
    // The user tapped the row.
    virtual void rowTapped(FormViewController& controller, FormCell* cell, const ui::IndexPath& indexPath);
    // Whether a tap on the row does something (and the row highlights).
    virtual bool isSelectable() const;

protected:
    // Sets up what every cell shows: the enabled state, the appearance's
    // background and fonts. Subclasses call it from makeCell().
    void prepareCell(FormCell& cell) const;
    // After a change by the user: the value-changed handler, then the
    // controller action.
    void valueChangedByUser();
    // After a tap: the selected handler, then the controller action.
    void tappedByUser();
    void setValueChangedHandler(Handler handler) { onValueChanged_ = std::move(handler); }
    // The handler made by a subclass's typed setter, for a cast to it.
    template <class E> static Handler typed(std::function<void(E&)> handler) {
        if (!handler) {
            return {};
        }
        return [handler = std::move(handler)](FormElement& element) {
            if (auto* typedElement = dynamic_cast<E*>(&element)) {
                handler(*typedElement);
            }
        };
    }

private:
    friend class FormSection;
    void runControllerAction();

    std::weak_ptr<FormSection> section_;
    std::string key_;
    std::string controllerAction_;
    bool hidden_ = false;
    bool enabled_ = true;
    double height_ = 44;
    Handler onSelected_;
    Handler onValueChanged_;
};

} // namespace kit
