/*
 * Exercises a tree of views: order and ownership, geometry, resizing, layout, hit testing and
 * gestures. Most tests build a small tree with known frames, change one thing and compare the
 * result with numbers that can be worked out by hand. Tags identify the views where order or a hit
 * matters. The gesture tests put the tree in a shown window and send touches through a driver,
 * then check what the recognizer reported and what the touched view or button still received.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TouchGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Point;
using gfx::Rect;
using ui::AutoresizingMask;
using ui::View;

namespace view_test {

// The tag is what the order and hit tests compare; tests that do not look at it leave it at 0.
std::shared_ptr<View> makeView(Rect frame, int tag = 0) {
    auto view = fnd::make<View>(frame);
    view->setTag(tag);
    return view;
}

// Lists the direct subviews from back to front, so the last tag belongs to the view drawn on top.
std::vector<int> tagsOf(const View& view) {
    std::vector<int> tags;
    for (const auto& subview : view.subviews()) {
        tags.push_back(subview->tag());
    }
    return tags;
}

class ViewTest : public velmora::test::UiTest {};

// Each step starts from the order the one before it left, so a change to one of them shifts the
// expected lists that follow.
TEST_F(ViewTest, SubviewOrderOperations) {
    auto parent = makeView({0, 0, 100, 100});
    auto a = makeView({}, 1), b = makeView({}, 2), c = makeView({}, 3), d = makeView({}, 4);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    EXPECT_EQ(tagsOf(*parent), (std::vector{1, 2, 3}));

    // The view takes index 1 and those from there on move up by one.
    parent->insertSubview(d, 1);
    EXPECT_EQ(tagsOf(*parent), (std::vector{1, 4, 2, 3}));
    // The first argument is the view to place, the second the one to measure from. Since a is
    // already a subview it is moved, not added twice: 1, 4, 2, 3 becomes 4, 2, 3, 1.
    parent->insertSubviewAbove(a, c);
    EXPECT_EQ(tagsOf(*parent), (std::vector{4, 2, 3, 1}));
    parent->insertSubviewBelow(a, d);
    EXPECT_EQ(tagsOf(*parent), (std::vector{1, 4, 2, 3}));
    parent->bringSubviewToFront(a);
    EXPECT_EQ(tagsOf(*parent), (std::vector{4, 2, 3, 1}));
    parent->sendSubviewToBack(c);
    EXPECT_EQ(tagsOf(*parent), (std::vector{3, 4, 2, 1}));

    b->removeFromSuperview();
    EXPECT_EQ(tagsOf(*parent), (std::vector{3, 4, 1}));
    EXPECT_EQ(b->superview(), nullptr);

    // Adding to another parent moves the view.
    auto other = makeView({});
    other->addSubview(c);
    EXPECT_EQ(tagsOf(*parent), (std::vector{4, 1}));
    EXPECT_EQ(c->superview(), other);
}

// A view may not become a subview of its own descendant or of itself. Both attempts are ignored
// and leave the existing link as it was.
TEST_F(ViewTest, RefusesCyclesAndForgetsAGoneSuperview) {
    auto parent = makeView({});
    auto child = makeView({});
    parent->addSubview(child);
    child->addSubview(parent);
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_EQ(child->superview(), parent);

    // This was the last owner of the parent, so it is destroyed here while the child lives on.
    parent.reset();
    EXPECT_EQ(child->superview(), nullptr) << "the back reference must not keep or dangle on the parent";
}

// Two views carry the tag 5. The one inside the first branch wins although the other lies closer
// to the root, because a branch is searched to its end before the next one.
TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = makeView({}, 1);
    auto branch = makeView({}, 2);
    auto deep = makeView({}, 5);
    auto later = makeView({}, 5);
    root->addSubview(branch);
    branch->addSubview(deep);
    root->addSubview(later);
    EXPECT_EQ(root->viewWithTag(1), root);
    EXPECT_EQ(root->viewWithTag(5), deep);
    EXPECT_EQ(root->viewWithTag(9), nullptr);
}

// The three describe one geometry, so setting one must move the others: the frame at (10,20) sized
// 100x50 has its centre at (60,45).
TEST_F(ViewTest, FrameBoundsAndCenterStayConsistent) {
    auto view = makeView({10, 20, 100, 50});
    EXPECT_EQ(view->center(), Point(60, 45));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));

    // The new size is laid around the old centre: 60 - 40/2 = 40 and 45 - 30/2 = 30. The bounds'
    // origin of (5,5) has no effect on the frame.
    view->setBounds({5, 5, 40, 30});
    EXPECT_EQ(view->center(), Point(60, 45)) << "a new bounds size keeps the centre";
    EXPECT_EQ(view->frame(), Rect(40, 30, 40, 30));

    view->setCenter({0, 0});
    EXPECT_EQ(view->frame(), Rect(-20, -15, 40, 30));

    // The frame becomes the box around the turned view, so a quarter turn swaps 40x30 to 30x40
    // about the same centre. The rotation goes through sines and cosines, hence the small
    // tolerance.
    view->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    const Rect turned = view->frame();
    EXPECT_NEAR(turned.width(), 30, 1e-9);
    EXPECT_NEAR(turned.height(), 40, 1e-9);
    EXPECT_NEAR(turned.midX(), 0, 1e-9);
}

// One mask and the child's frame expected after the superview has grown.
struct AutoresizeCase {
    const char* name;
    AutoresizingMask mask;
    Rect expected;
};

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
    // A 100x100 superview grows to 200x150; the child starts at (10,20,40,30),
    // leaving margins of 50 on the right and 50 at the bottom.
    using M = AutoresizingMask;
    // A single flexible part takes the whole growth of 100 across or 50 down. Several share it by
    // their present sizes: margins of 10 and 50 give the left one 100 * 10 / 60, about 16.67, so x
    // becomes 26.67. A width of 40 beside a margin of 50 gains 100 * 40 / 90, about 44.44.
    const AutoresizeCase cases[] = {
        {"none", M::None, {10, 20, 40, 30}},
        {"flexible width", M::FlexibleWidth, {10, 20, 140, 30}},
        {"flexible height", M::FlexibleHeight, {10, 20, 40, 80}},
        {"flexible left margin", M::FlexibleLeftMargin, {110, 20, 40, 30}},
        {"flexible top margin", M::FlexibleTopMargin, {10, 70, 40, 30}},
        {"flexible bottom margin", M::FlexibleBottomMargin, {10, 20, 40, 30}},
        {"left and right margins share by size",
         M::FlexibleLeftMargin | M::FlexibleRightMargin,
         {10 + 100.0 * 10 / 60, 20, 40, 30}},
        {"width and height", M::FlexibleWidth | M::FlexibleHeight, {10, 20, 140, 80}},
        {"width and right margin share",
         M::FlexibleWidth | M::FlexibleRightMargin,
         {10, 20, 40 + 100.0 * 40 / 90, 30}},
    };
    for (const auto& c : cases) {
        // A fresh pair for each case, since the resize changes the child's frame for good.
        auto parent = makeView({0, 0, 100, 100});
        auto child = makeView({10, 20, 40, 30});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // Setting the frame resizes the child straight away; no layout pass is needed before
        // reading it.
        parent->setFrame({0, 0, 200, 150});
        const Rect f = child->frame();
        EXPECT_NEAR(f.minX(), c.expected.minX(), 1e-9) << c.name;
        EXPECT_NEAR(f.minY(), c.expected.minY(), 1e-9) << c.name;
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << c.name;
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << c.name;
    }
}

TEST_F(ViewTest, AutoresizingCanBeTurnedOffAndNeverGoesNegative) {
    auto parent = makeView({0, 0, 100, 100});
    auto child = makeView({0, 0, 50, 50});
    child->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    parent->addSubview(child);
    // The superview loses 90 points but the child has just 50 to give, so its width stops at 0
    // instead of reaching -40.
    parent->setFrame({0, 0, 10, 100});
    EXPECT_EQ(child->frame().width(), 0);
    // With resizing off, even growth to 300 leaves the child as it is.
    parent->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 300, 100});
    EXPECT_EQ(child->frame().width(), 0);
}

// Counts layout passes and does nothing else in them.
class CountingLayoutView : public View {
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

// A pass reaches a view only when it is due: at first, after a change of size or after an explicit
// request.
TEST_F(ViewTest, LayoutRunsOnceWhenNeededAndAfterASizeChange) {
    auto parent = makeView({0, 0, 100, 100});
    auto child = fnd::make<CountingLayoutView>(Rect(0, 0, 10, 10));
    parent->addSubview(child);
    // A new view starts out needing layout, and asking the parent carries down to the child.
    parent->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 1);
    parent->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 1);

    child->setFrame({5, 5, 10, 10});
    parent->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 1) << "a move alone does not need a new layout";

    // Just the width differs from the frame before, and that is enough to make a layout due.
    child->setFrame({5, 5, 20, 10});
    parent->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 2);

    // Two requests before a pass are answered by a single layout.
    child->setNeedsLayout();
    child->setNeedsLayout();
    parent->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 3);
}

// Each conversion goes up through the superviews and down again, adding a view's frame origin and
// taking off its bounds origin on the way.
TEST_F(ViewTest, ConvertsBetweenViewsThroughBoundsOffsetsAndTransforms) {
    auto root = makeView({0, 0, 320, 480});
    auto scrolled = makeView({10, 50, 300, 200});
    // Moving the bounds' origin to y = 100 shifts the content up by 100, as scrolling does. So
    // inner's (20,120) lies at 10 + 20 = 30 and 50 + 120 - 100 = 70 in the root.
    scrolled->setBounds({0, 100, 300, 200});
    auto inner = makeView({20, 120, 50, 40});
    root->addSubview(scrolled);
    scrolled->addSubview(inner);

    EXPECT_EQ(inner->convertRectToView(inner->bounds(), root.get()), Rect(30, 70, 50, 40));
    // A null target means the coordinates of the whole tree, which here match the root's because
    // its frame starts at (0,0).
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), Point(30, 70));
    EXPECT_EQ(root->convertPointToView({30, 70}, inner.get()), Point(0, 0));
    EXPECT_EQ(inner->convertRectFromView(Rect(30, 70, 50, 40), root.get()), inner->bounds());

    auto sibling = makeView({200, 300, 10, 10});
    root->addSubview(sibling);
    // Goes through the common ancestor: (5,5) is (35,75) in the root, and less the sibling's
    // origin of (200,300) that is (-165,-225).
    EXPECT_EQ(inner->convertPointToView({5, 5}, sibling.get()), Point(-165, -225));

    // A half turn about the centre maps a corner to the opposite one.
    inner->setTransform(gfx::AffineTransform::rotation(std::numbers::pi));
    const Point corner = inner->convertPointToView({0, 0}, root.get());
    EXPECT_NEAR(corner.x, 80, 1e-9);
    EXPECT_NEAR(corner.y, 110, 1e-9);
}

// Two views cover the same area, so whichever the test disqualifies shows in the tag of the one
// hit instead. The alpha cases of 0.005 and 0.02 lie on either side of the limit below which a
// view is passed over.
TEST_F(ViewTest, HitTestingPassesOverHiddenTransparentAndInertViews) {
    auto root = makeView({0, 0, 200, 200}, 1);
    auto bottom = makeView({0, 0, 100, 100}, 2);
    auto top = makeView({0, 0, 100, 100}, 3);
    root->addSubview(bottom);
    root->addSubview(top);

    struct Case {
        const char* name;
        std::function<void()> change;
        int expectedTag;
    };
    const Case cases[] = {
        {"the frontmost view", [] {}, 3},
        {"hidden", [&] { top->setHidden(true); }, 2},
        {"nearly transparent", [&] { top->setAlpha(0.005); }, 2},
        {"faint but visible", [&] { top->setAlpha(0.02); }, 3},
        {"not interactive", [&] { top->setUserInteractionEnabled(false); }, 2},
        {"both inert: the superview",
         [&] {
             // With neither subview able to take the hit, it falls to the superview itself,
             // because the point is inside its bounds.
             top->setHidden(true);
             bottom->setUserInteractionEnabled(false);
         },
         1},
    };
    for (const auto& c : cases) {
        // Undoes what the previous case changed, so the order of the cases does not matter.
        top->setHidden(false);
        top->setAlpha(1);
        top->setUserInteractionEnabled(true);
        bottom->setUserInteractionEnabled(true);
        c.change();
        auto hit = root->hitTest({50, 50});
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->tag(), c.expectedTag) << c.name;
    }
    EXPECT_EQ(root->hitTest({250, 50}), nullptr) << "outside the bounds";
}

// A view is searched only where it contains the point itself, so a part of a subview that sticks
// out of it cannot be hit.
TEST_F(ViewTest, SubviewsOutsideTheirSuperviewsBoundsAreNotHit) {
    auto root = makeView({0, 0, 200, 200}, 1);
    auto small = makeView({0, 0, 50, 50}, 2);
    auto overhang = makeView({40, 40, 100, 100}, 3);
    root->addSubview(small);
    small->addSubview(overhang);
    EXPECT_EQ(root->hitTest({45, 45})->tag(), 3);
    // The point lies inside the overhanging view, which reaches from 40 to 140, but outside its
    // superview, which ends at 50. The root is hit instead.
    EXPECT_EQ(root->hitTest({100, 100})->tag(), 1);
}

class InflatedHitView : public View {
public:
    using View::View;
    // A negative inset grows the rectangle by 20 on each side. For a 10x10 view that accepts local
    // points from -20 to 30.
    bool pointInside(Point point) const override { return bounds().insetBy(-20, -20).contains(point); }
};

TEST_F(ViewTest, SubclassesMayWidenTheirHitArea) {
    auto root = makeView({0, 0, 200, 200}, 1);
    auto target = fnd::make<InflatedHitView>(Rect(50, 50, 10, 10));
    target->setTag(2);
    root->addSubview(target);
    // In the target's coordinates this is (-5,-5): outside its frame but inside the widened area.
    EXPECT_EQ(root->hitTest({45, 45})->tag(), 2);
}

// A view learns of its window through its ancestors, so moving the container in and out of the
// window must notify the view nested inside it.
TEST_F(ViewTest, WindowLinkFollowsTheHierarchy) {
    struct Watcher : View {
        using View::View;

        int moves = 0;
        void didMoveToWindow() override { ++moves; }
    };
    auto window = fnd::make<ui::Window>(Rect(0, 0, 320, 480));
    auto container = makeView({});
    auto watcher = fnd::make<Watcher>();
    // Joining a container that has no window is no change of window, which is why the count is 1
    // and not 2 after the next step.
    container->addSubview(watcher);
    EXPECT_EQ(watcher->window(), nullptr);
    window->addSubview(container);
    EXPECT_EQ(watcher->window(), window);
    EXPECT_EQ(watcher->moves, 1);
    container->removeFromSuperview();
    EXPECT_EQ(watcher->window(), nullptr);
    EXPECT_EQ(watcher->moves, 2);
}

TEST_F(ViewTest, TapRecognizerRecognizesTapsButNotDrags) {
    auto window = showWindow();
    auto area = makeView({0, 100, 320, 200});
    window->addSubview(area);
    int taps = 0;
    // The action runs when the tap is complete, so the recognizer's state must be Ended at that
    // moment.
    area->addGestureRecognizer(fnd::make<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& r) {
        EXPECT_EQ(r.state(), ui::GestureState::Ended);
        ++taps;
    }));
    ui::Driver driver(window);
    driver.tapPoint({100, 150});
    EXPECT_EQ(taps, 1);
    // The drag stays within the area, which spans y from 100 to 300. It is the movement that rules
    // out the tap, not leaving the view.
    driver.drag({100, 150}, {100, 250});
    EXPECT_EQ(taps, 1);
}

// The button lies inside the area that has the recognizer, so both could claim the touch. The
// control gets it, and one tap does not count twice.
TEST_F(ViewTest, TapRecognizerLeavesControlsTheirTaps) {
    auto window = showWindow();
    auto area = makeView({0, 100, 320, 200});
    auto button = fnd::make<ui::Button>(ui::ButtonType::Custom, Rect(10, 10, 100, 40));
    area->addSubview(button);
    window->addSubview(area);
    int taps = 0, presses = 0;
    area->addGestureRecognizer(fnd::make<ui::TapGestureRecognizer>([&](auto&) { ++taps; }));
    button->addTarget([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    ui::Driver driver(window);
    EXPECT_TRUE(driver.tap(button));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
}

// A view's touch is handed over once the pan sets in: the view has seen it begin, and then gets a
// cancel in place of an end.
TEST_F(ViewTest, PanRecognizerReportsStatesAndTranslationAndCancelsTheViewsTouch) {
    struct TouchWatcher : View {
        using View::View;
        velmora::test::EventLog events;
        void touchesBegan(const ui::Touch&) override { events.push_back("began"); }
        void touchesEnded(const ui::Touch&) override { events.push_back("ended"); }
        void touchesCancelled(const ui::Touch&) override { events.push_back("cancelled"); }
    };
    auto window = showWindow();
    auto area = fnd::make<TouchWatcher>(Rect(0, 100, 320, 300));
    window->addSubview(area);
    std::vector<ui::GestureState> states;
    Point translation;
    auto pan = fnd::make<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& r) {
        states.push_back(r.state());
        // Overwritten at each report, so the check sees the last value. The cast fits because this
        // action belongs to the pan recognizer alone.
        translation = static_cast<ui::PanGestureRecognizer&>(r).translationInView(area.get());
    });
    area->addGestureRecognizer(pan);
    // Four moves give Began and three times Changed, and lifting the finger gives Ended. The
    // translation counts from where the finger came down, so it is the full 100 points.
    ui::Driver(window).drag({50, 150}, {50, 250}, 4);
    EXPECT_EQ(states,
              (std::vector{ui::GestureState::Began, ui::GestureState::Changed, ui::GestureState::Changed,
                           ui::GestureState::Changed, ui::GestureState::Ended}));
    EXPECT_EQ(translation, Point(0, 100));
    EXPECT_EQ(area->events, (velmora::test::EventLog{"began", "cancelled"}));
    EXPECT_EQ(pan->state(), ui::GestureState::Possible) << "ready for the next gesture";
}

// The filter is asked with the recognizer and the view that was hit; false keeps the recognizer
// out of that touch.
TEST_F(ViewTest, ATouchFilterKeepsARecognizerOffTheViewsItRefuses) {
    auto window = showWindow();
    auto area = makeView({0, 100, 320, 300});
    auto button = fnd::make<ui::Button>(ui::ButtonType::Custom, Rect(10, 10, 100, 80));
    area->addSubview(button);
    window->addSubview(area);
    int presses = 0;
    button->addTarget([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    int pans = 0;
    auto pan = fnd::make<ui::PanGestureRecognizer>([&](ui::GestureRecognizer&) { ++pans; });
    // The pointer is captured by reference. A copy held in the filter would make the recognizer
    // own itself and keep it alive.
    pan->setTouchFilter([&](const ui::GestureRecognizer& asking, const View& hit) {
        EXPECT_EQ(&asking, pan.get());
        return &hit != button.get();
    });
    area->addGestureRecognizer(pan);
    ui::Driver driver(window);
    // The button covers (10,110) to (110,190) in the window, so the whole drag stays on it and the
    // lift counts as a press.
    driver.drag({30, 130}, {60, 150}, 3);
    EXPECT_EQ(pans, 0) << "a drag that starts on the button is the button's";
    EXPECT_EQ(presses, 1);
    // Starts beside the button but still in the area, so the filter lets the recognizer have it.
    driver.drag({200, 300}, {200, 350}, 3);
    EXPECT_GT(pans, 0);
}

// Unlike the pan recognizer, this one reports without taking the touch away, so the button under
// the finger still gets its press.
TEST_F(ViewTest, RawTouchRecognizerFollowsTheFingerAndLeavesTheViewItsTouches) {
    auto window = showWindow();
    auto button = fnd::make<ui::Button>(ui::ButtonType::Custom, Rect(0, 100, 320, 200));
    window->addSubview(button);
    int presses = 0;
    button->addTarget([&](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    std::vector<ui::GestureState> states;
    window->addGestureRecognizer(fnd::make<ui::TouchGestureRecognizer>(
        [&](ui::GestureRecognizer& r) { states.push_back(r.state()); }));
    // Began comes with the touch itself and not with the first move: two moves give two Changed
    // between it and Ended.
    ui::Driver(window).drag({100, 150}, {110, 160}, 2);
    EXPECT_EQ(states, (std::vector{ui::GestureState::Began, ui::GestureState::Changed,
                                   ui::GestureState::Changed, ui::GestureState::Ended}));
    EXPECT_EQ(presses, 1);
}

} // namespace view_test
