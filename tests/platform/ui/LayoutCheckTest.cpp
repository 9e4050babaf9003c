/*
 * Builds small screens on a phone window of 320 by 568 points and checks which faults the layout
 * check reports on them. Free functions make the parts, each case's `build` puts them in the
 * window, and expectFindings clears the window, builds, runs the check through a driver and
 * compares the kinds found, in order. The cases that expect nothing matter as much as the others,
 * as they hold the check's exemptions in place. Three tests work without a table: a finger holding
 * a list, an alert over a map, and the wording of a finding. Later subviews lie in front of
 * earlier ones, so the order of adding is part of each case.
 */
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Rect;
using Kind = ui::LayoutFinding::Kind;

namespace ui {

// A kind by its name in a failed expectation.
void PrintTo(LayoutFinding::Kind kind, std::ostream* out) {
    // Indexed by the kind's integer value, so the names must stand in the order of the enumeration
    // and cover it whole; a kind added there without a name here would read past the end. The
    // function lives in the kind's own namespace because GoogleTest finds PrintTo by
    // argument-dependent lookup.
    static const char* const kNames[] = {
        "CutText",    "Overlap",    "OutsideWindow",      "Covered",
        "OutsideRow", "OutOfReach", "PictureOfOtherSize", "ScrolledPastContent",
        "EmptyStrip"};
    *out << kNames[static_cast<int>(kind)];
}

} // namespace ui

namespace layout_check_test {

// Fixes the font at 14 points, so whether a text fits depends on the frame and the words that a
// case gives. Helpers that need another size set it again on the label returned.
std::shared_ptr<ui::Label> label(const Rect& frame, const std::string& text) {
    auto made = fnd::make<ui::Label>(frame);
    made->setFont(gfx::Font::systemFont(14));
    made->setText(text);
    return made;
}

std::shared_ptr<ui::Button> button(const Rect& frame, const std::string& title) {
    auto made = fnd::make<ui::Button>(ui::ButtonType::Custom);
    made->setTitle(title);
    made->setFrame(frame);
    return made;
}

// A view that draws its own surface (a callout's bubble) over what lies
// behind it, with a clear background.
class HidingBubble : public ui::View {
public:
    using ui::View::View;
    // This answer is the one thing that sets the class apart from a plain clear view, and the
    // cases with a "More" button compare the two.
    bool drawsHidingSurface() const override { return true; }
};

// A view whose content the user pans, as a map: its marker layer holds
// items that stand where what they mark is.
class PannedMap : public ui::View {
public:
    using ui::View::View;
    bool pansContent() const override { return true; }
};

// Returns the layer, not the map, for the caller to add markers to. The layer starts where the map
// does, at y 30 of the window, so a marker at y 100 in it stands at 130 on the screen.
std::shared_ptr<ui::View> markerLayerOnAMap(ui::View& window) {
    auto map = fnd::make<PannedMap>(Rect{0, 30, 320, 400});
    auto layer = fnd::make<ui::View>(Rect{0, 0, 320, 400});
    map->addSubview(layer);
    window.addSubview(map);
    return layer;
}

// The marker's own view is clear and draws nothing, so the speed's letters are what can overlap or
// be cut.
std::shared_ptr<ui::View> marker(const Rect& frame, const std::string& speed) {
    auto made = fnd::make<ui::View>(frame);
    made->addSubview(label({0, 5, 30, 20}, speed));
    return made;
}

std::shared_ptr<ui::ImageView> picture(const Rect& frame) {
    auto made = fnd::make<ui::ImageView>(frame);
    // The image is made in the frame's size, so it fills the view without scaling.
    made->setImage(gfx::Image::filled(frame.size, gfx::Color::blueColor()));
    return made;
}

// A strip or column that the screen beneath is to leave free, as the
// advertising is.
std::shared_ptr<ui::View> reservedArea(const Rect& frame) {
    auto made = fnd::make<ui::View>(frame);
    made->setBackgroundColor(gfx::Color::blackColor());
    // This mark, more than the black background, makes it a reserved area: it turns a control
    // underneath into a covered one, where a plain painted view in front would put it out of
    // sight.
    made->setReservesArea(true);
    return made;
}

// A table row, as wide as the phone, with its parts in its content view.
std::shared_ptr<ui::TableViewCell> row(const Rect& frame, const std::vector<std::shared_ptr<ui::View>>& parts) {
    auto made = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    made->setFrame(frame);
    // Laid out before the parts go in, so the content view already has its place for this frame.
    // The parts' frames are in the content view's coordinates, so a part at y 40 in a row at y 30
    // stands at 70 in the window.
    made->layoutIfNeeded();
    for (const auto& part : parts) {
        made->contentView()->addSubview(part);
    }
    return made;
}

// A row `width` wide with a title and a disclosure mark at its right end.
std::shared_ptr<ui::TableViewCell> rowWithDisclosure(double width) {
    auto marked = row({0, 30, width, 44}, {label({10, 12, 150, 20}, "Best Forecast")});
    marked->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Setting the accessory comes after the layout that row() has done, so a second one is needed
    // to place the mark. The title ends by x 160, clear of a column that starts at 220.
    marked->layoutIfNeeded();
    return marked;
}

// A spot's name, which may end in an ellipsis, and the reading's age at
// its right, right-aligned.
std::shared_ptr<ui::Label> spotName(const Rect& frame, const std::string& text) {
    auto name = label(frame, text);
    // Allows the ellipsis, but not without limits: the cases below still report such a name when
    // its row has empty room for more of it.
    name->setTruncatesByDesign(true);
    return name;
}

std::shared_ptr<ui::Label> age(const Rect& frame, const std::string& text) {
    auto made = label(frame, text);
    made->setFont(gfx::Font::systemFont(10));
    // The letters end at the frame's right edge, so any spare width in the frame lies to their
    // left, between the name and the age.
    made->setTextAlignment(gfx::TextAlignment::Right);
    return made;
}

// A description box with a character count in its lower right corner.
std::shared_ptr<ui::TextView> description(const std::string& text) {
    auto box = fnd::make<ui::TextView>(Rect{10, 30, 300, 85});
    box->setFont(gfx::Font::systemFont(16));
    box->setText(text);
    // The count lies inside the box, in the box's coordinates, with its frame from y 52 to 92 in a
    // box 85 high. A short text stays above it, while one that wraps far enough runs into it. The
    // number is the string's length in bytes.
    auto count = label({10, 52, 280, 40}, std::to_string(text.size()) + "/256");
    count->setFont(gfx::Font::systemFont(12));
    count->setTextAlignment(gfx::TextAlignment::Right);
    box->addSubview(count);
    return box;
}

// A callout's bubble on a map, holding its title.
std::shared_ptr<ui::View> callout(const Rect& frame, const std::string& title) {
    auto bubble = fnd::make<HidingBubble>(frame);
    // The title keeps 8 points free on either side, so it starts 8 right of the bubble: a callout
    // at x -12 has its title at -4.
    bubble->addSubview(label({8, 8, frame.width() - 16, 20}, title));
    return bubble;
}

// A header's title that shrinks to fit its label.
std::shared_ptr<ui::Label> shrinkingTitle(const Rect& frame, const std::string& text) {
    auto title = label(frame, text);
    // Replaces the 14 points from label() with bold 16, the size from which the shrinking starts.
    title->setFont(gfx::Font::boldSystemFont(16));
    title->setAdjustsFontSizeToFitWidth(true);
    return title;
}

// A list of rows 44 high that scrolls, with `bottomInset` below its last.
std::shared_ptr<ui::ScrollView> list(const Rect& frame, int rows, double bottomInset) {
    auto scroll = fnd::make<ui::ScrollView>(frame);
    // The content is as high as its rows and as wide as the view, so the list scrolls up and down
    // only. Fourteen rows make 616 points, which in a view 548 high leaves 68 to scroll, plus the
    // bottom inset.
    scroll->setContentSize({frame.width(), rows * 44.0});
    scroll->setContentInset({0, 0, bottomInset, 0});
    for (int row = 0; row < rows; ++row) {
        // Twelve points above and below a label 20 high centre it in its row of 44.
        scroll->addSubview(label({10, row * 44.0 + 12, 200, 20}, "Row " + std::to_string(row + 1)));
    }
    return scroll;
}

// A view that shows a picture rendered for a size of its own, as a web
// page shows the engine's frame.
class RenderedPicture : public ui::View {
public:
    // fnd::make supplies the key, so callers pass just the frame and the size. The two may differ,
    // which is what the check looks for.
    RenderedPicture(fnd::Passkey key, const Rect& frame, gfx::Size madeFor) : View(key, frame), madeFor_(madeFor) {}
    std::optional<gfx::Size> shownPictureSize() const override { return madeFor_; }

private:
    // Set once in the constructor and not tied to the frame, so a later change of frame leaves it
    // as it was.
    gfx::Size madeFor_;
};

// A panel at the top of the screen holding a button.
std::shared_ptr<ui::View> panelWith(const Rect& frame, const std::shared_ptr<ui::Button>& held) {
    auto panel = fnd::make<ui::View>(frame);
    panel->addSubview(held);
    return panel;
}

// A list of 14 rows 44 high with a button at the right of each row, with
// `bottomInset` below its last, and a toolbar over the foot of the screen.
void listOverAToolbar(ui::View& window, double bottomInset, bool scrolledToItsEnd) {
    // The rows' 616 points overrun the view by 68. Without an inset, the end of the scroll puts
    // the last row at 20 + 572 - 68 = 524, exactly under the toolbar, and its text and its button
    // each give a finding. With an inset of 44 the list can go on to 112, which lifts that row to
    // 480, clear of the bar.
    auto rows = list({0, 20, 320, 548}, 14, bottomInset);
    for (int row = 0; row < 14; ++row) {
        rows->addSubview(button({260, row * 44.0 + 7, 50, 30}, "Edit"));
    }
    if (scrolledToItsEnd) {
        // Must follow the content size and the inset, since the maximum offset is worked out from
        // both.
        rows->setContentOffset(rows->maximumContentOffset());
    }
    window.addSubview(rows);
    window.addSubview(fnd::make<ui::Toolbar>(Rect{0, 524, 320, 44}));
}

// A page scrolled to its end, its foot a graph that its own view draws, and
// the banner over the foot of the screen.
void pageWithAGraphOverABanner(ui::View& window, double bottomInset) {
    auto page = fnd::make<ui::ScrollView>(Rect{0, 20, 320, 548});
    page->setContentSize({320, 600});
    page->setContentInset({0, 0, bottomInset, 0});
    // The graph is a plain painted view with no text, image or control in it, so the check has to
    // count its background as content.
    auto graph = fnd::make<ui::View>(Rect{0, 320, 320, 280});
    graph->setBackgroundColor(gfx::Color::darkGrayColor());
    page->addSubview(graph);
    // Without an inset the offset is 600 - 548 = 52 and the graph's foot stands at 20 + 600 - 52 =
    // 568, under the banner. An inset of 45 makes it 97 and the foot 523, just where the banner
    // starts.
    page->setContentOffset(page->maximumContentOffset());
    window.addSubview(page);
    window.addSubview(reservedArea({0, 523, 320, 45}));
}

// One screen, built on a phone window (320 by 568), and what the check
// must find on it: nothing, or one finding of a kind.
struct Case {
    const char* name;
    // Receives an empty window and adds the screen to it. What it makes must be held by the
    // window's view tree, as nothing else keeps it once the function returns.
    std::function<void(ui::View& window)> build;
    // Compared as a whole list, so the number of findings and their order count as well as their
    // kinds. One fault seen twice must stand here twice.
    std::vector<Kind> expected;
};

class LayoutCheckTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window_ = showWindow();
    }

    // Makes a new driver for each call, so the result reflects the window as it stands now and
    // nothing is carried over from an earlier check.
    std::vector<ui::LayoutFinding> findings() const { return ui::Driver(window_).checkLayout(); }

    // Each case's screen alone in the window, and what the check finds on it.
    void expectFindings(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Loops over a copy, because removing a subview changes the window's own list during
            // the loop.
            for (const auto& subview : std::vector(window_->subviews())) {
                subview->removeFromSuperview();
            }
            c.build(*window_);
            const auto found = findings();
            std::vector<Kind> kinds;
            for (const auto& finding : found) {
                // Just the kinds are compared; the views involved show up in the failure message
                // through describe.
                kinds.push_back(finding.kind);
            }
            EXPECT_EQ(kinds, c.expected) << ui::LayoutCheck::describe(found);
        }
    }

    std::shared_ptr<ui::Window> window_;
};

