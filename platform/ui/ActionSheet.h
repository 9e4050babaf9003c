#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertPanel.h"

namespace ui {

class ActionSheetDelegate;
class BarButtonItem;
class Label;

// A list of choices that slides up from the bottom of the window. Buttons
// are indexed in this order: the destructive one (if any), the others, the
// cancel button (if any) last.
class ActionSheet : public AlertPanel {
public:
    ActionSheet(fnd::Passkey, std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::string cancelButtonTitle, std::string destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});

    std::string className() const override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    long firstOtherButtonIndex() const;

    // Where it is shown from does not change where it shows.
    void showInView(const std::shared_ptr<View>& view);
    void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    void showFromRect(const gfx::Rect& rect, const std::shared_ptr<View>& view, bool animated);

    gfx::Rect frameInWindow(const gfx::Rect& windowBounds) override;
    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

protected:
    void willPresent() override;
    void didPresent() override;
    void clickedButton(long index) override;
    void willDismiss(long index) override;
    void didDismiss(long index) override;
    void styleButton(Button& button, long index) override;

private:
    double layOut(double width, bool apply);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    long destructiveIndex_ = -1;
    std::shared_ptr<Label> titleLabel_;
};

} // namespace ui
