/*
 * Declares a view that keeps a progress value and optional looks for its filled part and its
 * track. Callers change these through setters, which ask for a redraw, and drawRect turns the
 * stored values into the bar.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

// A bar filled to the progress (0 to 1; other values are clamped).
class ProgressView : public View {
public:
    explicit ProgressView(fnd::Passkey, ProgressViewStyle style = ProgressViewStyle::Default,
                          const gfx::Rect& frame = {});

    std::string className() const override;

    ProgressViewStyle progressViewStyle() const { return style_; }
    double progress() const { return progress_; }
    // Subclasses that step towards a target override this.
    virtual void setProgress(double progress, bool animated = false);

    const std::optional<gfx::Color>& progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<gfx::Color> color);
    const std::shared_ptr<const gfx::Image>& progressImage() const { return progressImage_; }
    void setProgressImage(std::shared_ptr<const gfx::Image> image);
    const std::shared_ptr<const gfx::Image>& trackImage() const { return trackImage_; }
    void setTrackImage(std::shared_ptr<const gfx::Image> image);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

    // Used both for an empty frame at construction and as the height sizeThatFits answers,
    // whatever height it is offered.
    static constexpr double kDefaultHeight = 2;

private:
    ProgressViewStyle style_;
    // Stays within 0 to 1 because setProgress clamps before storing; drawRect multiplies the width
    // by it unchecked.
    double progress_ = 0;
    // Without a value drawRect falls back to its own blue, and for the track to a light grey.
    std::optional<gfx::Color> progressTint_;
    std::optional<gfx::Color> trackTint_;
    // Null means the tint is used; an image set here takes precedence over it.
    std::shared_ptr<const gfx::Image> progressImage_;
    std::shared_ptr<const gfx::Image> trackImage_;
};

} // namespace ui
