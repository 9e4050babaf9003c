/*
 * Draws one of two images, placed by the view's content mode. Size, occupied area, drawing and
 * description all go through displayedImage, so they agree on which image counts. The setters only
 * ask for a redraw; none of them resizes the view.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Describe.h"

namespace ui {

ImageView::ImageView(fnd::Passkey key, const gfx::Rect& frame) : View(key, frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

// The frame is computed from the parameter before the body moves it into image_. A null image
// gives an empty frame at the origin.
ImageView::ImageView(fnd::Passkey key, std::shared_ptr<const gfx::Image> image,
                     std::shared_ptr<const gfx::Image> highlightedImage)
    : ImageView(key, gfx::Rect({0, 0}, image ? image->size() : gfx::Size())) {
    image_ = std::move(image);
    highlightedImage_ = std::move(highlightedImage);
}

std::string ImageView::className() const {
    return "ImageView";
}

void ImageView::setImage(std::shared_ptr<const gfx::Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const gfx::Image> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

const std::shared_ptr<const gfx::Image>& ImageView::displayedImage() const {
    // Without a highlighted image, a highlighted view keeps showing the normal one. The result
    // refers to a member, so a later setter call changes what it points at.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

// The offered size is ignored: the answer is the shown image's own size, or an empty size without
// one.
gfx::Size ImageView::sizeThatFits(gfx::Size) const {
    const auto& image = displayedImage();
    return image ? image->size() : gfx::Size();
}

gfx::Rect ImageView::occupiedRect() const {
    const auto& image = displayedImage();
    return image ? rectForContentMode(contentMode(), image->size(), bounds()) : gfx::Rect::null();
}

void ImageView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    const auto& image = displayedImage();
    if (!image) {
        return;
    }
    // Placed within the rect passed in, whereas occupiedRect works from bounds(); the two match
    // when rect is the full bounds.
    context.drawImage(*image, rectForContentMode(contentMode(), image->size(), rect));
}

std::string ImageView::description() const {
    std::string text = View::description();
    if (const auto& image = displayedImage()) {
        text += " image=" + describeNumber(image->size().width) + "x" + describeNumber(image->size().height);
    }
    return text;
}

} // namespace ui
