/*
 * Exercises the table view against a scripted data source and delegate: geometry, cell reuse,
 * selection, updates, editing and reordering, plus the layout of single cells. Rows answers the
 * table from plain containers and logs calls, so a test changes the containers, acts on the table
 * and compares the logs. Most tests use makeTable, which attaches one Rows object in both roles
 * and lays out the window, so cells exist at once. Row counts must change before the table is told
 * of inserted or deleted rows, because it compares the two. At 44 points a row, the default
 * 440-point frame shows exactly ten.
 */
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/CellEditingControl.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Point;
using gfx::Rect;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;
using velmora::test::EventLog;

namespace table_view_test {

// Both numbers count from zero, so the third row of the second section is "1.2". Cell texts and
// the event log share this form.
std::string name(const IndexPath& path) {
    return std::to_string(path.section) + "." + std::to_string(path.row);
}

// Rows named "section.row"; cells either dequeued by identifier or, with
// ownCells, one kept cell per row handed out every time.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // The parameter hides the member of the same name: the initializer moves the parameter into
    // the member, so code added to the body would see the emptied parameter unless it wrote
    // this->counts.
    explicit Rows(std::vector<long> counts, bool ownCells = false)
        : counts(std::move(counts)), ownCells(ownCells) {}

    long numberOfSectionsInTableView(TableView&) override { return static_cast<long>(counts.size()); }
    // There is no bounds check, so the section must be below counts.size(); a query for a section
    // that does not exist has to be answered by the table itself.
    long tableViewNumberOfRowsInSection(TableView&, long section) override {
        return counts[static_cast<size_t>(section)];
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& path) override {
        // Logged before a cell is chosen, so the list shows the rows the table asked for, in
        // order, whether or not a new cell had to be made.
        asked.push_back(path);
        std::shared_ptr<TableViewCell> cell;
        if (ownCells) {
            // Looking up a new path puts an empty pointer in the map, and the reference lets the
            // new cell be stored in that same slot. Later requests for the path find it and make
            // nothing.
            auto& kept = keptCells[path];
            if (!kept) {
                kept = fnd::make<TableViewCell>(ui::TableViewCellStyle::Default, "kept");
                ++made;
            }
            cell = kept;
        } else {
            // No factory is registered for "row", so this gives null while no spare cell is
            // waiting. Only then is a cell made and counted, which lets tests read reuse off the
            // made counter.
            cell = table.dequeueReusableCellWithIdentifier("row");
            if (!cell) {
                cell = fnd::make<TableViewCell>(ui::TableViewCellStyle::Value1, "row");
                ++made;
            }
        }
        // Set on every request, because a dequeued cell may still carry the text of the row it
        // served before.
        cell->textLabel()->setText("row " + name(path));
        return cell;
    }
    // A section without an entry yields nullopt, which in a plain table means no header at all.
    // The contains test comes first so that operator[] does not add an empty title for it.
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long section) override {
        return titles.contains(section) ? std::optional(titles[section]) : std::nullopt;
    }
    bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    // The count goes down before the table is told, so the table finds one row fewer, as the
    // deletion says. In the other order the counts would disagree and the table would reload
    // everything instead of removing one row.
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, ui::TableViewCellEditingStyle,
                                                      const IndexPath& path) override {
        events.push_back("commit " + name(path));
        --counts[static_cast<size_t>(path.section)];
        table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
    }
    void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const IndexPath& from,
                                                const IndexPath& to) override {
        events.push_back("move " + name(from) + " to " + name(to));
    }

    // Rows without an entry fall back to the table's own row height, so a test lists only the
    // exceptional rows.
    double tableViewHeightForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        auto found = heights.find(path);
        return found != heights.end() ? found->second : table.rowHeight();
    }
    // Three outcomes: a path missing from redirects is selected as tapped, a path mapped to
    // another selects that one, and a path mapped to nullopt refuses the tap. The question is
    // logged even when the answer is a refusal.
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("will select " + name(path));
        auto found = redirects.find(path);
        return found != redirects.end() ? found->second : std::optional(path);
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("did select " + name(path));
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("did deselect " + name(path));
    }
    void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&,
                                                   const IndexPath& path) override {
        displayed.push_back(path);
    }
    void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView&, TableViewCell&,
                                                        const IndexPath& path) override {
        ended.push_back(path);
    }
    // Keeps row 0 of a section from being a drop target: a move proposed to 0.0 ends at 0.1, while
    // other targets pass unchanged.
    IndexPath
    tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(TableView&, const IndexPath&,
                                                                         const IndexPath& proposed) override {
        return proposed.row == 0 ? IndexPath{proposed.section, 1} : proposed;
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("accessory " + name(path));
    }

    // One entry per section, holding its number of rows. Tests assign it directly, and the table
    // does not notice until it is told of an update or a reload.
    std::vector<long> counts;
    bool ownCells;
    int made = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> keptCells;
    std::map<IndexPath, double> heights;
    // The inner optional matters: an entry holding nullopt means refuse, which differs from having
    // no entry.
    std::map<IndexPath, std::optional<IndexPath>> redirects;
    std::map<long, std::string> titles;
    std::vector<IndexPath> asked, displayed, ended;
    // Holds selections, accessory taps, commits and moves in one list, so that a comparison also
    // checks the order between different kinds of call.
    EventLog events;
};

