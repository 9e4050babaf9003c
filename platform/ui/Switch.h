#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch of a fixed size. A tap flips it and sends ValueChanged;
// setOn() changes it without sending anything.
class Switch : public Control {
public:
    explicit Switch(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    const std::optional<gfx::Color>& onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::optional<gfx::Color> color);

    void setFrame(const gfx::Rect& frame) override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void endTracking(gfx::Point point, bool inside) override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

    static constexpr gfx::Size kSize{51, 31};

private:
    bool on_ = false;
    std::optional<gfx::Color> onTintColor_;
    std::optional<gfx::Color> thumbTintColor_;
};

} // namespace ui
