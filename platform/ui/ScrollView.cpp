#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animator.h"
#include "platform/ui/Describe.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr double kScrollAnimationDuration = 0.3;
} // namespace

ScrollView::ScrollView(fnd::Passkey key, const gfx::Rect& frame) : View(key, frame) {
    setClipsToBounds(true);
}

std::string ScrollView::className() const {
    return "ScrollView";
}

void ScrollView::setContentSize(gfx::Size size) {
    if (size == contentSize_) {
        return;
    }
    const gfx::Size before = contentSize_;
    contentSize_ = size;
    keepOffsetWithinContentEnd(contentSize_.width < before.width, contentSize_.height < before.height);
    setNeedsLayout();
}

// A view resized past the far end of what it shows (a list scrolled to its
// end held sideways, then turned upright) would show empty space below its
// last row and hide rows above it.
void ScrollView::boundsSizeDidChange(gfx::Size oldSize) {
    View::boundsSizeDidChange(oldSize);
    keepOffsetWithinContentEnd(true, true);
}

// Content that shrinks under a view scrolled near its end (a list that
// drops its later pages), or a view that grows past it, would leave the view
// showing nothing below the end; the view moves back to that end instead. A
// drag under way keeps its place: it settles within the content when it
// ends.
void ScrollView::keepOffsetWithinContentEnd(bool alongX, bool alongY) {
    if (dragging_ || decelerating_) {
        return;
    }
    const gfx::Point offset = contentOffset();
    const gfx::Point maximum = maximumContentOffset();
    gfx::Point kept = offset;
    if (alongX && offset.x > maximum.x) {
        kept.x = maximum.x;
    }
    if (alongY && offset.y > maximum.y) {
        kept.y = maximum.y;
    }
    if (kept != offset) {
        setContentOffset(kept);
    }
}

void ScrollView::setContentInset(const gfx::EdgeInsets& insets) {
    // Content at rest at its start keeps to its start, so that a new top
    // inset shows as room above the content rather than scrolled away.
    const bool atStart = !dragging_ && !decelerating_ && contentOffset() == minimumContentOffset();
    contentInset_ = insets;
    if (atStart) {
        setContentOffset(minimumContentOffset());
    }
    setNeedsLayout();
}

void ScrollView::setBounds(const gfx::Rect& bounds) {
    const gfx::Point before = contentOffset();
    View::setBounds(bounds);
    if (contentOffset() != before) {
        setNeedsLayout();
        notifyDidScroll();
    }
}

void ScrollView::notifyDidScroll() {
    if (auto d = delegate()) {
        d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
    const std::shared_ptr<View> keep = weak_from_this().lock();
    setBounds({offset, bounds().size});
    if (!animated) {
        return;
    }
    Animator::shared().record({"scroll", kScrollAnimationDuration, 0, {weak_from_this()}, {}});
    const unsigned long token = ++scrollAnimationToken_;
    std::weak_ptr<View> weak = weak_from_this();
    Animator::runAfter(kScrollAnimationDuration, [weak, token] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->scrollAnimationToken_ != token) {
            return;
        }
        if (auto d = self->delegate()) {
            d->scrollViewDidEndScrollingAnimation(*self);
        }
    });
}

gfx::Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