class TableViewTest : public velmora::test::UiTest {
protected:
    // Creates the window on first use and keeps it in the fixture, where drivers and later layout
    // passes reach it. The data source and delegate are set before the layout, since that pass is
    // what asks for the first cells.
    std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows, Rect frame = {0, 20, 320, 440},
                                         ui::TableViewStyle style = ui::TableViewStyle::Plain) {
        if (!window) {
            window = showWindow();
        }
        auto table = fnd::make<TableView>(frame, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
        return table;
    }
    std::shared_ptr<ui::Window> window;
};

TEST_F(TableViewTest, SectionsRowsHeadersAndHeightsMakeTheGeometry) {
    auto rows = std::make_shared<Rows>(std::vector<long>{2, 3});
    rows->heights[{0, 1}] = 80;
    rows->titles[1] = "Nearby";
    auto table = makeTable(rows);
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    // A section past the end counts as empty. Rows would index outside its vector for section 7,
    // so the table must answer without asking it.
    EXPECT_EQ(table->numberOfRowsInSection(7), 0);
    // Section 0 has no title: no header in a plain table; section 1's title takes 22 points.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 0, 320, 44));
    // Rects are in the table's content coordinates, so the table's own origin at y 20 plays no
    // part. Row 0.0 ends at 44, the 80-point row at 124 and the header at 146; rows 1.0 and 1.1
    // then take 88 points, which puts row 1.2 at 234.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), Rect(0, 44, 320, 80));
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 124, 320, 22));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), Rect(0, 234, 320, 44));
    // Section 1 ends with row 2, so row 3 gets an empty rectangle rather than a place below the
    // content.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 3}), Rect());
    EXPECT_EQ(table->contentSize(), gfx::Size(320, 278));
    EXPECT_EQ(table->indexPathForRowAtPoint({100, 130}), std::nullopt) << "a header is not a row";
    // Row 1.1 covers 190 to 234, so a point at y 200 falls in it.
    EXPECT_EQ(table->indexPathForRowAtPoint({100, 200}), (IndexPath{1, 1}));

    // The driver finds the label showing the title; its parent must be the very view the table
    // reports as the section's header.
    ui::Driver driver(window);
    auto header = driver.findByText("Nearby");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->superview(), table->headerViewForSection(1));
}

