#pragma once

namespace ui {

class ActionSheet;

// What an action sheet tells about itself. Every callback is optional.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;

    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, long buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, long buttonIndex) { (void)buttonIndex; }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, long buttonIndex) { (void)buttonIndex; }
};

} // namespace ui