gfx::Point ScrollView::maximumContentOffset() const {
    const gfx::Point minimum = minimumContentOffset();
    return {std::max(minimum.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(minimum.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

gfx::Point ScrollView::clampedContentOffset(gfx::Point offset) const {
    const gfx::Point minimum = minimumContentOffset();
    const gfx::Point maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
    const gfx::Rect visible = bounds();
    gfx::Point offset = visible.origin;
    if (rect.minX() < visible.minX()) {
        offset.x = rect.minX();
    } else if (rect.maxX() > visible.maxX()) {
        offset.x = rect.maxX() - visible.width();
    }
    if (rect.minY() < visible.minY()) {
        offset.y = rect.minY();
    } else if (rect.maxY() > visible.maxY()) {
        offset.y = rect.maxY() - visible.height();
    }
    offset = clampedContentOffset(offset);
    if (offset != visible.origin) {
        setContentOffset(offset, animated);
    }
}

namespace {

// The page a drag along one axis ends on: the nearest one, except that a
// swipe which carried the content far enough from the page it began on goes
// on to the next page its way, as a flick would, short of half a page.
double pageForDrag(double proposed, double start, double page) {
    const double nearest = std::round(proposed / page) * page;
    const double startPage = std::round(start / page) * page;
    const double moved = proposed - start;
    const double turn = std::min(ScrollView::kPageTurnDistance, page / 2);
    if (nearest == startPage && std::abs(moved) >= turn) {
        return startPage + (moved > 0 ? page : -page);
    }
    return nearest;
}

} // namespace

gfx::Point ScrollView::targetOffsetForUserScroll(gfx::Point proposed) const {
    gfx::Point target = clampedContentOffset(proposed);
    if (!pagingEnabled_) {
        return target;
    }
    const gfx::Size page = bounds().size;
    if (page.width > 0) {
        target.x = pageForDrag(target.x, dragStartOffset_.x, page.width);
    }
    if (page.height > 0) {
        target.y = pageForDrag(target.y, dragStartOffset_.y, page.height);
    }
    return clampedContentOffset(target);
}

bool ScrollView::bouncesVertically() const {
    const double room = bounds().height() - contentInset_.top - contentInset_.bottom;
    return bounces_ && (alwaysBounceVertical_ || contentSize_.height > room);
}

bool ScrollView::bouncesHorizontally() const {
    const double room = bounds().width() - contentInset_.left - contentInset_.right;
    return bounces_ && (alwaysBounceHorizontal_ || contentSize_.width > room);
}

// While a finger holds the content it may pull it past an edge by up to the
// view's own size along an axis that bounces; letting go brings it back.
gfx::Point ScrollView::draggedContentOffset(gfx::Point offset) const {
    const gfx::Point minimum = minimumContentOffset();
    const gfx::Point maximum = maximumContentOffset();
    const double slackX = bouncesHorizontally() ? bounds().width() : 0;
    const double slackY = bouncesVertically() ? bounds().height() : 0;
    return {std::clamp(offset.x, minimum.x - slackX, maximum.x + slackX),
            std::clamp(offset.y, minimum.y - slackY, maximum.y + slackY)};
}

void ScrollView::scrollByUser(gfx::Point offset) {
    if (!scrollEnabled_) {
        return;
    }
    const std::shared_ptr<View> keep = weak_from_this().lock();
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    if (auto d = delegate()) {
        d->scrollViewWillBeginDragging(*this);
    }
    setContentOffset(draggedContentOffset(offset));
    endDrag();
}

void ScrollView::endDrag() {
    dragging_ = false;
    if (auto d = delegate()) {
        d->scrollViewDidEndDragging(*this, true);
    }
    decelerating_ = true;
    if (auto d = delegate()) {
        d->scrollViewWillBeginDecelerating(*this);
    }
    setContentOffset(targetOffsetForUserScroll(contentOffset()));
    decelerating_ = false;
    if (auto d = delegate()) {
        d->scrollViewDidEndDecelerating(*this);
    }
}

bool ScrollView::movesAlong(gfx::Point delta) const {
    const gfx::Point low = minimumContentOffset();
    const gfx::Point high = maximumContentOffset();
    if (std::fabs(delta.x) >= std::fabs(delta.y)) {
        return high.x > low.x || (bounces_ && alwaysBounceHorizontal_);
    }
    return high.y > low.y || (bounces_ && alwaysBounceVertical_);
}

std::shared_ptr<ScrollView> ScrollView::enclosingScrollViewMovingAlong(gfx::Point delta) const {
    for (auto view = superview(); view; view = view->superview()) {
        auto scrollView = std::dynamic_pointer_cast<ScrollView>(view);
        if (scrollView && scrollView->isScrollEnabled() && scrollView->movesAlong(delta)) {
            return scrollView;
        }
    }
    return nullptr;
}

bool ScrollView::passDragOn(const Touch& touch, gfx::Point delta) {
    if (movesAlong(delta)) {
        return false;
    }
    const std::shared_ptr<ScrollView> outer = enclosingScrollViewMovingAlong(delta);
    if (!outer) {
        return false;
    }
    tracking_ = false;
    dragPassedTo_ = outer;
    Touch down = touch;
    down.phase = TouchPhase::Began;
    down.windowLocation = touchStart_;
    down.previousWindowLocation = touchStart_;
    outer->touchesBegan(down);
    outer->touchesMoved(touch);
    return true;
}

void ScrollView::touchesBegan(const Touch& touch) {
    tracking_ = true;
    touchBecameDrag_ = false;
    dragPassedTo_.reset();
    touchStart_ = touch.windowLocation;
    offsetAtTouchStart_ = contentOffset();
}

void ScrollView::touchesMoved(const Touch& touch) {
    if (const auto outer = dragPassedTo_.lock()) {
        outer->touchesMoved(touch);
        return;
    }
    if (!tracking_ || !scrollEnabled_) {
        return;
    }
    const gfx::Point delta = touch.windowLocation - touchStart_;
    if (!touchBecameDrag_) {
        if (std::hypot(delta.x, delta.y) < kDragThreshold || passDragOn(touch, delta)) {
            return;
        }
        touchBecameDrag_ = true;
        dragging_ = true;
        dragStartOffset_ = offsetAtTouchStart_;
        if (auto d = delegate()) {
            d->scrollViewWillBeginDragging(*this);
        }
    }
    // Past an edge the content follows the finger at half its pace.
    const gfx::Point wanted = offsetAtTouchStart_ - delta;
    const gfx::Point inside = clampedContentOffset(wanted);
    const gfx::Point excess = wanted - inside;
    setContentOffset(draggedContentOffset({inside.x + excess.x / 2, inside.y + excess.y / 2}));
}

void ScrollView::touchesEnded(const Touch& touch) {
    const std::shared_ptr<View> keep = weak_from_this().lock();
    tracking_ = false;
    if (const auto outer = dragPassedTo_.lock()) {
        dragPassedTo_.reset();
        outer->touchesEnded(touch);
        return;
    }
    if (dragging_) {
        endDrag();
    }
}

void ScrollView::touchesCancelled(const Touch& touch) {
    tracking_ = false;
    if (const auto outer = dragPassedTo_.lock()) {
        dragPassedTo_.reset();
        outer->touchesCancelled(touch);
        return;
    }
    if (dragging_) {
        endDrag();
    }
}

std::string ScrollView::description() const {
    const gfx::Point offset = contentOffset();
    std::string text = View::description();
    if (offset != gfx::Point()) {
        text += " offset=(" + describeNumber(offset.x) + "," + describeNumber(offset.y) + ")";
    }
    return text;
}

} // namespace ui
