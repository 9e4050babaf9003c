#pragma once

#include "platform/ui/View.h"

namespace kit {

// A turning ring with a gap: the small busy sign that stands in for a
// button while something loads (21 points in a navigation bar) and the
// large one of the progress overlay. It turns through a layer animation
// that runs until stopped; with hidesWhenStopped (the default) it is hidden
// whenever it is stopped, including before it first starts.
class SpinnerView : public ui::View {
public:
    explicit SpinnerView(fnd::Passkey, const gfx::Rect& frame = {0, 0, 21, 21});

    std::string className() const override;

    const gfx::Color& color() const { return color_; }
    void setColor(const gfx::Color& color);
    // 0: a tenth of the ring's diameter.
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

    // One turn.
    static constexpr double kTurnDuration = 0.8;
    static constexpr const char* kAnimationKey = "spinner";

private:
    gfx::Color color_ = gfx::Color::whiteColor();
    double lineWidth_ = 0;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace kit
