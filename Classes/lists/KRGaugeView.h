#pragma once

#include <memory>

#include "platform/ui/ProgressView.h"

// The bar gauge of a spot row: a dark rounded track filled from the left to
// the average wind (`progress`), with a chevron at the gust
// (`maxProgress`) pointing left and one at the lull (`minProgress`)
// pointing right. All three are fractions of the width, 0 to 1. Markers
// show only while the gust lies above the lull; the lull marker only within
// the fill. Main thread.
class KRGaugeView : public ui::ProgressView {
public:
    explicit KRGaugeView(fnd::Passkey, ui::ProgressViewStyle style = ui::ProgressViewStyle::Default,
                         const gfx::Rect& frame = {});

    static std::shared_ptr<KRGaugeView> initKrGauge();

    std::string className() const override;

    float minProgress() const { return minProgress_; }
    void setMinProgress(float progress) { minProgress_ = progress; }
    float maxProgress() const { return maxProgress_; }
    void setMaxProgress(float progress) { maxProgress_ = progress; }

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

private:
    float minProgress_ = 0;
    float maxProgress_ = 0;
};
