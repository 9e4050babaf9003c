#include "platform/ui/TapReach.h"

#include <algorithm>

#include "platform/ui/BarView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// How far, in points, a scroll view must be able to move before it counts
// as moving, and how far a view may stray from the area it covers.
constexpr double kReachTolerance = 1;

void collectRoomTakers(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& found) {
    if (view->isHidden()) {
        return;
    }
    if (TapReach::takesRoomFromContent(*view)) {
        found.push_back(view);
        return;
    }
    for (const auto& subview : view->subviews()) {
        collectRoomTakers(subview, found);
    }
}

bool landsIn(const std::shared_ptr<View>& hit, const View& view) {
    return hit && hit->isDescendantOfView(&view);
}

// The subview of `ancestor` that holds `view` (or is it).
std::shared_ptr<View> branchUnder(const View& ancestor, std::shared_ptr<View> view) {
    while (view && view->superview().get() != &ancestor) {
        view = view->superview();
    }
    return view;
}

std::shared_ptr<View> nearestCommonAncestor(const View& first, const View& second) {
    for (auto ancestor = first.superview(); ancestor; ancestor = ancestor->superview()) {
        if (second.isDescendantOfView(ancestor.get())) {
            return ancestor;
        }
    }
    return nullptr;
}

// Whether `front` is drawn after `back`, over it; neither holds the other.
bool drawnOver(const std::shared_ptr<View>& front, const std::shared_ptr<View>& back) {
    const auto ancestor = nearestCommonAncestor(*front, *back);
    if (!ancestor || ancestor == front) {
        return false;
    }
    const auto& order = ancestor->subviews();
    const auto frontAt = std::find(order.begin(), order.end(), branchUnder(*ancestor, front));
    const auto backAt = std::find(order.begin(), order.end(), branchUnder(*ancestor, back));
    return frontAt > backAt;
}

// Whether `cover` (in front of `control`), or a view around it that takes
// touches as it does, lies over all of the control's screen that the window
// shows: the part of their nearest common ancestor that holds the control.
bool spansScreenOf(const std::shared_ptr<View>& cover, const std::shared_ptr<View>& control, const gfx::Rect& window) {
    const auto ancestor = nearestCommonAncestor(*cover, *control);
    const auto screen = branchUnder(*ancestor, control);
    const gfx::Rect screenArea = screen->convertRectToView(screen->bounds(), nullptr).intersection(window);
    for (auto each = cover; each && each != ancestor; each = each->superview()) {
        const gfx::Rect area = each->convertRectToView(each->bounds(), nullptr);
        if (area.insetBy(-kReachTolerance, -kReachTolerance).contains(screenArea)) {
            return true;
        }
    }
    return false;
}

// The nearest scroll view around `view` that a finger moves along the axis.
const ScrollView* movableAround(const View& view, bool horizontal) {
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        const auto* scroll = dynamic_cast<const ScrollView*>(ancestor.get());
        if (!scroll || !scroll->isScrollEnabled()) {
            continue;
        }
        const gfx::Point low = scroll->minimumContentOffset();
        const gfx::Point high = scroll->maximumContentOffset();
        if (horizontal ? high.x > low.x + kReachTolerance : high.y > low.y + kReachTolerance) {
            return scroll;
        }
    }
    return nullptr;
}

// How far the scroll view's offset may move along the axis to try: none, to
// either end, and so far that `centre` (window coordinates) stands in the
// middle of what the scroll view shows.
std::vector<double> travelsToTry(const ScrollView* scroll, bool horizontal, gfx::Point centre,
                                 const gfx::Rect& window) {
    if (!scroll) {
        return {0};
    }
    const auto along = [horizontal](gfx::Point point) { return horizontal ? point.x : point.y; };
    const double offset = along(scroll->contentOffset());
    const double low = along(scroll->minimumContentOffset());
    const double high = along(scroll->maximumContentOffset());
    const gfx::Rect viewport = scroll->convertRectToView(scroll->bounds(), nullptr).intersection(window);
    const double middle = horizontal ? viewport.midX() : viewport.midY();
    const double centring = std::clamp(offset + along(centre) - middle, low, high);
    return {0, low - offset, high - offset, centring - offset};
}

// What `scroll` shows, in window coordinates, once `outer` (which may hold
// it) has moved its content by `outerTravel`.
gfx::Rect viewportAfter(const ScrollView& scroll, const ScrollView* outer, gfx::Point outerTravel) {
    gfx::Rect area = scroll.convertRectToView(scroll.bounds(), nullptr);
    if (outer && outer != &scroll && scroll.isDescendantOfView(outer)) {
        area.origin.x -= outerTravel.x;
        area.origin.y -= outerTravel.y;
    }
    return area;
}

} // namespace

bool TapReach::takesRoomFromContent(const View& view) {
    return dynamic_cast<const BarView*>(&view) != nullptr || view.reservesArea();
}

TapReach::TapReach(Window& window) : window_(window) {
    for (const auto& subview : window.subviews()) {
        collectRoomTakers(subview, bars_);
    }
}

