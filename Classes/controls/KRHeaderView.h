#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

// A view that can wear the bar look (gradient and bottom line) of the
// application's navigation bars.
class KRHeaderView : public ui::View {
public:
    explicit KRHeaderView(fnd::Passkey, const gfx::Rect& frame = {});

    static std::shared_ptr<KRHeaderView> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    bool gradient() const { return gradient_; }
    void setGradient(bool gradient);

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

private:
    bool gradient_ = false;
};
