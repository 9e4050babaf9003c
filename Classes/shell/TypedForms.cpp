/*
 * Keeps a list of the presented screens the rider has typed into, fed by the text change
 * notifications of fields and text views. Each notification is traced from the input's view to the
 * presentation that shows it, and that presentation is what gets recorded. Queries combine this
 * list with what the forms themselves report through RiderInputHolder.
 */
#include "Classes/shell/TypedForms.h"

#include <algorithm>

#include "Classes/controls/RiderInputHolder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// The screen presented over the window's root, or over another presented
// screen, whose view holds `view`; none for a main screen's own view or a
// view outside the window (a dialog).
std::shared_ptr<ui::ViewController> presentationHolding(const ui::View& view) {
    const auto window = view.window();
    auto screen = window ? window->rootViewController() : nullptr;
    // Starts one step above the root, so the root itself is never returned, and follows the chain
    // of presentations upwards.
    for (screen = screen ? screen->presentedViewController() : nullptr; screen;
         screen = screen->presentedViewController()) {
        // viewIfLoaded() avoids loading a view merely to search it.
        if (const auto shown = screen->viewIfLoaded(); shown && view.isDescendantOfView(shown.get())) {
            return screen;
        }
    }
    return nullptr;
}

bool holdsSetValues(const ui::ViewController& screen) {
    const auto* form = dynamic_cast<const RiderInputHolder*>(&screen);
    return form && form->holdsRiderInput();
}

} // namespace

TypedForms::TypedForms() {
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (const char* name :
         {ui::kTextFieldTextDidChangeNotification, ui::kTextViewTextDidChangeNotification}) {
        // The closure holds a bare `this`, so the destructor must remove the observer, and the
        // object must stay at one address.
        center.addObserver(this, name, [this](const fnd::Notification& note) { textDidChange(note); });
    }
}

TypedForms::~TypedForms() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

bool TypedForms::holdsTypedText(const ui::ViewController& screen) const {
    // An expired entry locks to null, which never equals the address of a live screen.
    return std::any_of(
        typedInto_.begin(), typedInto_.end(),
        [&](const std::weak_ptr<ui::ViewController>& typed) { return typed.lock().get() == &screen; });
}

bool TypedForms::holdsRiderInput(const ui::ViewController& screen) const {
    if (holdsTypedText(screen) || holdsSetValues(screen)) {
        return true;
    }
    const auto* navigation = dynamic_cast<const ui::NavigationController*>(&screen);
    if (!navigation) {
        return false;
    }
    const auto& stack = navigation->viewControllers();
    // The stack is asked only for set values: typed text is recorded against the presented
    // navigation controller, which the first check covered.
    return std::any_of(stack.begin(), stack.end(), [](const std::shared_ptr<ui::ViewController>& shown) {
        return shown && holdsSetValues(*shown);
    });
}

void TypedForms::textDidChange(const fnd::Notification& notification) {
    // Both notifications come from text inputs, which are views.
    const auto input = std::static_pointer_cast<ui::View>(notification.sender);
    const auto screen = input ? presentationHolding(*input) : nullptr;
    // Runs on every change, even one outside a presentation. A closed screen may still be alive in
    // someone's hands, so having no presenter also drops it.
    std::erase_if(typedInto_, [](const std::weak_ptr<ui::ViewController>& typed) {
        const auto shown = typed.lock();
        return !shown || !shown->presentingViewController();
    });
    if (screen && !holdsTypedText(*screen)) {
        typedInto_.push_back(screen);
    }
}
