/*
 * Keeps a tree of views and works out their geometry, layout, touch targets, text focus and
 * coordinate conversions. A view's place is stored as an untransformed origin plus bounds; frame,
 * centre and the mapping to the superview are computed from these and the transform. Changes of
 * size go through resizeSubviews(), which adjusts the children and sets marks that
 * layoutIfNeeded() later follows down the tree. Moves between superviews detach first, then link,
 * and send their notifications once the tree is consistent again. The first responder is a single
 * weak pointer shared by all views.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Describe.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Weak, so that focus does not keep a view alive: once the view is destroyed there is simply no
// first responder.
std::weak_ptr<View> gFirstResponder;

// Springs and struts along one axis: the change of the superview's length is
// shared among the flexible parts (margin before, length, margin after) in
// proportion to their present lengths, or evenly when they have none.
void autoresizeAxis(double& origin, double& length, double oldSuper, double newSuper, bool flexibleBefore,
                    bool flexibleLength, bool flexibleAfter) {
    // With origin 20, length 60 and a superview growing from 100 to 140, a flexible length and
    // margin after weigh 60 and 20: the length takes 40 * 60 / 80 = 30 and becomes 90, the margin
    // becomes 30.
    const double delta = newSuper - oldSuper;
    if (delta == 0 || !(flexibleBefore || flexibleLength || flexibleAfter)) {
        return;
    }
    // Negative parts, as when the view reaches past its superview, weigh nothing, so no share runs
    // against the change.
    const double before = flexibleBefore ? std::max(origin, 0.0) : 0;
    const double size = flexibleLength ? std::max(length, 0.0) : 0;
    const double after = flexibleAfter ? std::max(oldSuper - origin - length, 0.0) : 0;
    const double total = before + size + after;
    const int parts = int(flexibleBefore) + int(flexibleLength) + int(flexibleAfter);
    auto share = [&](bool flexible, double part) {
        if (!flexible) {
            return 0.0;
        }
        // The early return above guarantees at least one flexible part, so this never divides by
        // zero.
        return total > 0 ? delta * part / total : delta / parts;
    };
    // The margin after is not stored; it takes up its share by what origin and length leave over.
    origin += share(flexibleBefore, before);
    length = std::max(0.0, length + share(flexibleLength, size));
}

gfx::AffineTransform inverseOrIdentity(const gfx::AffineTransform& transform) {
    // A transform that flattens everything, such as a scale of zero, has no inverse; the point
    // then passes through unchanged.
    return transform.inverted().value_or(gfx::AffineTransform::identity());
}

} // namespace

View::View(fnd::Passkey, const gfx::Rect& frame) {
    const gfx::Rect standard = frame.isNull() ? gfx::Rect() : frame.standardized();
    frameOrigin_ = standard.origin;
    bounds_ = gfx::Rect({0, 0}, standard.size);
}

View::~View() {
    // Others may still hold a subview or recognizer, and their back pointers do not own this view,
    // so they must be cleared here or they would dangle.
    for (const auto& subview : subviews_) {
        subview->superview_ = nullptr;
    }
    for (const auto& recognizer : recognizers_) {
        recognizer->attachToView(nullptr);
    }
}

std::string View::className() const {
    return "View";
}

// ---- geometry ---------------------------------------------------------------

gfx::Rect View::frame() const {
    if (transform_.isIdentity()) {
        return {frameOrigin_, bounds_.size};
    }
    const gfx::Point c = center();
    // The transform acts about the centre, so the bounds are laid around zero, transformed and
    // moved back. A 100 by 50 view centred at (50, 25) and turned by a quarter gets the frame (25,
    // -25, 50, 100).
    const gfx::Rect centred(-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width,
                            bounds_.size.height);
    return transform_.apply(centred).offsetBy(c.x, c.y);
}

void View::setFrame(const gfx::Rect& frame) {
    const gfx::Rect standard = frame.isNull() ? gfx::Rect() : frame.standardized();
    const gfx::Size oldSize = bounds_.size;
    // The shortcut holds only without a transform; otherwise frameOrigin_ is not the origin that
    // frame() reports.
    if (transform_.isIdentity() && standard.origin == frameOrigin_ && standard.size == oldSize) {
        return;
    }
    // The animator is told before any field changes, while the view still has its old values. The
    // other setters keep the same order.
    noteAnimatableChange();
    if (transform_.isIdentity()) {
        frameOrigin_ = standard.origin;
    } else {
        // The given size goes to the bounds untransformed, so under a transform frame() may read
        // back differently: 100 by 50 set under a quarter turn reads as 50 by 100.
        const gfx::Point c = standard.center();
        frameOrigin_ = {c.x - standard.size.width / 2, c.y - standard.size.height / 2};
    }
    bounds_.size = standard.size;
    if (oldSize != bounds_.size) {
        resizeSubviews(oldSize);
    }
}

void View::setBounds(const gfx::Rect& bounds) {
    const gfx::Rect standard = bounds.isNull() ? gfx::Rect() : bounds.standardized();
    if (standard == bounds_) {
        return;
    }
    noteAnimatableChange();
    // The centre depends on the bounds' size, so it is read before they change; the view then
    // grows or shrinks about it. A frame of (10, 10, 100, 50) given bounds of 80 by 30 keeps the
    // centre (60, 35) and moves to the origin (20, 20).
    const gfx::Point c = center();
    const gfx::Size oldSize = bounds_.size;
    bounds_ = standard;
    frameOrigin_ = {c.x - standard.size.width / 2, c.y - standard.size.height / 2};
    // A new bounds origin alone, as in scrolling, resizes no subviews.
    if (oldSize != bounds_.size) {
        resizeSubviews(oldSize);
    }
}

gfx::Point View::center() const {
    return {frameOrigin_.x + bounds_.size.width / 2, frameOrigin_.y + bounds_.size.height / 2};
}

void View::setCenter(gfx::Point center) {
    noteAnimatableChange();
    frameOrigin_ = {center.x - bounds_.size.width / 2, center.y - bounds_.size.height / 2};
}

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    Window::noteDisplayNeeded();
}

void View::setTransform(const gfx::AffineTransform& transform) {
    if (transform == transform_) {
        return;
    }
    noteAnimatableChange();
    transform_ = transform;
    setNeedsDisplay();
}

void View::resizeSubviews(gfx::Size oldSize) {
    if (autoresizesSubviews_) {
        // A copy, because setFrame() is virtual and an override may change the list during the
        // loop. By now bounds_ holds the new size, and only the old one needs passing along.
        const auto subviews = subviews_;
        for (const auto& subview : subviews) {
            subview->autoresize(oldSize, bounds_.size);
        }
    }
    // The hook runs after the subviews have been resized, so an override sees them at their new
    // frames.
    boundsSizeDidChange(oldSize);
    setNeedsLayout();
    setNeedsDisplay();
}

void View::boundsSizeDidChange(gfx::Size) {}

void View::autoresize(gfx::Size oldSuperSize, gfx::Size newSuperSize) {
    if (autoresizingMask_ == AutoresizingMask::None) {
        return;
    }
    // Both axes are worked out on a copy and set in one call, so a change of size reaches the next
    // level down once, through that view's own resizeSubviews().
    gfx::Rect f = frame();
    using M = AutoresizingMask;
    const M m = autoresizingMask_;
    autoresizeAxis(f.origin.x, f.size.width, oldSuperSize.width, newSuperSize.width,
                   hasFlag(m, M::FlexibleLeftMargin), hasFlag(m, M::FlexibleWidth),
                   hasFlag(m, M::FlexibleRightMargin));
    autoresizeAxis(f.origin.y, f.size.height, oldSuperSize.height, newSuperSize.height,
                   hasFlag(m, M::FlexibleTopMargin), hasFlag(m, M::FlexibleHeight),
                   hasFlag(m, M::FlexibleBottomMargin));
    setFrame(f);
}

// ---- appearance ---------------------------------------------------------------

void View::setAlpha(double alpha) {
    // Clamping comes before the comparison, so setting 2 on a fully opaque view counts as no
    // change.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) {
        return;
    }
    noteAnimatableChange();
    alpha_ = alpha;
}

void View::setHidden(bool hidden) {
    if (hidden == hidden_) {
        return;
    }
    hidden_ = hidden;
    // Focus must not stay in a hidden subtree, so the responder is asked to resign. It may refuse;
    // the view is hidden all the same.
    if (hidden && firstResponder() && firstResponder()->isDescendantOfView(this)) {
        firstResponder()->resignFirstResponder();
    }
    setNeedsDisplay();
}

void View::setBackgroundColor(const gfx::Color& color) {
    noteAnimatableChange();
    backgroundColor_ = color;
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::noteAnimatableChange() {
    Animator::shared().noteChange(*this);
}

// ---- identity -----------------------------------------------------------------

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Tags start at 0, so a search for 0 ends at the first view without a tag, often this one.
    if (tag_ == tag) {
        return weak_from_this().lock();
    }
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// ---- hierarchy ----------------------------------------------------------------

std::shared_ptr<View> View::superview() const {
    // Going through the weak pointer gives null for a superview that is being destroyed or is not
    // held by a shared_ptr.
    return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

const View* View::root() const {
    const View* view = this;
    while (view->superview_) {
        view = view->superview_;
    }
    return view;
}

Window* View::rootWindow() const {
    // Null when the chain ends in a plain view. The raw pointer serves for comparing windows and
    // needs no shared owner.
    return dynamic_cast<Window*>(const_cast<View*>(root()));
}

std::shared_ptr<Window> View::window() const {
    Window* window = rootWindow();
    return window ? std::static_pointer_cast<Window>(window->weak_from_this().lock()) : nullptr;
}

bool View::isDescendantOfView(const View* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant; attachSubview()
    // and endEditing() rely on this.
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    attachSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    attachSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    // Without a usable sibling the view goes to the front; insertSubviewBelow() puts it at the
    // back instead.
    if (!sibling || sibling->superview_ != this) {
        addSubview(view);
        return;
    }
    if (view == sibling) {
        return;
    }
    auto at = std::find(subviews_.begin(), subviews_.end(), sibling);
    // The position is counted with the view still in the list; attachSubview() corrects it if the
    // view is already a child here.
    attachSubview(view, static_cast<size_t>(at - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    if (!sibling || sibling->superview_ != this) {
        insertSubview(view, 0);
        return;
    }
    if (view == sibling) {
        return;
    }
    auto at = std::find(subviews_.begin(), subviews_.end(), sibling);
    attachSubview(view, static_cast<size_t>(at - subviews_.begin()));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto at = std::find(subviews_.begin(), subviews_.end(), view);
    if (at == subviews_.end()) {
        return;
    }
    // The last subview is the front one. Rotating keeps the order of the others: bringing A
    // forward in A, B, C gives B, C, A.
    std::rotate(at, at + 1, subviews_.end());
    setNeedsDisplay();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto at = std::find(subviews_.begin(), subviews_.end(), view);
    if (at == subviews_.end()) {
        return;
    }
    // The mirror image: sending C back in A, B, C gives C, A, B.
    std::rotate(subviews_.begin(), at, at + 1);
    setNeedsDisplay();
}

void View::attachSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view) {
        return;
    }
    // A cycle would make every walk up the superviews endless.
    if (isDescendantOfView(view.get())) {
        fnd::Log::warning("a view cannot become a subview of itself or of its own descendant; ignored");
        return;
    }
    // Keeps the view alive while it moves from one superview to another.
    const std::shared_ptr<View> keep = view;
    // Read before detaching, since the window is found through the superview chain.
    Window* oldWindow = view->rootWindow();
    // Reordering within the same superview changes neither superview nor window, so no hooks run.
    if (view->superview_ == this) {
        auto at = std::find(subviews_.begin(), subviews_.end(), view);
        const size_t current = static_cast<size_t>(at - subviews_.begin());
        subviews_.erase(at);
        // The index was counted before the erase, so positions behind the old one slip by one.
        // Moving A to index 2 in A, B, C leaves B, C, and the index becomes 1: B, A, C.
        if (index > current) {
            --index;
        }
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        setNeedsDisplay();
        return;
    }
    // The old superview's hook runs, but the view itself hears didMoveToSuperview() only once,
    // after it has arrived.
    if (view->superview_) {
        view->detachFromSuperview();
    }
    // An index past the end appends.
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    view->superview_ = this;
    // Marks set while the view was detached stopped at the top of its own subtree; without
    // carrying them on, layout from the window would not reach it.
    if (view->needsLayout_ || view->descendantNeedsLayout_) {
        markDescendantNeedsLayout();
    }
    setNeedsDisplay();
    // The hooks come last, so overrides find the tree fully linked.
    view->notifyMovedToWindow(oldWindow, rootWindow());
    view->didMoveToSuperview();
    didAddSubview(*view);
}

void View::removeSubviewIfPresent(const std::shared_ptr<View>& view) {
    if (view && view->superview_ == this) {
        view->removeFromSuperview();
    }
}

void View::removeFromSuperview() {
    if (!superview_) {
        return;
    }
    // The superview's list may hold the last reference; this one keeps the view alive for the
    // notifications below.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    Window* oldWindow = rootWindow();
    detachFromSuperview();
    notifyMovedToWindow(oldWindow, nullptr);
    didMoveToSuperview();
}

void View::detachFromSuperview() {
    View* parent = superview_;
    // The hook sees the view still in place. It runs before the search because an override may
    // change the list and invalidate the iterator.
    parent->willRemoveSubview(*this);
    auto& siblings = parent->subviews_;
    auto at = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::shared_ptr<View>& v) { return v.get() == this; });
    superview_ = nullptr;
    parent->setNeedsDisplay();
    if (at != siblings.end()) {
        // Erasing may release the last owner of this view; the callers hold one.
        siblings.erase(at);
    }
}

void View::notifyMovedToWindow(Window* oldWindow, Window* newWindow) {
    // Moves within one window, or between two trees without any, are not reported.
    if (oldWindow == newWindow) {
        return;
    }
    if (!newWindow) {
        // The subtree is still intact below this view, so the walk up from the responder finds it
        // although the superview is already gone.
        auto responder = firstResponder();
        if (responder && responder->isDescendantOfView(this)) {
            responder->resignFirstResponder();
        }
    }
    // Works on a copy because the hooks may change the list. Subviews are told before their
    // superview.
    const auto subviews = subviews_;
    for (const auto& subview : subviews) {
        subview->notifyMovedToWindow(oldWindow, newWindow);
    }
    didMoveToWindow();
}

void View::didAddSubview(View&) {}
void View::willRemoveSubview(View&) {}
void View::didMoveToSuperview() {}
void View::didMoveToWindow() {}

// ---- layout -------------------------------------------------------------------

void View::setNeedsLayout() {
    needsLayout_ = true;
    if (superview_) {
        superview_->markDescendantNeedsLayout();
    }
}

void View::markDescendantNeedsLayout() {
    // Stops at the first view already marked, since whoever marked it went on upwards from there.
    // Repeated calls thus stay cheap.
    for (View* v = this; v && !v->descendantNeedsLayout_; v = v->superview_) {
        v->descendantNeedsLayout_ = true;
    }
}

void View::layoutIfNeeded() {
    // Layout code may remove this view from its superview, so it is held until the loop ends.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    // Laying out one view may change the frames of others; a few rounds
    // settle any sane layout, and a layout that never settles cannot hang us.
    for (int round = 0; round < 8 && (needsLayout_ || descendantNeedsLayout_); ++round) {
        if (needsLayout_) {
            // Cleared before the call, so that a mark set during layoutSubviews() survives and
            // brings another round. The descendants' flag below is treated likewise.
            needsLayout_ = false;
            layoutSubviews();
        }
        if (descendantNeedsLayout_) {
            descendantNeedsLayout_ = false;
            const auto subviews = subviews_;
            for (const auto& subview : subviews) {
                // Unmarked branches are skipped, so a pass costs only the paths that lead to
                // marked views.
                if (subview->needsLayout_ || subview->descendantNeedsLayout_) {
                    subview->layoutIfNeeded();
                }
            }
        }
    }
}

void View::layoutSubviews() {}

gfx::Size View::sizeThatFits(gfx::Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    // The current size is the room offered. The frame's origin is kept, so the view grows to the
    // right and downwards.
    const gfx::Size size = sizeThatFits(bounds_.size);
    const gfx::Rect f = frame();
    setFrame({f.origin, size});
}

// ---- drawing ------------------------------------------------------------------

void View::draw(gfx::DrawingContext& context) {
    if (backgroundColor_.alpha() > 0) {
        context.setFillColor(backgroundColor_);
        // Filling bounds_ rather than a rectangle at zero keeps the background in view when the
        // bounds origin is scrolled.
        context.fill(gfx::Path::rectWithCornerRadius(bounds_, layer_.cornerRadius()));
    }
    drawRect(context, bounds_);
}

void View::drawRect(gfx::DrawingContext&, const gfx::Rect&) {}

// ---- touches ------------------------------------------------------------------

std::shared_ptr<View> View::hitTest(gfx::Point point) {
    // The point is tested against this view first, so a subview reaching past its superview takes
    // no touches in the part outside.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) {
        return nullptr;
    }
    const auto subviews = subviews_;
    // Runs from the last subview to the first, so that the frontmost one under the point wins.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        const View& subview = **it;
        const auto inverse = subview.transformToSuperview().inverted();
        // A subview whose transform cannot be inverted has no area to hit.
        if (!inverse) {
            continue;
        }
        if (auto hit = (*it)->hitTest(inverse->apply(point))) {
            return hit;
        }
    }
    return weak_from_this().lock();
}

bool View::pointInside(gfx::Point point) const {
    return bounds_.contains(point);
}

void View::touchesBegan(const Touch& touch) {
    // The touch climbs until an override keeps it; at the top of the chain it is dropped.
    if (superview_) {
        superview_->touchesBegan(touch);
    }
}

void View::touchesMoved(const Touch& touch) {
    if (superview_) {
        superview_->touchesMoved(touch);
    }
}

void View::touchesEnded(const Touch& touch) {
    if (superview_) {
        superview_->touchesEnded(touch);
    }
}

void View::touchesCancelled(const Touch& touch) {
    if (superview_) {
        superview_->touchesCancelled(touch);
    }
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer ||
        std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) {
        return;
    }
    // A recognizer belongs to one view at a time. Removal clears its view pointer, so it must come
    // before the new attachment.
    if (View* previous = recognizer->attachedView()) {
        previous->removeGestureRecognizer(recognizer);
    }
    recognizers_.push_back(recognizer);
    recognizer->attachToView(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    // The back pointer is cleared before the erase, while the list still holds the recognizer.
    auto at = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (at == recognizers_.end()) {
        return;
    }
    (*at)->attachToView(nullptr);
    recognizers_.erase(at);
}

// ---- first responder ------------------------------------------------------------

bool View::canBecomeFirstResponder() const {
    return false;
}

bool View::canResignFirstResponder() const {
    return true;
}

bool View::becomeFirstResponder() {
    if (isFirstResponder()) {
        return true;
    }
    // Asked before the present responder resigns, so that a view which cannot take focus does not
    // cost another its own.
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // If the present responder refuses, it keeps the focus and this call fails.
    if (auto current = firstResponder(); current && !current->resignFirstResponder()) {
        return false;
    }
    gFirstResponder = weak_from_this();
    return true;
}

bool View::resignFirstResponder() {
    if (!isFirstResponder()) {
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    gFirstResponder.reset();
    return true;
}

bool View::isFirstResponder() const {
    // An expired pointer locks to null, which never equals this.
    return gFirstResponder.lock().get() == this;
}

std::shared_ptr<View> View::firstResponder() {
    return gFirstResponder.lock();
}

bool View::endEditing(bool force) {
    auto responder = firstResponder();
    // With no focus inside this view there is nothing to end, which counts as success.
    if (!responder || !responder->isDescendantOfView(this)) {
        return true;
    }
    if (responder->resignFirstResponder()) {
        return true;
    }
    if (force) {
        // The responder has just refused, so the pointer is cleared without asking again.
        gFirstResponder.reset();
        return true;
    }
    return false;
}

// ---- coordinates ----------------------------------------------------------------

gfx::AffineTransform View::transformToSuperview() const {
    if (transform_.isIdentity()) {
        // With the frame origin at (10, 20) and the bounds scrolled to (0, 100), the point (5,
        // 130) lands at (15, 50).
        return gfx::AffineTransform::translation(frameOrigin_.x - bounds_.origin.x,
                                                 frameOrigin_.y - bounds_.origin.y);
    }
    const gfx::Point c = center();
    // Applied in order: the bounds' centre goes to zero, the transform acts, and the result moves
    // to the centre in the superview. For a 100 by 50 view centred at (50, 25) and scaled by 2,
    // the corner (0, 0) becomes (-50, -25), then (-100, -50), then (-50, -25).
    return gfx::AffineTransform::translation(-(bounds_.origin.x + bounds_.size.width / 2),
                                             -(bounds_.origin.y + bounds_.size.height / 2))
        .concatenated(transform_)
        .concatenated(gfx::AffineTransform::translation(c.x, c.y));
}

gfx::AffineTransform View::transformToRoot() const {
    gfx::AffineTransform total;
    // The root's own placement is left out, so the result is in the root's bounds coordinates.
    for (const View* v = this; v->superview_; v = v->superview_) {
        total = total.concatenated(v->transformToSuperview());
    }
    return total;
}

gfx::Point View::convertPointToView(gfx::Point point, const View* view) const {
    // Conversions meet in the root's coordinates, so both views must be in the same tree for the
    // answer to mean anything.
    const gfx::Point inRoot = transformToRoot().apply(point);
    return view ? inverseOrIdentity(view->transformToRoot()).apply(inRoot) : inRoot;
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const {
    const gfx::Point inRoot = view ? view->transformToRoot().apply(point) : point;
    return inverseOrIdentity(transformToRoot()).apply(inRoot);
}

gfx::Rect View::convertRectToView(const gfx::Rect& rect, const View* view) const {
    const gfx::Rect inRoot = transformToRoot().apply(rect);
    // Each step gives a bounding box, so with rotations on the way the result can be larger than
    // the tightest box.
    return view ? inverseOrIdentity(view->transformToRoot()).apply(inRoot) : inRoot;
}

gfx::Rect View::convertRectFromView(const gfx::Rect& rect, const View* view) const {
    const gfx::Rect inRoot = view ? view->transformToRoot().apply(rect) : rect;
    return inverseOrIdentity(transformToRoot()).apply(inRoot);
}

// ---- animation --------------------------------------------------------------------

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    Animator::shared().animate(duration, AnimationOptions{}, animations, std::move(completion));
}

void View::animate(double duration, const AnimationOptions& options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    Animator::shared().animate(duration, options, animations, std::move(completion));
}

// ---- description ------------------------------------------------------------------

void View::drawOverSubviews(gfx::DrawingContext&) {}

std::string View::pictureKey() const {
    return {};
}

void View::setKeptPicture(std::unique_ptr<KeptPicture> picture) {
    // Replaces and frees the picture kept before; null just drops it.
    keptPicture_ = std::move(picture);
}

std::string View::description() const {
    std::string text = className() + " " + describeRect(frame());
    // Only a tag other than the default 0 and a label that is set are added, which keeps the line
    // short for plain views.
    if (tag_ != 0) {
        text += " tag=" + std::to_string(tag_);
    }
    if (!accessibilityLabel_.empty()) {
        text += " label=" + describeText(accessibilityLabel_);
    }
    return text;
}

std::string View::displayedText() const {
    return {};
}

} // namespace ui
