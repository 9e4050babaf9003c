#pragma once

#include <memory>
#include <string>

#include "platform/ui/ProgressView.h"

namespace fnd {
class Timer;
}

// The loop player's progress bar: a faint rounded track, filled from the
// left in the tint colour and outlined in near-black. An animated change
// steps the bar by 0.01 every 0.02 s until it reaches its target.
class CustomProgressView : public ui::ProgressView {
public:
    explicit CustomProgressView(fnd::Passkey, ui::ProgressViewStyle style = ui::ProgressViewStyle::Default,
                                const gfx::Rect& frame = {});
    ~CustomProgressView() override;

    static std::shared_ptr<CustomProgressView> initWithProgressViewStyle(ui::ProgressViewStyle style);

    std::string className() const override;

    const gfx::Color& tintColor() const { return tintColor_; }
    void setTintColor(const gfx::Color& color);

    // Animated: the target moves (within 0 to 1) and, unless the bar is
    // already stepping, a timer starts stepping it there.
    void setProgress(double progress, bool animated = false) override;
    // One step towards the target; at the target the timer stops.
    void moveProgress();

    double targetProgress() const { return targetProgress_; }
    const std::shared_ptr<fnd::Timer>& progressTimer() const { return progressTimer_; }

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static gfx::Color defaultTintColor();
    static constexpr double kStepInterval = 0.02;
    static constexpr float kStep = 0.01f;
    static constexpr double kBarRadius = 4;

private:
    gfx::Color tintColor_;
    std::shared_ptr<fnd::Timer> progressTimer_;
    double targetProgress_ = 0;
};