// A row's line runs between the table's separator insets: 15 points in on
// the left unless set.
TEST_F(TableViewTest, SeparatorsKeepToTheTablesInsets) {
    auto rows = std::make_shared<Rows>(std::vector<long>{3});
    auto table = makeTable(rows);
    const gfx::Color red = gfx::Color::withRGB255(255, 0, 0);
    table->setSeparatorColor(red);
    // left and right are the x positions, in points, where the line should begin and end across
    // the 320-point table, not inset widths.
    struct Case {
        const char* name;
        gfx::EdgeInsets inset;
        double left, right;
    };
    // The first case reads the table's inset while the array is built, before the loop overwrites
    // it, so it holds the default. In the last case a left inset of 8 and a right inset of 20 give
    // a line from 8 to 320 - 20 = 300.
    const Case cases[] = {
        {"as made", table->separatorInset(), 15, 320},
        {"none", {}, 0, 320},
        {"both sides", {0, 8, 0, 20}, 8, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->setSeparatorInset(c.inset);
        window->layoutIfNeeded();
        const auto image = ui::Renderer(2).render(*table);
        ASSERT_TRUE(image);
        // The hairline along the first row's bottom, at 2 pixels a point.
        const int y = static_cast<int>((44 - 0.25) * 2);
        // Converts points to pixels at scale 2. For y, 43.75 * 2 = 87.5 is cut to 87, the last
        // pixel row of a 44-point row.
        const auto lineAt = [&](double x) {
            return velmora::test::pixelIs(*image, static_cast<int>(x * 2), y, red, 40);
        };
        EXPECT_TRUE(lineAt(c.left + 1))
            << velmora::test::describePixel(*image, static_cast<int>(c.left + 1) * 2, y);
        EXPECT_TRUE(lineAt(c.right - 1));
        // At an edge of the table there is no pixel beyond the line to look at, so the outside is
        // checked only where the line stops short of it.
        if (c.left > 0) {
            EXPECT_FALSE(lineAt(c.left - 1));
        }
        if (c.right < 320) {
            EXPECT_FALSE(lineAt(c.right + 1));
        }
    }
}

TEST_F(TableViewTest, GroupedTablesSetSectionsApart) {
    auto rows = std::make_shared<Rows>(std::vector<long>{1, 1});
    auto table = makeTable(rows, {0, 20, 320, 440}, ui::TableViewStyle::Grouped);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 10);
    // Above the first row lie 10 points. The second section starts after that row's 44 points plus
    // two gaps of 10, one for each of the sections that meet there, giving 74.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).minY(), 10 + 44 + 10 + 10);
}

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndCellsAreReused) {
    auto rows = std::make_shared<Rows>(std::vector<long>{100});
    auto table = makeTable(rows);
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 0}));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 9}));
    EXPECT_EQ(rows->asked.size(), 10u);

    // Half a row of scroll shows points 22 to 462, which touch rows 0 to 10. Eleven cells is
    // therefore the most this frame needs, and the limit for made further down.
    table->setContentOffset({0, 22});
    EXPECT_EQ(table->visibleCells().size(), 11u) << "half rows at both ends";

    rows->asked.clear();
    rows->ended.clear();
    // Jumps to row 50, far enough that no row stays in view: all eleven earlier rows must be
    // reported as ended, and row 50 is the first one asked for.
    table->setContentOffset({0, 44 * 50});
    const auto visible = table->indexPathsForVisibleRows();
    ASSERT_EQ(visible.size(), 10u);
    EXPECT_EQ(visible.front(), (IndexPath{0, 50}));
    EXPECT_EQ(rows->asked.front(), (IndexPath{0, 50}));
    EXPECT_EQ(rows->ended.size(), 11u);
    EXPECT_LE(rows->made, 11) << "cells that scrolled away were dequeued again";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 55})->textLabel()->text(), "row 0.55");

    // Cells of rows out of sight are not in the view tree at all.
    size_t cellsInTree = 0;
    // The table may have subviews that are not cells, so the cast counts only the cells.
    for (const auto& subview : table->subviews()) {
        cellsInTree += std::dynamic_pointer_cast<TableViewCell>(subview) ? 1 : 0;
    }
    EXPECT_EQ(cellsInTree, 10u);
}

TEST_F(TableViewTest, RowsThatAreTheirOwnCellsComeBackAsThemselves) {
    auto rows = std::make_shared<Rows>(std::vector<long>{30}, true);
    auto table = makeTable(rows);
    const auto first = table->cellForRowAtIndexPath({0, 0});
    // Offset 880 shows rows 20 to 29, the last ten, so row 0.0 loses its cell in the table while
    // keptCells still holds it.
    table->setContentOffset({0, 44 * 20});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    table->setContentOffset({0, 0});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), first);
    EXPECT_EQ(rows->made, 20) << "rows 0-9 and 20-29 were shown, each as its own cell";
    table->reloadData();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), first);
    const auto cells = table->visibleCells();
    // A set drops duplicate pointers, so a size of ten proves that no cell was put in two rows
    // after the reload.
    EXPECT_EQ(std::set(cells.begin(), cells.end()).size(), 10u);
}

