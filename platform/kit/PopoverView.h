#pragma once

#include <memory>
#include <string>

#include "platform/kit/PopoverTypes.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

namespace kit {

// The frame of a popover: a rounded body in the base colour with a title bar
// along its top, an arrow on its top or bottom edge, and room for the
// content below the title. PopoverController places it; the content's view
// goes into contentFrame().
class PopoverView : public ui::View {
public:
    explicit PopoverView(fnd::Passkey, const gfx::Rect& frame = {});
    ~PopoverView() override;

    std::string className() const override;

    const std::string& title() const;
    void setTitle(std::string title);
    const gfx::Color& tintColor() const { return tint_; }
    void setTintColor(const gfx::Color& color);
    const gfx::Color& titleColor() const;
    void setTitleColor(const gfx::Color& color);
    // A lighter band fading into the base colour down the title bar.
    bool hasGradient() const { return gradient_; }
    void setGradient(bool gradient);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    PopoverArrowDirection arrowDirection() const { return arrowDirection_; }
    // The arrow's tip along the edge, in this view's x coordinate.
    double arrowPosition() const { return arrowPosition_; }
    void setArrow(PopoverArrowDirection direction, double position);

    // The body without the arrow, in this view's coordinates.
    gfx::Rect bodyRect() const;
    gfx::Rect contentFrame() const;
    // What the whole view needs around content of `contentSize`.
    static gfx::Size sizeForContent(gfx::Size contentSize);

    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

    // A touch on the frame stays with the popover.
    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;
    void touchesCancelled(const ui::Touch& touch) override;

    static constexpr double kArrowHeight = 12;
    static constexpr double kArrowHalfWidth = 12;
    static constexpr double kTitleHeight = 30;
    static constexpr double kBorder = 6;

private:
    std::shared_ptr<ui::Label> titleLabel_;
    gfx::Color tint_ = gfx::Color::blackColor();
    bool gradient_ = true;
    double cornerRadius_ = 5;
    PopoverArrowDirection arrowDirection_ = PopoverArrowDirection::Up;
    double arrowPosition_ = 0;
};

} // namespace kit
