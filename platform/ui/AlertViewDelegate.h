#pragma once

namespace ui {

class AlertView;

// What an alert view tells about itself. Every callback is optional.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewClickedButtonAtIndex(AlertView&, long buttonIndex) { (void)buttonIndex; }
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long buttonIndex) { (void)buttonIndex; }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long buttonIndex) { (void)buttonIndex; }
    // Asked as the text of an input style changes; no disables the first
    // button after the cancel button.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

} // namespace ui