// Many cases stand in pairs that differ in one thing, such as a background, the order of adding or
// a few points of width, and that one thing decides the finding. When a rule of the check changes,
// read both halves of the pair.
TEST_F(LayoutCheckTest, FindsCutTextOverlapsViewsOffTheScreenAndWhatLiesUnderReservedAreas) {
    const std::vector<Case> cases = {
        {"text that fits",
         [](ui::View& w) {
             w.addSubview(label({10, 30, 200, 20}, "Wind"));
         },
         {}},
        {"a title cut short",
         [](ui::View& w) {
             // The frame is 60 points wide and the label hasn't been marked as one that may
             // truncate, so the lost words are a fault.
             w.addSubview(label({10, 30, 60, 20}, "Configure Alert for the Bay"));
         },
         {Kind::CutText}},
        {"a summary that may run out in an ellipsis",
         [](ui::View& w) {
             // Just as much too long for its 60 points as the title before, but marked, so its
             // ellipsis is accepted.
             auto summary = label({10, 30, 60, 20}, "WSW 18 mph, gusting 27 (240°)");
             summary->setTruncatesByDesign(true);
             w.addSubview(summary);
         },
         {}},
        {"a summary that clips rather than truncating says nothing by opting in",
         [](ui::View& w) {
             auto summary = label({10, 30, 60, 20}, "WSW 18 mph, gusting 27 (240°)");
             // Clipping cuts the letters without an ellipsis to tell the reader, so the mark in
             // the next line is not enough to excuse it.
             summary->setLineBreakMode(gfx::LineBreakMode::Clip);
             summary->setTruncatesByDesign(true);
             w.addSubview(summary);
         },
         {Kind::CutText}},
        {"a label that shrinks to fit",
         [](ui::View& w) {
             auto shrinking = label({10, 30, 120, 20}, "WSW 18 mph, gusting 27 (240°)");
             // The text is too long for 120 points at full size; shrinking keeps all of its words,
             // and so nothing counts as cut.
             shrinking->setAdjustsFontSizeToFitWidth(true);
             w.addSubview(shrinking);
         },
         {}},
        {"text clipped by the view around it",
         [](ui::View& w) {
             // The label ends at 30 + 20 = 50 in a row 44 high that clips, so its lowest 6 points
             // are lost although the label itself has room.
             auto row = fnd::make<ui::View>(Rect{0, 30, 320, 44});
             row->setClipsToBounds(true);
             row->addSubview(label({10, 30, 200, 20}, "Station is late."));
             w.addSubview(row);
         },
         {Kind::CutText}},
        {"text past the screen's edge",
         [](ui::View& w) {
             // The window ends at 320, which leaves 40 points of the label's 100 on the screen.
             w.addSubview(label({280, 30, 100, 20}, "16 mi away"));
         },
         {Kind::CutText}},
        {"text scrolled partly out of sight is only out of sight",
         [](ui::View& w) {
             // The view shows content down to 100 and the label runs from 90 to 110. The content
             // is 600 high, so scrolling brings the rest into sight, unlike in the clipping row
             // above.
             auto scroll = fnd::make<ui::ScrollView>(Rect{0, 30, 320, 100});
             scroll->setContentSize({320, 600});
             scroll->addSubview(label({10, 90, 200, 20}, "Fenby Marina"));
             w.addSubview(scroll);
         },
         {}},
        {"two texts over each other",
         [](ui::View& w) {
             // The second text starts at x 150, inside the letters of the first, which start at
             // 100. The overlap gives one finding for the pair, not one for each label.
             w.addSubview(label({100, 30, 120, 20}, "Station is late."));
             w.addSubview(label({150, 30, 120, 20}, "16 mi away"));
         },
         {Kind::Overlap}},
        {"wide frames whose texts keep apart",
         [](ui::View& w) {
             // The two frames are the same, but one text stands at the left end and the other at
             // the right. The check has to measure the letters and not the frames.
             w.addSubview(label({10, 30, 300, 20}, "Days"));
             auto value = label({10, 30, 300, 20}, "Sunday");
             value->setTextAlignment(gfx::TextAlignment::Right);
             w.addSubview(value);
         },
         {}},
        {"texts over each other in different rows of one screen",
         [](ui::View& w) {
             auto first = fnd::make<ui::View>(Rect{0, 30, 320, 40});
             first->addSubview(label({10, 0, 200, 20}, "Fenby Marina"));
             auto second = fnd::make<ui::View>(Rect{0, 44, 320, 40});
             // In the window this text spans 44 - 6 = 38 to 58 and the first one 30 to 50. They
             // have different parents, so they can only be compared in window coordinates.
             second->addSubview(label({10, -6, 200, 20}, "Fenby Point"));
             w.addSubview(first);
             w.addSubview(second);
         },
         {Kind::Overlap}},
        {"a row's text scrolled partly under a pinned header that paints its background",
         [](ui::View& w) {
             w.addSubview(label({10, 40, 150, 25}, "Favorites"));
             auto header = fnd::make<ui::View>(Rect{0, 25, 320, 22});
             // The background hides the top 7 points of the row's text, from 40 to 47, so the
             // letters there don't show through the header's title.
             header->setBackgroundColor(gfx::Color::darkGrayColor());
             header->addSubview(label({5, 6, 310, 20}, "List sorting"));
             w.addSubview(header);
         },
         {}},
        {"a row's text under a header that shows it through and takes no touches",
         [](ui::View& w) {
             w.addSubview(label({10, 40, 150, 25}, "Favorites"));
             auto header = fnd::make<ui::View>(Rect{0, 32, 320, 22});
             // With no background and no touches taken, nothing makes the header a cover, and both
             // texts stay visible from y 40 to 54.
             header->setUserInteractionEnabled(false);
             header->addSubview(label({5, 2, 310, 20}, "List sorting"));
             w.addSubview(header);
         },
         {Kind::Overlap}},
        {"a name over its caption, the lines' leading touching but not the letters",
         [](ui::View& w) {
             auto name = label({65, 25, 222, 22}, "Favorites");
             name->setFont(gfx::Font::systemFont(16));
             auto caption = label({65, 40, 222, 22}, "Master Profile");
             caption->setFont(gfx::Font::systemFont(12));
             w.addSubview(name);
             w.addSubview(caption);
         },
         {}},
        {"a button over a label",
         [](ui::View& w) {
             // The button spans x 40 to 120 and lies across the letters, which start at 10.
             w.addSubview(label({10, 30, 200, 20}, "Frequency"));
             w.addSubview(button({40, 25, 80, 30}, "Save"));
         },
         {Kind::Overlap}},
        {"a button's own title is no overlap",
         [](ui::View& w) {
             w.addSubview(button({40, 25, 80, 30}, "Save"));
         },
         {}},
        {"a page control counts by its dots",
         [](ui::View& w) {
             // The control's frame runs the full width and so contains the button at 292 to 310.
             // It draws three dots, which stay clear of the button.
             auto dots = fnd::make<ui::PageControl>(Rect{0, 28, 320, 20});
             dots->setNumberOfPages(3);
             w.addSubview(dots);
             w.addSubview(button({292, 28, 18, 18}, "x"));
         },
         {}},
        {"what an overlay covers is out of sight",
         [](ui::View& w) {
             w.addSubview(label({100, 30, 120, 20}, "Station is late."));
             w.addSubview(label({150, 30, 120, 20}, "16 mi away"));
             // The view has no background, but it spans the whole window in front of the labels,
             // and that is enough to put their overlap out of sight.
             w.addSubview(fnd::make<ui::View>(Rect{0, 0, 320, 568}));
         },
         {}},
        {"what a sheet in front hides, its controls included, is out of sight",
         [](ui::View& w) {
             // In the window the sheet's button spans x 90 to 170 and y 60 + 40 + 10 = 110 to 150,
             // right over this label. The sheet's background lies between the two, so they don't
             // meet on the screen.
             w.addSubview(label({100, 120, 40, 20}, "12"));
             auto sheet = fnd::make<ui::View>(Rect{20, 60, 280, 300});
             sheet->setBackgroundColor(gfx::Color::darkGrayColor());
             auto row = fnd::make<ui::View>(Rect{0, 40, 280, 60});
             row->addSubview(button({70, 10, 80, 40}, "+"));
             sheet->addSubview(row);
             w.addSubview(sheet);
         },
         {}},
        {"an invisible tap area under texts",
         [](ui::View& w) {
             // With neither a title nor a background the button draws nothing, so the text in
             // front of it is easy to read.
             w.addSubview(button({0, 20, 180, 110}, ""));
             w.addSubview(label({8, 26, 150, 20}, "Nevmarmore Dunes"));
         },
         {}},
        {"a tap area that shows its colour is a control over a label",
         [](ui::View& w) {
             auto area = button({0, 20, 180, 110}, "");
             // The background is the one difference from the case before: now the control can be
             // seen, and the text runs across it.
             area->setBackgroundColor(gfx::Color::darkGrayColor());
             w.addSubview(area);
             w.addSubview(label({8, 26, 150, 20}, "Nevmarmore Dunes"));
         },
         {Kind::Overlap}},
        {"what a sheet's bar in front hides is out of sight",
         [](ui::View& w) {
             w.addSubview(label({10, 40, 120, 20}, "Weather Station"));
             auto sheet = fnd::make<ui::View>(Rect{0, 30, 320, 400});
             // The sheet itself is clear, so the bar has to do the hiding: it spans y 30 to 74 of
             // the window and covers the label at 40 to 60 before the button is drawn over it.
             auto bar = fnd::make<ui::NavigationBar>(Rect{0, 0, 320, 44});
             bar->addSubview(button({5, 7, 102, 30}, "Customize"));
             sheet->addSubview(bar);
             w.addSubview(sheet);
         },
         {}},
        {"what a dimmed screen under a clear sheet shows beneath the sheet's button is out of sight",
         [](ui::View& w) {
             w.addSubview(label({10, 40, 120, 20}, "Weather Station"));
             // There is no bar here, and the sheet's button lies straight over the label. The
             // clear view across the whole window, added between them, puts the label out of
             // sight.
             w.addSubview(fnd::make<ui::View>(Rect{0, 0, 320, 568}));
             auto sheet = fnd::make<ui::View>(Rect{0, 30, 320, 400});
             sheet->addSubview(button({5, 7, 102, 30}, "Customize"));
             w.addSubview(sheet);
         },
         {}},
        {"what a bubble drawn in front hides is out of sight",
         [](ui::View& w) {
             w.addSubview(label({100, 120, 40, 20}, "12"));
             // The button stands at x 90 to 150 and y 110 to 140, over the label. The bubble has
             // no background colour and counts as a cover by its own word.
             auto bubble = fnd::make<HidingBubble>(Rect{20, 60, 180, 120});
             bubble->addSubview(button({70, 50, 60, 30}, "More"));
             w.addSubview(bubble);
         },
         {}},
        {"a clear view in front hides nothing",
         [](ui::View& w) {
             w.addSubview(label({100, 120, 40, 20}, "12"));
             // The same places as with the bubble before, but a plain view that claims no surface,
             // so the label shows through under the button.
             auto glass = fnd::make<ui::View>(Rect{20, 60, 180, 120});
             glass->addSubview(button({70, 50, 60, 30}, "More"));
             w.addSubview(glass);
         },
         {Kind::Overlap}},
        {"two markers standing close on a map may overlap",
         [](ui::View& w) {
             // The speeds overlap from x 112 on, but each marker stands where the thing it marks
             // is and can't be moved apart, so the check lets different markers of a panned layer
             // meet.
             auto layer = markerLayerOnAMap(w);
             layer->addSubview(marker({100, 100, 30, 30}, "19"));
             layer->addSubview(marker({112, 102, 30, 30}, "16"));
         },
         {}},
        {"two texts within one marker may not",
         [](ui::View& w) {
             auto one = marker({100, 100, 30, 30}, "19");
             // Both texts now belong to the same marker, so their places on the map don't excuse
             // the overlap: it is a fault of the marker's own layout.
             one->addSubview(label({5, 5, 30, 20}, "16"));
             markerLayerOnAMap(w)->addSubview(one);
         },
         {Kind::Overlap}},
        {"a button hanging off the screen",
         [](ui::View& w) {
             // The button ends at 290 + 44 = 334, which is 14 points past the window, and nothing
             // can scroll it in.
             w.addSubview(button({290, 30, 44, 44}, "i"));
         },
         {Kind::OutsideWindow}},
        {"a button further along a sideways scroll",
         [](ui::View& w) {
             auto scroll = fnd::make<ui::ScrollView>(Rect{0, 30, 320, 44});
             // The same button at the same x, but the content is 640 wide, so scrolling sideways
             // brings it in whole.
             scroll->setContentSize({640, 44});
             scroll->addSubview(button({290, 0, 44, 44}, "i"));
             w.addSubview(scroll);
         },
         {}},
        {"an image drawn over a label",
         [](ui::View& w) {
             w.addSubview(label({10, 30, 200, 20}, "Wind speed"));
             // Added last, the picture hides the letters from x 40 to 100.
             w.addSubview(picture({40, 25, 60, 30}));
         },
         {Kind::Overlap}},
        {"a label drawn on an image",
         [](ui::View& w) {
             // Here the picture comes first and lies behind, as a background may. The label and
             // the button on it keep apart, at 10 to 210 and 250 to 290.
             w.addSubview(picture({0, 20, 320, 60}));
             w.addSubview(label({10, 30, 200, 20}, "Wind speed"));
             w.addSubview(button({250, 30, 40, 30}, "i"));
         },
         {}},
        {"an image hanging off the screen",
         [](ui::View& w) {
             // Twenty points run past the right edge, to x 340. The picture starts well inside the
             // window, unlike the backdrop at the end of this table.
             w.addSubview(picture({260, 500, 80, 40}));
         },
         {Kind::OutsideWindow}},
        {"a strip that reserves its area hanging off the bottom",
         [](ui::View& w) {
             // The strip ends at 543 + 45 = 588, so 20 of its points are below the window.
             w.addSubview(reservedArea({0, 543, 320, 45}));
         },
         {Kind::OutsideWindow}},
        {"a button under a column that reserves its area",
         [](ui::View& w) {
             // The whole button, from x 260 to 300, lies under the column that starts at 220, and
             // no scroll view is there to bring it out.
             w.addSubview(button({260, 30, 40, 30}, "i"));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {Kind::Covered}},
        {"a row's disclosure mark under the column",
         [](ui::View& w) {
             // A disclosure mark in a row 320 wide stands at the row's right end, far beyond 220.
             // The title ends before the column, so the mark alone is reported.
             w.addSubview(rowWithDisclosure(320));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {Kind::Covered}},
        {"a row's disclosure mark beside the column",
         [](ui::View& w) {
             // The row ends at 220, where the column starts, so the mark at its right end stays
             // clear.
             w.addSubview(rowWithDisclosure(220));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {}},
        {"a label beside the column, its text ending before it",
         [](ui::View& w) {
             // The frame reaches to x 310, under the column, but the letters of the short word end
             // long before 220.
             w.addSubview(label({10, 30, 300, 20}, "Wind"));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {}},
        {"rows under a strip that the list scrolls out from under",
         [](ui::View& w) {
             // The inset of 60 lets the list scroll by 616 + 60 - 548 = 128, which lifts the last
             // row's foot to 20 + 616 - 128 = 508, above the strip at 523. Rows that lie under it
             // before the scroll are therefore no fault.
             w.addSubview(list({0, 20, 320, 548}, 14, 60));
             w.addSubview(reservedArea({0, 523, 320, 45}));
         },
         {}},
        {"the last row under a strip, with no room to scroll out",
         [](ui::View& w) {
             auto rows = list({0, 20, 320, 548}, 14, 0);
             // At the end of its scroll, 68 points down, the last row still spans y 524 to 568,
             // under the strip.
             rows->setContentOffset(rows->maximumContentOffset());
             w.addSubview(rows);
             w.addSubview(reservedArea({0, 523, 320, 45}));
         },
         {Kind::Covered}},
        {"markers on a map under the column, which the map pans out",
         [](ui::View& w) {
             // The marker spans x 280 to 310, under the column, but the user can pan the map and
             // so bring it out.
             markerLayerOnAMap(w)->addSubview(marker({280, 100, 30, 30}, "19"));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {}},
        {"a screen slid aside under a tap catcher, the column over both",
         [](ui::View& w) {
             w.addSubview(button({260, 30, 40, 30}, "i"));
             // This clear view reaches from x 200 to the window's edge over its full height and
             // lies in front of the button. The button is out of use behind it, and the column
             // over both adds no fault.
             w.addSubview(fnd::make<ui::View>(Rect{200, 0, 120, 568}));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {}},
        {"a strip drawn under the screen is no cover",
         [](ui::View& w) {
             // Added first, the column lies behind the button, which stays in sight and in reach.
             w.addSubview(reservedArea({220, 20, 100, 548}));
             w.addSubview(button({260, 30, 40, 30}, "i"));
         },
         {}},
        {"what a sheet in front hides is out of sight, the strip and what it covers too",
         [](ui::View& w) {
             w.addSubview(button({260, 30, 40, 30}, "i"));
             w.addSubview(reservedArea({220, 20, 100, 548}));
             // The sheet is painted and fills the window, so neither the column nor the button
             // under it can be seen.
             auto sheet = fnd::make<ui::View>(Rect{0, 0, 320, 568});
             sheet->setBackgroundColor(gfx::Color::darkGrayColor());
             w.addSubview(sheet);
         },
         {}},
        {"a button laid out for a wider screen, wholly past its edge",
         [](ui::View& w) {
             // Nothing of the button is on the screen and no parent scrolls, so the user can't get
             // to it at all.
             w.addSubview(button({400, 30, 44, 44}, "i"));
         },
         {Kind::OutsideWindow}},
        {"a row's button wholly past the side of a list that scrolls only up and down",
         [](ui::View& w) {
             auto rows = list({0, 20, 320, 548}, 3, 0);
             // Three rows make just 132 points; the height of 600 gives the list something to
             // scroll. Its width stays at the view's 320, so a button at x 340 can't come in.
             rows->setContentSize({320, 600});
             rows->addSubview(button({340, 0, 44, 44}, "i"));
             w.addSubview(rows);
         },
         {Kind::OutsideWindow}},
        {"a screen slid aside by a menu, its bar's buttons wholly past the edge",
         [](ui::View& w) {
             // The buttons lie at 280 + 125 = 405 and 280 + 281 = 561 in the window, past its
             // edge. Both are well within their own screen's 320 points, so it is the screen that
             // has moved and not a wrong layout.
             auto screen = fnd::make<ui::View>(Rect{280, 20, 320, 548});
             auto bar = fnd::make<ui::View>(Rect{0, 0, 320, 44});
             bar->addSubview(button({125, 7, 34, 30}, "i"));
             bar->addSubview(button({281, 7, 34, 30}, "+"));
             screen->addSubview(bar);
             w.addSubview(screen);
         },
         {}},
        {"a list's pull-to-refresh header waiting above its rows",
         [](ui::View& w) {
             auto rows = list({0, 20, 320, 548}, 3, 0);
             // In the window the header spans y -32 to 20, above the list's top. Pulling the list
             // down brings it in, which makes the negative place a normal one.
             auto header = fnd::make<ui::View>(Rect{0, -52, 320, 52});
             header->addSubview(label({0, 16, 320, 20}, "Pull down to refresh..."));
             rows->addSubview(header);
             w.addSubview(rows);
         },
         {}},
        {"a title past the window's left edge",
         [](ui::View& w) {
             // The first letters start 12 points left of the window, and no scroll view or map can
             // move them in.
             w.addSubview(label({-12, 30, 200, 20}, "Saint Tamena Pier"));
         },
         {Kind::CutText}},
        {"a callout on a map reaching past the window's left edge",
         [](ui::View& w) {
             // The title starts at -12 + 8 = -4. The map pans, but unlike a marker a callout is
             // held to the window's edge, so its cut title is reported.
             markerLayerOnAMap(w)->addSubview(callout({-12, 40, 200, 40}, "Saint Tamena Pier"));
         },
         {Kind::CutText}},
        {"a marker past the map's left edge, which the map pans into view",
         [](ui::View& w) {
             // The speed's label starts 12 points left of the window, but a marker's place follows
             // the map, and panning brings it in.
             markerLayerOnAMap(w)->addSubview(marker({-12, 100, 30, 30}, "19"));
         },
         {}},
        {"a map's legend page slid aside, its turned arrow's box reaching past the page",
         [](ui::View& w) {
             auto legend = fnd::make<ui::View>(Rect{0, 30, 320, 44});
             legend->setClipsToBounds(true);
             // The pages are shifted 106 points to the left, so the arrow stands at -106 to -68,
             // outside the legend that clips it.
             auto pages = fnd::make<ui::View>(Rect{-106, 0, 640, 44});
             auto page = fnd::make<ui::View>(Rect{0, 0, 320, 44});
             auto arrow = picture({0, 2, 38, 38});
             // Turned by 30 degrees, the 38 point square needs a box of about 52, which reaches
             // about 7 points past the page's left edge. That box must not be taken for a layout
             // fault.
             arrow->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 6));
             page->addSubview(arrow);
             pages->addSubview(page);
             legend->addSubview(pages);
             w.addSubview(legend);
         },
         {}},
        {"a header's shrunk title that runs up to the window's edge",
         [](ui::View& w) {
             // The label ends at 10 + 310 = 320, exactly at the window's edge. Shrinking keeps
             // every word, but the text runs up to the edge with no margin, and that is reported.
             w.addSubview(shrinkingTitle({10, 30, 310, 30}, "Pro Meteorologist Forecasts - Extended"));
         },
         {Kind::CutText}},
        {"a header's shrunk title with a margin at the edge",
         [](ui::View& w) {
             // Ten points narrower, the label ends at 310 and leaves a margin, so the same text
             // passes.
             w.addSubview(shrinkingTitle({10, 30, 300, 30}, "Pro Meteorologist Forecasts - Extended"));
         },
         {}},
        {"a row's disclosure mark under the column",
         [](ui::View& w) {
             // Here the mark is a plain picture among the row's parts, at x 300 to 310, and not
             // the cell's own accessory as above. It must be found under the column in the same
             // way.
             w.addSubview(row({0, 30, 320, 80}, {picture({300, 33, 10, 15})}));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {Kind::Covered}},
        {"a row's text laid out below the row",
         [](ui::View& w) {
             // The text ends at 60 in a row 44 high, so it would lie across the next row of a
             // table. It is inside the window, so the finding is about the row alone.
             w.addSubview(row({0, 30, 320, 44}, {label({10, 40, 280, 20}, "Air: 53°F  Waves: 5.9ft@9s")}));
         },
         {Kind::OutsideRow}},
        {"a row's picture reaching past its side, inside the window",
         [](ui::View& w) {
             // The row is 220 wide and the picture ends at 240, 20 points past it and still well
             // inside the window.
             w.addSubview(row({0, 30, 220, 80}, {picture({200, 33, 40, 15})}));
         },
         {Kind::OutsideRow}},
        {"a row's turned arrow, whose box reaches past the row where the arrow does not",
         [](ui::View& w) {
             // The frame ends at 80, exactly at the row's foot. Turned by 30 degrees its box is
             // about 55 high around the same centre, and so reaches about 7 points below the row.
             auto arrow = picture({88, 40, 40, 40});
             arrow->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 6));
             w.addSubview(row({0, 30, 320, 80}, {arrow}));
         },
         {}},
        {"a row's columns further along a sideways scroll within it",
         [](ui::View& w) {
             auto columns = fnd::make<ui::ScrollView>(Rect{0, 0, 320, 80});
             // The last column ends at x 335, past the row's 320, but the content is 640 wide and
             // scrolls within the row. It is right to judge it by the scroll view, not by the row.
             columns->setContentSize({640, 80});
             auto last = label({305, 30, 30, 20}, "21");
             last->setTextAlignment(gfx::TextAlignment::Right);
             columns->addSubview(last);
             w.addSubview(row({0, 30, 320, 80}, {columns}));
         },
         {}},
        {"a spot's name cut short at a narrow width, its row empty up to the age at the far right",
         [](ui::View& w) {
             // The name ends at 155 and the age starts at 250 at the earliest, so some 95 points
             // stand empty. A name that may end in an ellipsis must use such room first.
             w.addSubview(row({0, 30, 320, 80}, {spotName({95, 6, 60, 22}, "Saint Tamena Light"),
                                                 age({250, 6, 60, 16}, "5 min ago")}));
         },
         {Kind::CutText}},
        {"a spot's name cut short with its age left within the name's box and the rest of the row empty",
         [](ui::View& w) {
             auto name = spotName({95, 6, 100, 22}, "Saint Tamena Lighthouse");
             // The letters' end is measured in the name's own coordinates, so the name's x of 95
             // is added to place the age 2 points after it in the row.
             const double lettersEnd = name->occupiedRect().maxX();
             auto stale = age({95 + lettersEnd + 2, 6, 60, 16}, "5 min");
             // Starts the age's letters at the frame's left edge, right behind the name. They fall
             // within the name's box, but the row beyond them is empty, so the name could have
             // been given more room.
             stale->setTextAlignment(gfx::TextAlignment::Left);
             w.addSubview(row({0, 30, 320, 80}, {name, stale}));
         },
         {Kind::CutText}},
        {"a wind line ending at the picture beside it, the row empty beyond the picture",
         [](ui::View& w) {
             // The name's frame ends at 185 and the picture starts at 190. The room beyond the
             // picture, from 250 on, is of no use to the name and doesn't count.
             w.addSubview(row({0, 30, 320, 80}, {spotName({95, 21, 90, 22}, "NW 16 mph (305°)"),
                                                 picture({190, 15, 60, 60})}));
         },
         {}},
        {"a spot's name cut short where its row has no more room",
         [](ui::View& w) {
             // The frame ends at 245, 5 points before the age's. No useful room is left, so the
             // ellipsis is accepted.
             w.addSubview(row({0, 30, 320, 80}, {spotName({95, 6, 150, 22}, "Saint Tamena Lighthouse and Pier North"),
                                                 age({250, 6, 60, 16}, "5 min ago")}));
         },
         {}},
        {"a wind line ending at the place of a picture still to come",
         [](ui::View& w) {
             // The image view has no image yet, but its frame keeps the place, so the name must
             // not be asked to grow into it.
             w.addSubview(row({0, 30, 320, 80}, {spotName({95, 21, 90, 22}, "NW 16 mph (305°)"),
                                                 fnd::make<ui::ImageView>(Rect{190, 15, 60, 60})}));
         },
         {}},
        {"a name a few points short of its text, with a little room beside it",
         [](ui::View& w) {
             // The first frame, with no width, just serves to measure the text.
             auto name = spotName({100, 5, 0, 18}, "Isvenos Sands");
             // Three points less than the text needs, so the shortfall is the same whatever the
             // font measures. So small a loss is tolerated, even with a little room before the
             // age.
             name->setFrame({100, 5, name->sizeThatFits({}).width - 3, 18});
             w.addSubview(row({0, 30, 320, 80}, {name, age({225, 0, 80, 20}, "667 week ago")}));
         },
         {}},
        {"a character count drawn over the description's last line",
         [](ui::View& w) {
             // The text wraps over enough lines for its last one to reach the count in the lower
             // right corner. The count is a subview of the box, so a view's own text is checked
             // against what lies inside it too.
             w.addSubview(description("Wind picking up from the west, waves building, kites out everywhere "
                                      "and a crowd at the launch."));
         },
         {Kind::Overlap}},
        {"a character count below a short description",
         [](ui::View& w) { w.addSubview(description("Gusty.")); },
         {}},
        {"a backdrop reaching past the window",
         [](ui::View& w) {
             // The picture runs 612 - 568 = 44 points past the foot, but it starts at the window's
             // corner and covers it whole, so it is a background whose overhang loses nothing.
             w.addSubview(picture({0, 0, 320, 612}));
             w.addSubview(label({10, 30, 200, 20}, "Search"));
         },
         {}},
        {"a button past a scroll view that scrolls the other way",
         [](ui::View& w) {
             auto scroll = fnd::make<ui::ScrollView>(Rect{0, 30, 320, 100});
             // The content is as wide as the view, so the list moves up and down only, and the
             // button's 14 points past x 320 stay out of sight.
             scroll->setContentSize({320, 600});
             scroll->addSubview(button({290, 0, 44, 44}, "i"));
             w.addSubview(scroll);
         },
         {Kind::OutsideWindow}},
    };
    expectFindings(cases);
}

// A list of 20 rows (880 points) on the phone, `offset` down its content,
// with `topInset` above its first row.
std::shared_ptr<ui::ScrollView> longList(ui::View& window, double offset, double topInset = 0) {
    // Twenty rows make 880 points, so without insets the offset may run from 0 to 880 - 548 = 332.
    // The inset is set again here to replace the one from list().
    auto rows = list({0, 20, 320, 548}, 20, 0);
    rows->setContentInset({topInset, 0, 0, 0});
    // The offset must be kept as given, even outside the content, since the cases use it to leave
    // a list where it couldn't come to rest.
    rows->setContentOffset({0, offset});
    window.addSubview(rows);
    return rows;
}

// A list at rest keeps within its content: one left where its end was
// before it grew (scrolled to its end sideways, then turned upright) shows
// empty space where rows should be. A finger holding the content past an
// edge, a refresh header pulled into view and content shorter than its view
// are no fault.
TEST_F(LayoutCheckTest, FindsAScrollViewLeftPastTheEndOfItsContent) {
    // The end is at 332. An offset of 340, 8 points past it, is let through, while 580, the end
    // for a view 300 high, is 248 points past and a fault. At the top, -200 is a fault because no
    // inset makes room for it.
    const std::vector<Case> cases = {
        {"a list at its end", [](ui::View& w) { longList(w, 880 - 548); }, {}},
        {"a list a few points past its end", [](ui::View& w) { longList(w, 880 - 548 + 8); }, {}},
        {"a list left where its end stood sideways",
         [](ui::View& w) { longList(w, 880 - 300); },
         {Kind::ScrolledPastContent}},
        {"a list left above its first row",
         [](ui::View& w) { longList(w, -200); },
         {Kind::ScrolledPastContent}},
        {"a list refreshing, its header held in view by an inset",
         [](ui::View& w) {
             // The top inset of 65 moves the first resting offset to -65, exactly where the list
             // stands. The label is then in sight at y 20 - 40 + 65 = 45.
             auto rows = longList(w, -65, 65);
             rows->addSubview(label({10, -40, 200, 20}, "Loading..."));
         },
         {}},
        {"rows shorter than their list, at its start",
         [](ui::View& w) {
             // The rows fill 132 of 548 points. The space below them is not a fault as long as the
             // list stands at its start.
             w.addSubview(list({0, 20, 320, 548}, 3, 0));
         },
         {}},
        {"content shorter than its view, pushed up out of it",
         [](ui::View& w) {
             auto page = fnd::make<ui::ScrollView>(Rect{0, 20, 320, 548});
             // Content shorter than its view has one place to rest, offset 0, so 100 points down
             // leaves just 32 of its 132 points in sight.
             page->setContentSize({320, 132});
             page->setContentOffset({0, 100});
             w.addSubview(page);
         },
         {Kind::ScrolledPastContent}},
        {"a graph left past its right end",
         [](ui::View& w) {
             auto graph = fnd::make<ui::ScrollView>(Rect{0, 100, 320, 200});
             graph->setContentSize({568, 200});
             // The content is 568 wide in a view of 320, so the last resting offset is 248. This
             // one is 468, 220 points too far, which shows that the rule holds sideways as well.
             graph->setContentOffset({568 - 100, 0});
             w.addSubview(graph);
         },
         {Kind::ScrolledPastContent}},
        {"a list under a screen in front of it",
         [](ui::View& w) {
             // The same offset that is a fault in the third case, but a painted sheet over the
             // whole window hides it.
             longList(w, 880 - 300);
             auto sheet = fnd::make<ui::View>(Rect{0, 0, 320, 568});
             sheet->setBackgroundColor(gfx::Color::whiteColor());
             w.addSubview(sheet);
         },
         {}},
    };
    expectFindings(cases);
}

// A finger that pulls a list past its end holds it there until it lifts;
// the check waits for the list to spring back.
TEST_F(LayoutCheckTest, AListHeldPastItsEndByAFingerIsNoFault) {
    // Starts at the end of the content, offset 332, so that any further pull goes past it.
    auto rows = longList(*window_, 880 - 548);
    ui::Touch touch;
    touch.windowLocation = {160, 400};
    rows->touchesBegan(touch);
    touch.phase = ui::TouchPhase::Moved;
    // The finger moves 300 points up the screen, which pushes the content up by the same gesture.
    touch.windowLocation = {160, 100};
    rows->touchesMoved(touch);
    // Makes sure the list is held well past its end, or an empty result in the next line would
    // prove nothing. It asks for more than 100 points, not for the finger's exact 300.
    ASSERT_GT(rows->contentOffset().y, rows->maximumContentOffset().y + 100);
    EXPECT_TRUE(findings().empty()) << ui::LayoutCheck::describe(findings());
    // Right after the finger lifts the list must pass too, so the end of the touch alone may not
    // turn the pulled offset into a finding.
    touch.phase = ui::TouchPhase::Ended;
    rows->touchesEnded(touch);
    EXPECT_TRUE(findings().empty()) << ui::LayoutCheck::describe(findings());
}

// A navigation controller's container on the phone, holding `screen`
// under its bar.
std::shared_ptr<ui::View> containerHolding(ui::View& window, const std::shared_ptr<ui::View>& screen) {
    // The container starts 20 points down, and its bar takes the first 44, so a screen that fills
    // the rest has y 44 and height 504 in the container's coordinates.
    auto container = fnd::make<ui::ContainerView>(Rect{0, 20, 320, 548});
    container->addSubview(screen);
    container->addSubview(fnd::make<ui::NavigationBar>(Rect{0, 0, 320, 44}));
    window.addSubview(container);
    return container;
}

// A screen's list `listWidth` wide and 504 high in its container, its rows'
// texts at the left.
std::shared_ptr<ui::View> screenWithAList(ui::View& window, double listWidth) {
    // Eight rows make 352 points, less than the list's height, so it has nothing to scroll. The
    // container is returned so that a case can add a column to it or paint it.
    return containerHolding(window, list({0, 44, listWidth, 504}, 8, 0));
}

// A screen that makes room beside its list for the advertising column
// must find the column there: an empty strip where it belongs (or where a
// list laid out for a narrower screen ends) shows the black behind the
// screens. The column, a bar, the screen's own backdrop or another part of
// it fill such a strip.
TEST_F(LayoutCheckTest, FindsAnEmptyStripBesideAScreensList) {
    // A list 220 wide leaves 100 points free in its container. These cases fill that room in
    // different ways, or with something that doesn't count as filling it.
    const std::vector<Case> cases = {
        {"a list across its container", [](ui::View& w) { screenWithAList(w, 320); }, {}},
        {"room for a column that is not there",
         [](ui::View& w) { screenWithAList(w, 220); },
         {Kind::EmptyStrip}},
        {"the column in the room left for it",
         [](ui::View& w) {
             // The column takes x 220 to 320 over the list's full height, so nothing of the free
             // room is left.
             screenWithAList(w, 220)->addSubview(reservedArea({220, 44, 100, 504}));
         },
         {}},
        {"the column standing over the list, its room empty",
         [](ui::View& w) {
             // The page ends at 220 and the column stands at 120 to 220, over it, which leaves 220
             // to 320 empty. The page has no content views, so nothing is covered and the empty
             // strip is the one finding.
             auto page = fnd::make<ui::ScrollView>(Rect{0, 44, 220, 504});
             page->setContentSize({220, 1000});
             containerHolding(w, page)->addSubview(reservedArea({120, 44, 100, 504}));
         },
         {Kind::EmptyStrip}},
        {"a list above the advertising strip",
         [](ui::View& w) {
             // The list ends at 44 + 414 = 458, and the strip takes the last 90 points down to the
             // container's foot at 548.
             containerHolding(w, list({0, 44, 320, 414}, 8, 0))->addSubview(reservedArea({0, 458, 320, 90}));
         },
         {}},
        {"a list above the room for a strip that is not there",
         [](ui::View& w) {
             // The same list with the strip left out: the empty room is now below the list and not
             // beside it.
             containerHolding(w, list({0, 44, 320, 414}, 8, 0));
         },
         {Kind::EmptyStrip}},
        {"room for a column on the side menu's black",
         [](ui::View& w) { screenWithAList(w, 220)->setBackgroundColor(gfx::Color::blackColor()); },
         {Kind::EmptyStrip}},
        {"a list laid out within a screen that paints its backdrop around it",
         [](ui::View& w) {
             auto screen = fnd::make<ui::View>(Rect{0, 44, 320, 504});
             // The screen's own colour fills the room around the list, 10 points at each side and
             // 104 below. The black on the container in the case before doesn't count like this,
             // as it lies behind the screen and isn't part of it.
             screen->setBackgroundColor(gfx::Color::darkGrayColor());
             auto parts = fnd::make<ui::ContainerView>(Rect{0, 0, 320, 504});
             parts->addSubview(list({10, 0, 300, 400}, 8, 0));
             screen->addSubview(parts);
             containerHolding(w, screen);
         },
         {}},
        {"a graph that scrolls sideways within a page",
         [](ui::View& w) {
             auto page = fnd::make<ui::ScrollView>(Rect{0, 44, 320, 504});
             page->setContentSize({320, 504});
             // The graph leaves 60 points free at each side, but it lies inside a page that
             // already spans the container, so its margins are part of the page's layout.
             auto graph = fnd::make<ui::ScrollView>(Rect{60, 100, 200, 150});
             graph->setContentSize({800, 150});
             page->addSubview(graph);
             containerHolding(w, page);
         },
         {}},
    };
    expectFindings(cases);
}

// A finger reaches every control a user may tap: a tap at its centre lands
// on it, as the screen stands or once its list has scrolled; bars and the
// advertising take their room from the content, never lie over it. What a
// view over the whole screen hides, or the screen disables, is out of reach
// on purpose.
TEST_F(LayoutCheckTest, FindsWhatAFingerCannotReach) {
    // The finding hangs on the centre: a control may be partly covered or cut as long as a tap in
    // its middle reaches it, now or after a scroll.
    const std::vector<Case> cases = {
        {"a button laid out past the foot of the panel that holds it",
         [](ui::View& w) {
             // The button spans y 90 to 130 in a panel 100 high, so its centre at 110 is outside.
             // A touch there misses the panel and so never gets to the button, although it may be
             // drawn.
             w.addSubview(panelWith({0, 30, 320, 100}, button({10, 90, 120, 40}, "Use Wind Meter")));
         },
         {Kind::OutOfReach}},
        {"a button half under a panel in front of it that takes taps",
         [](ui::View& w) {
             w.addSubview(button({10, 30, 100, 40}, "More"));
             // The button's centre is at (60, 50), inside this view, which spans x 0 to 80 and y
             // 40 to 100. The free part at the right, from 80 to 110, doesn't make up for it.
             auto legend = fnd::make<ui::View>(Rect{0, 40, 80, 60});
             legend->setBackgroundColor(gfx::Color::darkGrayColor());
             w.addSubview(legend);
         },
         {Kind::OutOfReach}},
        {"a button on a screen a menu slid aside, past the window's edge and under the menu's tap catcher",
         [](ui::View& w) {
             auto screen = fnd::make<ui::View>(Rect{280, 20, 320, 548});
             screen->addSubview(button({0, 100, 100, 40}, "Sort"));
             w.addSubview(screen);
             // Lies over the moved screen exactly. The button's centre, at x 330, is past the
             // window as well, but both come from sliding the screen aside, so nothing is
             // reported.
             w.addSubview(fnd::make<ui::View>(Rect{280, 20, 320, 548}));
         },
         {}},
        {"a button past its panel behind a dimming over the whole screen",
         [](ui::View& w) {
             w.addSubview(panelWith({0, 30, 320, 100}, button({10, 90, 120, 40}, "Use Wind Meter")));
             // The button is as wrongly placed as in the first case. The view over the whole
             // window keeps every tap from that screen, so there is nothing to reach for now.
             w.addSubview(fnd::make<ui::View>(Rect{0, 0, 320, 568}));
         },
         {}},
        {"a button under a form sheet's bar, the dimming under the sheet",
         [](ui::View& w) {
             auto screen = fnd::make<ui::View>(Rect{0, 0, 320, 568});
             screen->addSubview(button({40, 110, 80, 30}, "Save"));
             w.addSubview(screen);
             // The dimming lies over the button, and the sheet's bar, at y 100 to 144, over both.
             // The bar alone would look like a cover on a usable button, so the check has to see
             // the dimming behind it.
             w.addSubview(fnd::make<ui::View>(Rect{0, 0, 320, 568}));
             auto sheet = fnd::make<ui::View>(Rect{20, 100, 280, 300});
             sheet->addSubview(fnd::make<ui::NavigationBar>(Rect{0, 0, 280, 44}));
             w.addSubview(sheet);
         },
         {}},
        {"a disabled button past its panel",
         [](ui::View& w) {
             auto meter = button({10, 90, 120, 40}, "Use Wind Meter");
             // A disabled button isn't meant to be tapped, so its centre past the panel is no
             // loss.
             meter->setEnabled(false);
             w.addSubview(panelWith({0, 30, 320, 100}, meter));
         },
         {}},
        {"a button past a panel that takes no touches",
         [](ui::View& w) {
             auto panel = panelWith({0, 30, 320, 100}, button({10, 90, 120, 40}, "Use Wind Meter"));
             // Switching off the panel switches off what it holds, so the button counts as
             // disabled although its own state is unchanged.
             panel->setUserInteractionEnabled(false);
             w.addSubview(panel);
         },
         {}},
        {"rows' buttons under a toolbar that the list scrolls out from under",
         [](ui::View& w) { listOverAToolbar(w, 44, false); },
         {}},
        {"the last row's button under a toolbar, with no room to scroll out",
         [](ui::View& w) { listOverAToolbar(w, 0, true); },
         {Kind::Covered, Kind::Covered}},
        {"a slider wider than the page that scrolls sideways to it",
         [](ui::View& w) {
             auto page = fnd::make<ui::ScrollView>(Rect{0, 64, 320, 504});
             page->setContentSize({568, 504});
             // The slider is 488 wide and the view 320, so no offset shows it whole, though the
             // page's 568 points reach past its end. Scrolling excuses a control just if it can
             // bring it in fully.
             auto direction = fnd::make<ui::Slider>(Rect{40, 190, 488, 40});
             page->addSubview(direction);
             w.addSubview(page);
         },
         {Kind::OutsideWindow}},
        {"a graph drawn by its own view at the foot of a page that runs under the banner",
         [](ui::View& w) { pageWithAGraphOverABanner(w, 0); },
         {Kind::Covered}},
        {"a graph at the foot of a page with room below to scroll it out from under the banner",
         [](ui::View& w) { pageWithAGraphOverABanner(w, 45); },
         {}},
        {"a list's rows reaching under the column, their texts ending before it",
         [](ui::View& w) {
             // The rows' labels span x 10 to 210 and end before the column at 220. The list itself
             // lies under the column, which is no fault in an empty part of it.
             w.addSubview(list({0, 20, 320, 548}, 3, 0));
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {}},
        {"a strip of forecast columns that scrolls sideways, its last drawn under the column for good",
         [](ui::View& w) {
             auto strip = fnd::make<ui::ScrollView>(Rect{0, 30, 320, 80});
             strip->setContentSize({640, 80});
             auto last = fnd::make<ui::View>(Rect{320, 0, 320, 80});
             last->setBackgroundColor(gfx::Color::darkGrayColor());
             strip->addSubview(last);
             // At its end, offset 320, the last part fills the strip, and its right 100 points
             // stay under the column. There is no inset on the right to scroll them out.
             strip->setContentOffset(strip->maximumContentOffset());
             w.addSubview(strip);
             w.addSubview(reservedArea({220, 20, 100, 548}));
         },
         {Kind::Covered}},
        {"a button partly scrolled out of its list's sight",
         [](ui::View& w) {
             auto rows = list({0, 20, 320, 300}, 14, 0);
             // The button spans 290 to 320 in a view 300 high, so its centre at 305 is out of
             // sight. The rows' 616 points let the list scroll it in.
             rows->addSubview(button({260, 290, 50, 30}, "Edit"));
             w.addSubview(rows);
         },
         {}},
        {"a list's pull-to-refresh header waiting under the navigation bar",
         [](ui::View& w) {
             auto rows = list({0, 20, 320, 548}, 14, 0);
             rows->setContentInset({44, 0, 0, 0});
             // With the top inset of 44 this is the list's start, which puts the first row right
             // below the bar, at y 64. The header then spans 12 to 64 and its text 28 to 48, under
             // the bar until the user pulls.
             rows->setContentOffset({0, -44});
             auto header = fnd::make<ui::View>(Rect{0, -52, 320, 52});
             header->addSubview(label({0, 16, 320, 20}, "Pull down to refresh..."));
             rows->addSubview(header);
             w.addSubview(rows);
             w.addSubview(fnd::make<ui::NavigationBar>(Rect{0, 20, 320, 44}));
         },
         {}},
        {"a text field being edited scrolling a text longer than itself",
         [](ui::View& w) {
             auto field = fnd::make<ui::TextField>(Rect{10, 30, 120, 30});
             field->setText("Saint Tamena Lighthouse and Pier North");
             w.addSubview(field);
             // Comes after the field has joined the window, since it is the field being edited
             // that may show just a part of its text.
             field->becomeFirstResponder();
         },
         {}},
        {"a list's header that runs out in an ellipsis by design",
         [](ui::View& w) {
             auto header = fnd::make<ui::View>(Rect{0, 20, 320, 30});
             // The title has empty room from x 210 on, like the names reported in the table rows
             // above. Its parent is a plain view and not a table row, and here the ellipsis is
             // accepted.
             auto title = spotName({10, 5, 200, 20}, "Spots near -33.8,151.2 within 50 miles, sorted by wind");
             header->addSubview(title);
             w.addSubview(header);
         },
         {}},
        {"a web page's frame from before its view changed size",
         [](ui::View& w) {
             // The picture was made for 320 by 484 and is shown at 568 by 236, so it would appear
             // stretched or cut. The view also runs past the window, but the wrong size is the one
             // finding expected.
             w.addSubview(fnd::make<RenderedPicture>(Rect{0, 20, 568, 236}, gfx::Size{320, 484}));
         },
         {Kind::PictureOfOtherSize}},
        {"a web page's frame of its own size",
         [](ui::View& w) {
             w.addSubview(fnd::make<RenderedPicture>(Rect{0, 20, 320, 484}, gfx::Size{320, 484}));
         },
         {}},
    };
    expectFindings(cases);
}

// An alert's surface hides the screen behind it: a marker's speed or a
// label under its field or buttons is out of sight, not an overlap.
TEST_F(LayoutCheckTest, AnAlertHidesWhatLiesUnderItsFieldAndButtons) {
    auto prompt = fnd::make<ui::AlertView>("Map Name", "Would you like to save this map?",
                                           std::weak_ptr<ui::AlertViewDelegate>(), "Cancel",
                                           std::vector<std::string>{"Save"});
    prompt->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    prompt->show();
    // The field and the buttons get their places in the layout, so it has to run before their
    // frames are read.
    window_->layoutIfNeeded();
    // A null target view means the window's coordinates, in which the views below are then placed.
    const Rect field = prompt->convertRectToView(prompt->textFieldAtIndex(0)->frame(), nullptr);
    const Rect cancel = prompt->convertRectToView(prompt->buttonAtIndex(0)->frame(), nullptr);
    auto layer = markerLayerOnAMap(*window_);
    // The map layer starts at y 30 of the window, and half the marker's height is 15, so the
    // marker's middle meets the field's. For a field centred on y 200 its frame starts at 155 and
    // it spans 185 to 215 on the screen.
    layer->addSubview(marker({field.midX() - 35, field.midY() - 30 - 15, 30, 30}, "5"));
    window_->addSubview(label({cancel.midX() - 20, cancel.midY() - 10, 40, 20}, "12"));
    window_->layoutIfNeeded();

    const auto found = findings();
    EXPECT_TRUE(found.empty()) << ui::LayoutCheck::describe(found);
    // Taken down without animation, so the alert is gone at once and doesn't stay in front of a
    // later test's window.
    prompt->dismissWithClickedButtonIndex(0, false);
}

TEST_F(LayoutCheckTest, AFindingNamesTheViewsAndWhereTheyAre) {
    auto row = fnd::make<ui::View>(Rect{0, 30, 320, 80});
    // The two labels repeat a pair that the large table reports as an overlap, this time inside a
    // row, so the report has a parent to name besides the window.
    auto status = label({100, 30, 120, 20}, "Station is late.");
    auto distance = label({150, 30, 120, 20}, "16 mi away");
    row->addSubview(status);
    row->addSubview(distance);
    window_->addSubview(row);

    const auto found = findings();
    // Stops the test here if the count is wrong, as the lines below read the first finding.
    ASSERT_EQ(found.size(), 1u);
    // `view` is the label added first, which lies behind, and `other` the one drawn over it.
    EXPECT_EQ(found[0].view, status);
    EXPECT_EQ(found[0].other, distance);
    const std::string report = ui::LayoutCheck::describe(found);
    EXPECT_NE(report.find("overlap: Label"), std::string::npos) << report;
    EXPECT_NE(report.find("\"Station is late.\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"16 mi away\""), std::string::npos) << report;
    // The path names the parents by class from the window inwards, so a reader can tell which of
    // many labels is meant.
    EXPECT_NE(report.find("in Window > View"), std::string::npos) << report;
}

} // namespace layout_check_test
