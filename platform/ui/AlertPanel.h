#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Button;

// What alert views and action sheets share: a list of buttons, and being
// shown on top of the key window, one at a time, by the application (see
// Application::showAlertPanel). A button pressed tells the delegate, then
// dismisses the panel: will-dismiss, gone, did-dismiss.
class AlertPanel : public View {
public:
    explicit AlertPanel(fnd::Passkey);

    // Appends a button; its index.
    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    // The button's view (after layout); null out of range.
    std::shared_ptr<Button> buttonAtIndex(long index) const;

    bool isVisible() const { return shown_; }
    void show();
    // Takes the panel off the screen as if the button had been pressed,
    // without telling the delegate of a click.
    void dismissWithClickedButtonIndex(long index, bool animated);
    // What a tap on a button does: tells the delegate of the click and, if
    // the panel is still shown, dismisses it.
    void pressButton(long index);

    // Where the panel sits in a window of `windowBounds`.
    virtual gfx::Rect frameInWindow(const gfx::Rect& windowBounds) = 0;

    // The panel draws its own opaque surface, which hides the screen behind
    // its buttons and fields.
    bool drawsHidingSurface() const override { return true; }

protected:
    virtual void willPresent() {}
    virtual void didPresent() {}
    virtual void clickedButton(long index) = 0;
    virtual void willDismiss(long index) { (void)index; }
    virtual void didDismiss(long index) { (void)index; }
    // For subclasses that draw some buttons differently (cancel, destructive).
    virtual void styleButton(Button& button, long index) {
        (void)button;
        (void)index;
    }

    const std::vector<std::shared_ptr<Button>>& buttons();
    void invalidateButtons();
    // How tall the button must be at `width` to show its whole title: a
    // row of kButtonHeight, or more for a title that wraps.
    double buttonHeight(long index, double width);

    static constexpr double kButtonHeight = 44;
    static constexpr double kButtonTitleMargin = 8;

private:
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool buttonsDirty_ = true;
    long cancelIndex_ = -1;
    bool shown_ = false;
};

} // namespace ui