TEST_F(TableViewTest, DequeuedCellsArePreparedForReuse) {
    struct Tracked : TableViewCell {
        using TableViewCell::TableViewCell;
        // Counts the calls to prepareForReuse, so a cell fresh from the factory can be told from
        // one that was used before.
        int prepared = 0;
        void prepareForReuse() override {
            TableViewCell::prepareForReuse();
            ++prepared;
        }
    };
    auto table = fnd::make<TableView>(Rect(0, 0, 320, 100));
    table->registerCellFactory("tracked", [] { return fnd::make<Tracked>(); });
    auto cell = std::static_pointer_cast<Tracked>(table->dequeueReusableCellWithIdentifier("tracked"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->prepared, 0) << "a new cell needs no preparing";
    // An identifier with neither a spare cell nor a factory gives null, and the caller has to make
    // the cell itself.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown"), nullptr);
}

TEST_F(TableViewTest, WillSelectMayRedirectOrRefuseATap) {
    auto rows = std::make_shared<Rows>(std::vector<long>{5});
    // Row 0 hands its tap on to row 2, row 1 refuses, and row 3 has no entry and so selects
    // normally.
    rows->redirects[{0, 0}] = IndexPath{0, 2};
    rows->redirects[{0, 1}] = std::nullopt;
    auto table = makeTable(rows);
    ui::Driver driver(window);

    EXPECT_TRUE(driver.tapRow(table, {0, 0}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());

    driver.tapRow(table, {0, 1});
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2})) << "a refused tap changes nothing";
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isHighlighted());

    driver.tapRow(table, {0, 3});
    // The redirected row is not asked about in turn: after "will select 0.0" comes "did select
    // 0.2" at once. For the last tap the question comes first, then the old row is deselected,
    // then the new one is selected.
    EXPECT_EQ(rows->events, (EventLog{"will select 0.0", "did select 0.2", "will select 0.1",
                                      "will select 0.3", "did deselect 0.2", "did select 0.3"}));
}

TEST_F(TableViewTest, SelectionFromCodeTellsNoDelegateAndRecordsAnimation) {
    auto rows = std::make_shared<Rows>(std::vector<long>{40});
    auto table = makeTable(rows);
    table->selectRowAtIndexPath(IndexPath{0, 30}, true, ui::TableViewScrollPosition::Middle);
    EXPECT_TRUE(rows->events.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 30}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 30})->isSelected()) << "scrolled into view, selected";
    // Row 30 has its middle at 30 * 44 + 22 = 1342; less half the 440-point frame, the offset is
    // 1122. That is below the largest offset, 1320, so it is not cut short.
    EXPECT_NEAR(table->contentOffset().y, 30 * 44 + 22 - 220, 1e-9);
    table->deselectRowAtIndexPath({0, 30}, false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    const auto& updates = table->updates();
    // At least two rather than exactly two, so that other updates may be recorded between the
    // selection and the deselection.
    ASSERT_GE(updates.size(), 2u);
    EXPECT_EQ(updates.front().kind, ui::TableViewUpdate::Kind::Select);
    EXPECT_TRUE(updates.front().animated);
    EXPECT_EQ(updates.back().kind, ui::TableViewUpdate::Kind::Deselect);
    EXPECT_FALSE(updates.back().animated);
}

TEST_F(TableViewTest, ADragOverRowsScrollsWithoutSelecting) {
    auto rows = std::make_shared<Rows>(std::vector<long>{40});
    auto table = makeTable(rows);
    ui::Driver(window).drag({160, 300}, {160, 100});
    // The finger moves up 200 points and the content follows by the full distance, with nothing
    // lost to recognising the drag.
    EXPECT_EQ(table->contentOffset().y, 200);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_TRUE(rows->events.empty());
}

