#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"

// The dark button beside the loop player's progress bar: a near-black bar
// shape with rounded corners. It keeps a tint colour that its look does not use.
class CustomUIButton : public ui::Button {
public:
    explicit CustomUIButton(fnd::Passkey, const gfx::Rect& frame = {});

    static std::shared_ptr<CustomUIButton> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    const gfx::Color& tintColor() const { return tintColor_; }
    void setTintColor(const gfx::Color& color) { tintColor_ = color; }

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

private:
    gfx::Color tintColor_;
};
