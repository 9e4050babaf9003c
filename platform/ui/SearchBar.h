#pragma once

#include <memory>
#include <string>

#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}

namespace ui {

class Button;
class TextField;

// A bar with one search field and, on request, a cancel button to its
// right. The keyboard belongs to the field: the bar becomes and resigns
// first responder through it, and its search key is the bar's search
// button. The background is the bar's own image, else the image set for
// every search bar, else a plain gradient; images are read when the bar
// draws, so the appearance reaches bars made before it was set as well.
class SearchBar : public View {
public:
    explicit SearchBar(fnd::Passkey, const gfx::Rect& frame = {0, 0, 320, kHeight});
    ~SearchBar() override;

    std::string className() const override;

    std::string text() const;
    // Asks nobody and tells nobody, as the field's own setter.
    void setText(std::string text);
    std::string placeholder() const;
    void setPlaceholder(std::string placeholder);

    // Not owned.
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    bool showsCancelButton() const { return showsCancelButton_; }
    // Animated, the field's change of width is an animation of its own.
    void setShowsCancelButton(bool shows, bool animated = false);

    const std::shared_ptr<gfx::Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<gfx::Image> image);
    static std::shared_ptr<gfx::Image> appearanceBackgroundImage();
    static void setAppearanceBackgroundImage(std::shared_ptr<gfx::Image> image);

    const std::shared_ptr<TextField>& textField() const { return field_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

    // ---- editing --------------------------------------------------------------------
    // Whether the field holds the keyboard.
    bool isEditing() const;
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // The keyboard's search key and the cancel button, as a user presses them.
    void pressSearch();
    void pressCancel();

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static constexpr double kHeight = 44;

private:
    class FieldDelegate;

    std::shared_ptr<gfx::Image> shownBackgroundImage() const;
    void textDidChange();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::shared_ptr<gfx::Image> backgroundImage_;
    bool showsCancelButton_ = false;
};

} // namespace ui