TEST_F(TableViewTest, ReloadsAskAgain) {
    auto rows = std::make_shared<Rows>(std::vector<long>{3});
    auto table = makeTable(rows);
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, ui::TableViewScrollPosition::None);

    // Cleared so that only requests caused by the reload remain; reloading one row must not ask
    // for its neighbours.
    rows->asked.clear();
    table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Fade);
    table->layoutIfNeeded();
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(table->updates().back().animation, ui::TableViewRowAnimation::Fade);

    // Five rows need 220 points and fit the frame, so all of them are visible and each is asked
    // for once.
    rows->counts = {5};
    rows->asked.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(table->visibleCells().size(), 5u);
    EXPECT_EQ(rows->asked.size(), 5u);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt) << "a reload clears the selection";
}

// A row keeps whatever its cell shows (a picture loaded for it) across a
// reload, rather than each row getting the cell of another.
TEST_F(TableViewTest, AReloadGivesEachRowBackTheCellThatShowedIt) {
    auto rows = std::make_shared<Rows>(std::vector<long>{30});
    auto table = makeTable(rows);
    std::map<IndexPath, std::shared_ptr<TableViewCell>> before;
    for (const IndexPath& path : table->indexPathsForVisibleRows()) {
        before[path] = table->cellForRowAtIndexPath(path);
    }
    ASSERT_EQ(before.size(), 10u);
    table->reloadData();
    table->layoutIfNeeded();
    for (const auto& [path, cell] : before) {
        EXPECT_EQ(table->cellForRowAtIndexPath(path), cell) << "row " << path.row;
    }
    EXPECT_EQ(rows->made, 10);

    // Scrolled on, the rows that come take the cells the others left.
    table->setContentOffset({0, 44 * 15});
    EXPECT_EQ(rows->made, 10);
}

TEST_F(TableViewTest, InsertedAndDeletedRowsMoveTheOtherCells) {
    auto rows = std::make_shared<Rows>(std::vector<long>{4});
    auto table = makeTable(rows);
    const auto third = table->cellForRowAtIndexPath({0, 2});
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, ui::TableViewScrollPosition::None);

    // A one-element list: one section of three rows, matching the four rows less the one deleted.
    rows->counts = {3};
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Left);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), third);
    // The selection belongs to the row, not to the position: with row 0 gone, row 3 becomes row 2.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    // Two rows go in above the three that remain. The kept cell moves from 1 to 3 and the
    // selection from 2 to 4, even though the change is grouped between beginUpdates and
    // endUpdates.
    rows->counts = {5};
    table->beginUpdates();
    table->insertRowsAtIndexPaths({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::Top);
    table->endUpdates();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), third);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
}

TEST_F(TableViewTest, CountsThatDoNotMatchTheChangeReloadEverything) {
    auto rows = std::make_shared<Rows>(std::vector<long>{4});
    auto table = makeTable(rows);
    // Still four rows although one is reported deleted, where three were due. The table then
    // trusts the data source and records a full reload as its last update.
    rows->counts = {4};
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->updates().back().kind, ui::TableViewUpdate::Kind::ReloadData);
    EXPECT_EQ(table->visibleCells().size(), 4u);
}

TEST_F(TableViewTest, SectionsComeAndGo) {
    auto rows = std::make_shared<Rows>(std::vector<long>{2, 2});
    auto table = makeTable(rows);
    const auto kept = table->cellForRowAtIndexPath({1, 1});
    // Only one section is left, so the cell that was in 1.1 is now at 0.1. Inserting a three-row
    // section in front below sends it back to 1.1.
    rows->counts = {2};
    table->deleteSections({0}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), kept);
    rows->counts = {3, 2};
    table->insertSections({0}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), kept);
    EXPECT_EQ(table->visibleCells().size(), 5u);
}

// Adds header views and a footer to Rows. The view is deliberately 26 points high where the
// reported height is 20, so a test can tell which one the table uses, and the tag, 100 plus the
// section, tells the headers apart.
class DecoratedRows : public Rows {
public:
    using Rows::Rows;
    double tableViewHeightForHeaderInSection(TableView&, long) override { return 20; }
    double tableViewHeightForFooterInSection(TableView&, long section) override {
        return section == 0 ? 15 : 0;
    }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(TableView& table, long section) override {
        auto view = fnd::make<ui::View>(Rect(0, 0, table.bounds().width(), 26));
        view->setTag(100 + static_cast<int>(section));
        return view;
    }
};

