/*
 * Draws a map marker's image and holds the state by which the map places, selects and reuses it.
 * The view does not place itself: a new annotation or centre offset asks the superview for a
 * layout pass. Image, highlight and selection changes ask for a redraw instead. The annotation's
 * title also serves as the accessibility label, refreshed with each new annotation.
 */
#include "platform/maps/AnnotationView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"

namespace maps {

AnnotationView::AnnotationView(fnd::Passkey key, std::shared_ptr<Annotation> annotation,
                               std::string reuseIdentifier)
    : ui::View(key, gfx::Rect()), annotation_(std::move(annotation)),
      reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::clearColor());
    setOpaque(false);
    labelWithAnnotationTitle();
}

AnnotationView::~AnnotationView() = default;

std::string AnnotationView::className() const {
    return "AnnotationView";
}

// Like a phone's map, a marker reads out the title of what it marks, unless
// its owner gave it a label of its own.
void AnnotationView::labelWithAnnotationTitle() {
    // A label that is neither empty nor the last title came from the owner and stays. With the
    // label "Museum" taken from a title, a new annotation called "Harbour" replaces it; had the
    // owner set "Start", it would remain. Clearing the label lets the next annotation name the
    // view again.
    if (!accessibilityLabel().empty() && accessibilityLabel() != titleLabel_) {
        return;
    }
    titleLabel_ = annotation_ ? annotation_->title().value_or("") : "";
    setAccessibilityLabel(titleLabel_);
}

void AnnotationView::setAnnotation(std::shared_ptr<Annotation> annotation) {
    annotation_ = std::move(annotation);
    labelWithAnnotationTitle();
    if (auto container = superview()) {
        container->setNeedsLayout();
    }
}

void AnnotationView::setImage(std::shared_ptr<gfx::Image> image) {
    image_ = std::move(image);
    if (image_) {
        // The centre is read before the frame changes. With a centre of (100, 50), an image of 20
        // by 30 gives the frame (90, 35, 20, 30), whose centre is the same. A null image leaves
        // the frame as it was.
        const gfx::Point c = center();
        const gfx::Size size = image_->size();
        setFrame({c.x - size.width / 2, c.y - size.height / 2, size.width, size.height});
    }
    setNeedsDisplay();
}

void AnnotationView::setCenterOffset(gfx::Point offset) {
    centerOffset_ = offset;
    if (auto container = superview()) {
        container->setNeedsLayout();
    }
}

void AnnotationView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

// The animated flag has no effect here; it is there for subclasses that override this.
void AnnotationView::setSelected(bool selected, bool) {
    selected_ = selected;
    setNeedsDisplay();
}

// Image, offsets, accessory views and annotation keep their old values until they are set again.
void AnnotationView::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

void AnnotationView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    if (image_) {
        context.drawImage(*image_, bounds());
    }
}

std::string AnnotationView::description() const {
    std::string text = ui::View::description();
    if (!reuseIdentifier_.empty()) {
        text += " reuse=" + reuseIdentifier_;
    }
    if (selected_) {
        text += " selected";
    }
    if (!enabled_) {
        text += " disabled";
    }
    return text;
}

} // namespace maps