TapReach::Result TapReach::of(const std::shared_ptr<View>& control) const {
    Result result;
    result.centre = control->convertPointToView(control->bounds().center(), nullptr);
    result.taker = window_.hitTest(result.centre);
    if (landsIn(result.taker, *control)) {
        return result;
    }
    // A control whose centre lies past the window's edge (on a screen a menu
    // slid aside) may show its other part under a view over the whole screen
    // (the menu's tap catcher).
    const gfx::Rect window = window_.bounds();
    const gfx::Rect shown = control->convertRectToView(control->bounds(), nullptr).intersection(window);
    if (!window.contains(result.centre) && !shown.isEmpty() &&
        lookPast(shown.center(), control).verdict == Verdict::HiddenByDesign) {
        result.verdict = Verdict::HiddenByDesign;
        return result;
    }
    const Result look = lookPast(result.centre, control);
    result.verdict = look.verdict;
    if (look.taker) {
        result.taker = look.taker;
    }
    if (result.verdict != Verdict::HiddenByDesign && reachedByScrolling(control, result.centre)) {
        result.verdict = Verdict::Reached;
    }
    return result;
}

// Beneath bars and views in front that cover part of its screen (a legend,
// a form sheet) may lie a view over the whole screen that hides them all
// (the dimming under the sheet): looking past each in turn tells.
TapReach::Result TapReach::lookPast(gfx::Point point, const std::shared_ptr<View>& control) const {
    std::vector<View*> passed;
    for (const auto& bar : bars_) {
        if (!control->isDescendantOfView(bar.get())) {
            passed.push_back(bar.get());
        }
    }
    Result look;
    look.centre = point;
    for (;;) {
        const auto hit = hitPassingOver(point, passed);
        if (landsIn(hit, *control)) {
            look.verdict = look.taker ? Verdict::Covered : Verdict::UnderBar;
            return look;
        }
        if (!hit || !drawnOver(hit, control)) {
            look.verdict = look.taker ? Verdict::Covered : Verdict::Outside;
            return look;
        }
        if (spansScreenOf(hit, control, window_.bounds())) {
            look.verdict = Verdict::HiddenByDesign;
            return look;
        }
        if (!look.taker) {
            look.taker = hit;
        }
        passed.push_back(branchUnder(*nearestCommonAncestor(*hit, *control), hit).get());
    }
}

bool TapReach::fitsByScrolling(const View& control) const {
    const gfx::Rect window = window_.bounds();
    const gfx::Rect area = control.convertRectToView(control.bounds(), nullptr);
    for (const bool horizontal : {true, false}) {
        const ScrollView* scroll = movableAround(control, horizontal);
        if (!scroll) {
            continue;
        }
        const auto along = [horizontal](gfx::Point point) { return horizontal ? point.x : point.y; };
        const gfx::Rect viewport = scroll->convertRectToView(scroll->bounds(), nullptr).intersection(window);
        const double offset = along(scroll->contentOffset());
        const double shownLow = horizontal ? viewport.minX() : viewport.minY();
        const double shownHigh = horizontal ? viewport.maxX() : viewport.maxY();
        const double low = horizontal ? area.minX() : area.minY();
        const double high = horizontal ? area.maxX() : area.maxY();
        // The travels that bring both ends in, and those the content allows.
        const double least = std::max(high - shownHigh, along(scroll->minimumContentOffset()) - offset);
        const double most = std::min(low - shownLow, along(scroll->maximumContentOffset()) - offset);
        if (least > most + kReachTolerance) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<View> TapReach::hitPassingOver(gfx::Point point, const std::vector<View*>& passed) const {
    std::vector<std::pair<View*, bool>> saved;
    for (View* view : passed) {
        saved.emplace_back(view, view->isUserInteractionEnabled());
        view->setUserInteractionEnabled(false);
    }
    auto hit = window_.hitTest(point);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        it->first->setUserInteractionEnabled(it->second);
    }
    return hit;
}

// The content moves as a whole, so within the control's own row (the part
// of the inner scroll view that holds it) what takes the tap stays; only
// what stands still around the scroll views changes: bars, the banner, the
// window's edges.
bool TapReach::reachedByScrolling(const std::shared_ptr<View>& control, gfx::Point centre) const {
    const ScrollView* acrossScroll = movableAround(*control, true);
    const ScrollView* downScroll = movableAround(*control, false);
    if (!acrossScroll && !downScroll) {
        return false;
    }
    const ScrollView* outer = acrossScroll;
    const ScrollView* inner = downScroll;
    if (!outer || (inner && inner != outer && outer->isDescendantOfView(inner))) {
        std::swap(outer, inner);
    }
    const View& innermost = inner ? *inner : *outer;
    const auto row = branchUnder(innermost, control);
    if (!row || !landsIn(row->hitTest(row->convertPointFromView(centre, nullptr)), *control)) {
        return false;
    }
    const gfx::Rect window = window_.bounds();
    for (const double across : travelsToTry(acrossScroll, true, centre, window)) {
        for (const double down : travelsToTry(downScroll, false, centre, window)) {
            const gfx::Point moved{centre.x - across, centre.y - down};
            if ((across == 0 && down == 0) || !window.contains(moved)) {
                continue;
            }
            const auto shows = [&](const ScrollView* scroll) {
                const ScrollView* other = scroll == acrossScroll ? downScroll : acrossScroll;
                const gfx::Point otherTravel = other == acrossScroll ? gfx::Point{across, 0} : gfx::Point{0, down};
                return !scroll || viewportAfter(*scroll, other, otherTravel).contains(moved);
            };
            if (shows(acrossScroll) && shows(downScroll) && landsIn(window_.hitTest(moved), *outer)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace ui