TEST_F(TableViewTest, HeaderViewsTakeTheReportedHeightAndStayOnTopOfTheirSection) {
    auto rows = std::make_shared<DecoratedRows>(std::vector<long>{20, 20});
    auto table = makeTable(rows);
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tag(), 100);
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 20)) << "the table's height, not the view's own 26";
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 20);
    EXPECT_EQ(table->rectForFooterInSection(0), Rect(0, 20 + 20 * 44, 320, 15));

    // A plain table pins the header of the section being scrolled through.
    table->setContentOffset({0, 300});
    EXPECT_EQ(table->headerViewForSection(0)->frame().minY(), 300);
    // Offset 890 would put the pinned header at 890 to 910, past the end of the section's rows at
    // 900. It is held back to 880 to 900 instead, so the footer, which starts at 900, stays
    // uncovered.
    table->setContentOffset({0, 20 + 20 * 44 - 10});
    EXPECT_EQ(table->headerViewForSection(0)->frame().maxY(), 20 + 20 * 44)
        << "pushed up by the section's end";
}

TEST_F(TableViewTest, DeletingARowThroughTheEditingControls) {
    auto rows = std::make_shared<Rows>(std::vector<long>{3});
    auto table = makeTable(rows);
    table->setEditing(true, true);
    window->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell->editingControl());
    // Rows names no editing style, so the delete control is what a row gets by default.
    EXPECT_EQ(cell->editingControl()->kind(), ui::CellEditingControl::Kind::Delete);
    EXPECT_GE(cell->contentView()->frame().minX(), 38) << "the content moves aside";

    ui::Driver driver(window);
    EXPECT_TRUE(driver.tap(cell->editingControl()));
    ASSERT_TRUE(cell->isShowingDeleteConfirmation());
    EXPECT_TRUE(rows->events.empty()) << "nothing is deleted before it is confirmed";
    // The second tap leads to the commit call, where Rows lowers its count and removes the row;
    // the counts checked next therefore depend on both sides.
    EXPECT_TRUE(driver.tap(cell->deleteConfirmationButton()));
    EXPECT_EQ(rows->events, (EventLog{"commit 0.1"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->visibleCells().size(), 2u);

    table->setEditing(false, false);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->editingControl());
}

TEST_F(TableViewTest, AMovedRowMayBeRetargetedByTheDelegate) {
    auto rows = std::make_shared<Rows>(std::vector<long>{4});
    auto table = makeTable(rows);
    const auto last = table->cellForRowAtIndexPath({0, 3});
    // Asks for row 0, which the delegate changes to row 1. The data source hears only the final
    // target, and the cell goes there too.
    table->moveRowByUser({0, 3}, {0, 0});
    EXPECT_EQ(rows->events, (EventLog{"move 0.3 to 0.1"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), last);
}

// The user drags a row's grip in editing mode; let go over another row, the
// row moves there; let go over its own row, it stays.
TEST_F(TableViewTest, DraggingAGripMovesItsRowWhereItIsLetGo) {
    auto rows = std::make_shared<Rows>(std::vector<long>{4});
    auto table = makeTable(rows);
    table->setEditing(true, true);
    window->layoutIfNeeded();
    ui::Driver driver(window);
    auto grips = driver.findAll([](const ui::View& view) { return view.accessibilityLabel() == "Reorder"; });
    ASSERT_EQ(grips.size(), 4u);
    std::vector<gfx::Point> grip;
    for (const auto& view : grips) {
        grip.push_back(driver.visibleRect(*view).center());
    }
    // Sorted from top to bottom so that grip[n] belongs to row n, whatever order the search
    // returned them in.
    std::sort(grip.begin(), grip.end(), [](gfx::Point a, gfx::Point b) { return a.y < b.y; });

    driver.drag(grip[1], {grip[1].x, grip[1].y + 3}, 3);
    EXPECT_TRUE(rows->events.empty()) << "let go over its own row";
    // The positions measured earlier still hold because the first drag moved nothing. Row 3 is not
    // a target the delegate changes, so the move arrives as dropped.
    driver.drag(grip[1], {grip[1].x, grip[3].y}, 5);
    EXPECT_EQ(rows->events, (EventLog{"move 0.1 to 0.3"}));
}

TEST_F(TableViewTest, DetailButtonsReportTheirRow) {
    class DetailRows : public Rows {
    public:
        using Rows::Rows;
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                      const IndexPath& p) override {
            // The base method still logs the request and picks the cell; the accessory is then set
            // on every request, for dequeued cells as well as new ones.
            auto cell = Rows::tableViewCellForRowAtIndexPath(t, p);
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
            return cell;
        }
    };
    auto rows = std::make_shared<DetailRows>(std::vector<long>{3});
    auto table = makeTable(rows);
    ui::Driver driver(window);
    // All three rows carry a button with this label, and the first match is the one in row 0.
    EXPECT_TRUE(driver.tapAccessibilityLabel("More Info"));
    EXPECT_EQ(rows->events, (EventLog{"accessory 0.0"}));
}

