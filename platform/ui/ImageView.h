#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image placed by the content mode (scale to fill by default).
// Made with an image, it takes the image's size.
class ImageView : public View {
public:
    explicit ImageView(fnd::Passkey, const gfx::Rect& frame = {});
    explicit ImageView(fnd::Passkey, std::shared_ptr<const gfx::Image> image,
                       std::shared_ptr<const gfx::Image> highlightedImage = nullptr);

    std::string className() const override;

    const std::shared_ptr<const gfx::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const gfx::Image> image);
    const std::shared_ptr<const gfx::Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<const gfx::Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image drawn now: the highlighted one while highlighted, if any.
    const std::shared_ptr<const gfx::Image>& displayedImage() const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    // Where the image is drawn, as its content mode places it; null without one.
    gfx::Rect occupiedRect() const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    std::shared_ptr<const gfx::Image> image_;
    std::shared_ptr<const gfx::Image> highlightedImage_;
    bool highlighted_ = false;
};

} // namespace ui
