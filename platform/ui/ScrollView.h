#pragma once

#include <memory>

#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/View.h"

namespace ui {

class ScrollViewDelegate;

enum class ScrollViewIndicatorStyle { Default, Black, White };

// A view that shows part of a larger content: the content offset is the
// bounds' origin. Code may put the offset anywhere; a user's drag keeps it
// within the content (plus its insets) and, with paging, ends on a page.
// When the content shrinks or the view changes size, an offset past the
// content's end comes back to that end (unless a drag is under way).
class ScrollView : public View {
public:
    explicit ScrollView(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    // Tells the delegate scrollViewDidScroll whenever the offset changes, and
    // after an animated change also scrollViewDidEndScrollingAnimation
    // (after the animation's duration).
    void setContentOffset(gfx::Point offset, bool animated = false);
    gfx::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const gfx::EdgeInsets& insets);
    gfx::EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const gfx::EdgeInsets& insets) { indicatorInsets_ = insets; }

    // The delegate is not owned.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    ScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollViewIndicatorStyle style) { indicatorStyle_ = style; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }

    bool isDragging() const { return dragging_; }
    bool isTracking() const { return tracking_; }
    bool isDecelerating() const { return decelerating_; }

    // The offsets a user can scroll to.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    gfx::Point clampedContentOffset(gfx::Point offset) const;
    void scrollRectToVisible(const gfx::Rect& rect, bool animated);

    // A user's drag that ends at `offset`: will-begin-dragging, did-scroll,
    // did-end-dragging, then the deceleration's did-scroll (back inside the
    // content, snapped to a page with paging: the nearest one, or the next
    // one the drag's way once it moved kPageTurnDistance) and
    // did-end-decelerating. With
    // bounces on an axis that can bounce (content larger than the view, or
    // always-bounce set) the drag itself may end past an edge, by up to the
    // view's size, and did-end-dragging sees it there.
    void scrollByUser(gfx::Point offset);

    // Whether a drag by `delta` moves the content: along the drag's main
    // axis the content is larger than the view, or the view always bounces.
    bool movesAlong(gfx::Point delta) const;
    // The nearest scroll view around this one, switched on, that a drag by
    // `delta` moves (passing over those between that it would not move);
    // null where none does.
    std::shared_ptr<ScrollView> enclosingScrollViewMovingAlong(gfx::Point delta) const;

    // A drag on the content scrolls it; a touch that moved no further than
    // a tap's allowance is not a drag. A drag the way the content cannot
    // move (a graph that scrolls sideways, dragged up) goes to the nearest
    // enclosing scroll view that can, from where the finger came down to
    // where it lifts, as a finger expects of nested content.
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

    void setBounds(const gfx::Rect& bounds) override;
    std::string description() const override;

    // How far a finger may move before a touch becomes a drag.
    static constexpr double kDragThreshold = 10;
    // With paging, how far a drag must carry the content to turn the page
    // however short of half a page it ends (at most half a page).
    static constexpr double kPageTurnDistance = 100;

protected:
    // For subclasses that choose targets of their own (a table on rows).
    virtual gfx::Point targetOffsetForUserScroll(gfx::Point proposed) const;
    // Whether the touch in progress turned into a drag.
    bool touchBecameDrag() const { return touchBecameDrag_; }
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    bool bouncesVertically() const;
    bool bouncesHorizontally() const;
    gfx::Point draggedContentOffset(gfx::Point offset) const;
    void keepOffsetWithinContentEnd(bool alongX, bool alongY);
    void endDrag();
    void notifyDidScroll();
    // Hands the touch under way to the enclosing scroll view that moves
    // along `delta`; false where none does or this view moves that way.
    bool passDragOn(const Touch& touch, gfx::Point delta);

    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    gfx::EdgeInsets indicatorInsets_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    ScrollViewIndicatorStyle indicatorStyle_ = ScrollViewIndicatorStyle::Default;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    bool dragging_ = false;
    bool tracking_ = false;
    bool decelerating_ = false;
    bool touchBecameDrag_ = false;
    gfx::Point touchStart_;
    gfx::Point offsetAtTouchStart_;
    gfx::Point dragStartOffset_;
    std::weak_ptr<ScrollView> dragPassedTo_;
    unsigned long scrollAnimationToken_ = 0;
};

} // namespace ui