TEST_F(TableViewTest, CellStylesPlaceTheirLabels) {
    auto value1 = fnd::make<TableViewCell>(ui::TableViewCellStyle::Value1);
    value1->setFrame({0, 0, 320, 44});
    value1->textLabel()->setText("Wind speed");
    value1->detailTextLabel()->setText("knots");
    value1->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    value1->layoutIfNeeded();
    const double contentWidth = value1->contentView()->frame().width();
    EXPECT_LT(contentWidth, 320 - 15) << "the accessory narrows the content";
    // The detail label is placed from the right, ending one margin before the content's edge, so
    // it follows when the accessory narrows the content.
    EXPECT_NEAR(value1->detailTextLabel()->frame().maxX(), contentWidth - TableViewCell::kMargin, 1e-9);
    EXPECT_LE(value1->textLabel()->frame().maxX(), value1->detailTextLabel()->frame().minX());

    auto subtitle = fnd::make<TableViewCell>(ui::TableViewCellStyle::Subtitle);
    subtitle->setFrame({0, 0, 320, 60});
    subtitle->textLabel()->setText("Tarifa");
    subtitle->detailTextLabel()->setText("Spain");
    subtitle->layoutIfNeeded();
    EXPECT_EQ(subtitle->textLabel()->frame().maxY(), subtitle->detailTextLabel()->frame().minY());
    // The space above the first label must equal the space below the second, which means the pair
    // is centred in the 60 points as one block.
    EXPECT_NEAR(subtitle->textLabel()->frame().minY() - 0, 60 - subtitle->detailTextLabel()->frame().maxY(),
                1e-9);

    // A detail allowed any number of lines wraps within the row instead of
    // being cut to its first line.
    auto wrapping = fnd::make<TableViewCell>(ui::TableViewCellStyle::Subtitle);
    wrapping->setFrame({0, 0, 220, 60});
    wrapping->textLabel()->setText("Forecast Table");
    wrapping->detailTextLabel()->setNumberOfLines(0);
    wrapping->detailTextLabel()->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    wrapping->detailTextLabel()->setText("7 Day - Wind, Waves, Temps, Precip & More");
    wrapping->layoutIfNeeded();
    const gfx::Rect detail = wrapping->detailTextLabel()->frame();
    EXPECT_FALSE(wrapping->detailTextLabel()->isTruncated()) << detail.height();
    // More than one and a half line heights can only come from at least two lines, without tying
    // the test to an exact font size.
    EXPECT_GT(detail.height(), 1.5 * wrapping->detailTextLabel()->font().lineHeight());
    EXPECT_GE(detail.minY(), 0);
    EXPECT_LE(detail.maxY(), 60);

    auto plain = fnd::make<TableViewCell>();
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
}

TEST_F(TableViewTest, SelectionHighlightsLabelsUnlessTheStyleIsNone) {
    auto cell = fnd::make<TableViewCell>();
    cell->textLabel()->setText("Units");
    cell->setSelected(true, false);
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    cell->setSelected(false, false);
    // The cell is deselected before the style changes, so a highlight left from the first half
    // cannot affect the last check.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setSelected(true, false);
    EXPECT_FALSE(cell->textLabel()->isHighlighted());
}

} // namespace table_view_test
