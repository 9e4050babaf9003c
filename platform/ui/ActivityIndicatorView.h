#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner. It shows that something is going on while it animates; with
// hidesWhenStopped (the default) it is hidden whenever it is stopped,
// including before it first starts.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(fnd::Passkey,
                                   ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

    std::string className() const override;

    ActivityIndicatorViewStyle style() const { return style_; }
    void setStyle(ActivityIndicatorViewStyle style);
    // The spokes' colour; the style's colour when unset.
    const std::optional<gfx::Color>& color() const { return color_; }
    void setColor(std::optional<gfx::Color> color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    gfx::Size styleSize() const;

    ActivityIndicatorViewStyle style_;
    std::optional<gfx::Color> color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace ui
