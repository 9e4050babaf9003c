/*
 * Creates the callout container in two steps, set-up and then annotation, and lays it out again on
 * each setAnnotation call. The frame is sized from the content height first, because the content's
 * place is read from the resulting bounds. The content view comes into being with the first layout
 * or an earlier request for it.
 */
#include "Classes/map/CalloutMapAnnotationView.h"

#include "platform/maps/MapView.h"

CalloutMapAnnotationView::CalloutMapAnnotationView(fnd::Passkey key,
                                                   std::shared_ptr<maps::Annotation> annotation,
                                                   std::string reuseIdentifier)
    : maps::AnnotationView(key, std::move(annotation), std::move(reuseIdentifier)) {}

CalloutMapAnnotationView::~CalloutMapAnnotationView() = default;

std::shared_ptr<CalloutMapAnnotationView>
CalloutMapAnnotationView::initWithAnnotation(std::shared_ptr<maps::Annotation> annotation,
                                             std::string reuseIdentifier) {
    auto view = fnd::make<CalloutMapAnnotationView>(annotation, std::move(reuseIdentifier));
    view->setUpCallout();
    view->setAnnotation(std::move(annotation));
    return view;
}

std::string CalloutMapAnnotationView::className() const {
    return "CalloutMapAnnotationView";
}

void CalloutMapAnnotationView::setUpCallout() {
    setCenterOffset({0, -kAnchorDistance});
    offsetFromParent_ = {8, -8};
    // Disabled as an annotation view but still open to touches, which controls inside the content
    // need.
    setEnabled(false);
    setBackgroundColor(gfx::Color::clearColor());
    setUserInteractionEnabled(true);
}

void CalloutMapAnnotationView::setAnnotation(std::shared_ptr<maps::Annotation> annotation) {
    maps::AnnotationView::setAnnotation(std::move(annotation));
    prepareFrameSize();
    prepareContentFrame();
    setNeedsDisplay();
}

void CalloutMapAnnotationView::prepareFrameSize() {
    const gfx::Rect frame = this->frame();
    setFrame({frame.origin, {kCalloutWidth, contentHeight_}});
}

void CalloutMapAnnotationView::prepareContentFrame() {
    const gfx::Rect area = bounds();
    // The content starts 3 points down yet keeps the full height: at 200, in bounds starting at 0,
    // it reaches from 3 to 203.
    contentView()->setFrame({area.minX(), area.minY() + 3, area.width(), contentHeight_});
}

const std::shared_ptr<ui::View>& CalloutMapAnnotationView::contentView() {
    // A subclass may add subviews in setUpCallout; the content view, added at the first layout,
    // then lies above them.
    if (!contentView_) {
        contentView_ = fnd::make<ui::View>();
        contentView_->setBackgroundColor(gfx::Color::clearColor());
        contentView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                          ui::AutoresizingMask::FlexibleHeight);
        addSubview(contentView_);
    }
    return contentView_;
}
