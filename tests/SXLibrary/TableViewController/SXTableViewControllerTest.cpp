/*
 * Exercises a table screen made of sections and rows: hiding, lookups, heights, headers, taps,
 * selection, the activity display and the reports that broken calls leave. Many tests load a form
 * of three sections, change its rows or sections, and compare what the screen answers as data
 * source and delegate with what the table holds. The screen's answers follow a hidden flag at
 * once, but the table keeps its old counts until reloadData(), so the order of hiding, reloading
 * and asking matters. Tests that tap show the screen in a window through the fixture, and the row
 * actions write to a log on the screen.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXContainerTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "SXLibrary/TableViewController/SXTableViewRow.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace sx_table_test {

using ui::IndexPath;

// A form of three sections (a0 a1 a2 | b0 | c0 c1) whose rows record the
// actions performed on this screen.
class FormScreen : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    static std::shared_ptr<FormScreen> make() { return fnd::make<FormScreen>(); }

    void loadView() override {
        SXTableViewController::loadView();
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        sectionA = addSectionWithRows({row("a0"), row("a1"), row("a2")});
        sectionB = addSectionWithRows({row("b0")});
        sectionC = addSectionWithRows({row("c0"), row("c1")});
    }

    // Makes a row and files it under its text for the tests to find, without adding it to a
    // section. Using a name twice replaces the map entry, though a section holding the first row
    // keeps it.
    std::shared_ptr<SXTableViewRow> row(const std::string& name) {
        auto made = SXTableViewRow::initWithStyle(ui::TableViewCellStyle::Default);
        made->textLabel()->setText(name);
        rows[name] = made;
        return made;
    }

    void willTap(SXTableViewRow& row) { log.push_back("will " + row.textLabel()->text()); }
    void didTap(SXTableViewRow& row) { log.push_back("did " + row.textLabel()->text()); }
    // Throws so that a test can see how an exception from an action is handled.
    void failingTap(SXTableViewRow&) { throw std::runtime_error("row action failed"); }

    std::map<std::string, std::shared_ptr<SXTableViewRow>> rows;
    std::shared_ptr<SXTableViewSection> sectionA, sectionB, sectionC;
    std::vector<std::string> log;
};

// Another screen class, whose actions must not run on a FormScreen.
class OtherScreen : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    void didTap(SXTableViewRow&) { ++taps; }
    int taps = 0;
};

// A missing cell becomes "(none)", so it shows up as a readable mismatch instead of a null
// dereference.
std::string nameOf(const std::shared_ptr<ui::TableViewCell>& cell) {
    return cell ? cell->textLabel()->text() : "(none)";
}

// What the table shows, section by section, as the screen answers it.
std::vector<std::vector<std::string>> shownRows(FormScreen& screen) {
    // Asks the screen's data source methods rather than the table, whose counts may be out of
    // date. With a1 just hidden, the first list is already a0, a2 without a reload.
    auto& table = *screen.tableView();
    std::vector<std::vector<std::string>> shown;
    for (long s = 0; s < screen.numberOfSectionsInTableView(table); ++s) {
        shown.emplace_back();
        for (long r = 0; r < screen.tableViewNumberOfRowsInSection(table, s); ++r) {
            shown.back().push_back(nameOf(screen.tableViewCellForRowAtIndexPath(table, {s, r})));
        }
    }
    return shown;
}

class SXTableViewControllerTest : public velmora::test::SXScreenTest {
protected:
    // Loads the form without a window, which is enough for tests that do not tap. Asking for the
    // view runs loadView(), and the frame is set by hand because the table starts with an empty
    // one.
    std::shared_ptr<FormScreen> loadedScreen() {
        auto screen = FormScreen::make();
        screen->view();
        screen->tableView()->setFrame({0, 0, 320, 480});
        return screen;
    }
};

TEST_F(SXTableViewControllerTest, VisibleIndexesSkipHiddenSectionsAndRows) {
    struct Case {
        const char* what;
        std::set<std::string> hiddenRows;
        std::set<char> hiddenSections;
        std::vector<std::vector<std::string>> shown;
    };
    // A hidden section drops out and later ones move up, but a section whose rows are all hidden
    // stays as an empty one. In the last case A is gone, B is section 0 with no rows and C is
    // section 1.
    const std::vector<Case> cases = {
        {"nothing hidden", {}, {}, {{"a0", "a1", "a2"}, {"b0"}, {"c0", "c1"}}},
        {"second of three rows", {"a1"}, {}, {{"a0", "a2"}, {"b0"}, {"c0", "c1"}}},
        {"first and last rows", {"a0", "a2"}, {}, {{"a1"}, {"b0"}, {"c0", "c1"}}},
        {"middle section", {}, {'B'}, {{"a0", "a1", "a2"}, {"c0", "c1"}}},
        {"first section", {}, {'A'}, {{"b0"}, {"c0", "c1"}}},
        {"a section's every row", {"c0", "c1"}, {}, {{"a0", "a1", "a2"}, {"b0"}, {}}},
        {"every section", {}, {'A', 'B', 'C'}, {}},
        {"rows of a hidden section", {"b0"}, {'A'}, {{}, {"c0", "c1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh screen for each case keeps hidden flags from carrying over.
        auto screen = loadedScreen();
        for (const auto& name : c.hiddenRows) {
            screen->rows[name]->setHidden(true);
        }
        screen->sectionA->setHidden(c.hiddenSections.contains('A'));
        screen->sectionB->setHidden(c.hiddenSections.contains('B'));
        screen->sectionC->setHidden(c.hiddenSections.contains('C'));
        EXPECT_EQ(shownRows(*screen), c.shown);

        // The table itself, after the reload the screen owes it.
        auto& table = *screen->tableView();
        table.reloadData();
        // These count checks are fatal because the loops use the table's counts to index into the
        // expected lists.
        ASSERT_EQ(table.numberOfSections(), static_cast<long>(c.shown.size()));
        for (long s = 0; s < table.numberOfSections(); ++s) {
            ASSERT_EQ(table.numberOfRowsInSection(s),
                      static_cast<long>(c.shown[static_cast<size_t>(s)].size()));
            for (long r = 0; r < table.numberOfRowsInSection(s); ++r) {
                const auto expected = screen->rows[c.shown[static_cast<size_t>(s)][static_cast<size_t>(r)]];
                // Compares pointers: the cell the table shows is the model's row object itself,
                // not a copy filled from it.
                EXPECT_EQ(table.cellForRowAtIndexPath({s, r}), expected) << "row " << r << " of " << s;
            }
        }
    }
}

TEST_F(SXTableViewControllerTest, UnhidingAndReloadingRestoresTheOrder) {
    auto screen = loadedScreen();
    auto& table = *screen->tableView();
    screen->rows["a1"]->setHidden(true);
    table.reloadData();
    // With a1 hidden, index 1 belongs to a2; once a1 is back, a2 returns to index 2.
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), screen->rows["a2"]);
    screen->rows["a1"]->setHidden(false);
    table.reloadData();
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), screen->rows["a1"]);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 2}), screen->rows["a2"]);
    EXPECT_EQ(screen->indexPathOfRow(*screen->rows["a2"]), (IndexPath{0, 2}));
}

TEST_F(SXTableViewControllerTest, LookupsOutOfRangeFindNothing) {
    auto screen = loadedScreen();
    screen->sectionB->setHidden(true);
    // sectionAtIndex() counts hidden sections and visibleSectionAtIndex() skips them. With B
    // hidden, raw index 1 is B but visible index 1 is C, and visible index 2 is already past the
    // end.
    EXPECT_EQ(screen->sectionAtIndex(1), screen->sectionB);
    EXPECT_EQ(screen->sectionAtIndex(3), nullptr);
    EXPECT_EQ(screen->visibleSectionAtIndex(1), screen->sectionC);
    EXPECT_EQ(screen->visibleSectionAtIndex(2), nullptr);
    EXPECT_EQ(screen->visibleSectionAtIndex(-1), nullptr);
    EXPECT_EQ(screen->sectionA->rowAtIndex(3), nullptr);
    EXPECT_EQ(screen->sectionA->visibleRowAtIndex(-1), nullptr);
    EXPECT_EQ(screen->sectionA->visibleRowAtIndex(3), nullptr);
    EXPECT_EQ(screen->rowAtIndexPath({5, 0}), nullptr);
    // The row itself is not hidden, but its section is, so it has no place in the table.
    EXPECT_FALSE(screen->indexPathOfRow(*screen->rows["b0"]).has_value());
    // Asking out of range is an ordinary question with an empty answer, unlike the broken calls
    // tested further down, which do leave reports.
    EXPECT_EQ(reports_->count(), 0u);
}

TEST_F(SXTableViewControllerTest, RowHeights) {
    struct Case {
        double height;
        double shown;
    };
    // Both negative heights give the 44-point default. Zero is a real height and collapses the row
    // instead of asking for the default.
    for (const Case& c : std::vector<Case>{{-1, 44}, {-0.5, 44}, {0, 0}, {58, 58}}) {
        SCOPED_TRACE(c.height);
        auto screen = loadedScreen();
        screen->rows["a1"]->setHeight(c.height);
        auto& table = *screen->tableView();
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, {0, 1}), c.shown);
        table.reloadData();
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), c.shown);
        // The next row starts where this one ends, so the changed height moves the layout and not
        // just one rect.
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 2}).minY(), table.rectForRowAtIndexPath({0, 1}).maxY());
    }
}

TEST_F(SXTableViewControllerTest, HeadersAndFootersWithAndWithoutCaptions) {
    struct Case {
        std::optional<std::string> caption;
        double headerHeight, footerHeight, headerViewHeight;
    };
    // An empty caption still counts as a caption and gets the same heights as "Units"; only an
    // absent one takes the other set. The height given to the table (20) and the height of the
    // header view (26) are separate values.
    const std::vector<Case> cases = {
        {"Units", 20, 15, 26},
        {std::nullopt, 22, 22, 1},
        {"", 20, 15, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.value_or("(no caption)"));
        auto screen = loadedScreen();
        screen->setSectionHeaderColor(gfx::Color::withWhite(1, 0.7));
        screen->sectionA->setCaption(c.caption);
        auto& table = *screen->tableView();
        EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 0), c.headerHeight);
        EXPECT_EQ(screen->tableViewHeightForFooterInSection(table, 0), c.footerHeight);

        const auto header = screen->tableViewViewForHeaderInSection(table, 0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame(), gfx::Rect(0, 0, 320, c.headerViewHeight));
        const auto footer = screen->tableViewViewForFooterInSection(table, 0);
        EXPECT_EQ(footer->frame(), gfx::Rect(0, 0, 320, 26));
        EXPECT_EQ(footer->backgroundColor(), gfx::Color::clearColor());
        if (!c.caption) {
            EXPECT_TRUE(header->subviews().empty());
            EXPECT_EQ(header->backgroundColor(), gfx::Color::clearColor());
            // Without a caption there is no label to inspect, and the dereference of the caption
            // below would be invalid.
            continue;
        }
        EXPECT_EQ(table.sectionHeaderHeight(), 26);
        EXPECT_TRUE(header->backgroundColor().isPattern());
        ASSERT_EQ(header->subviews().size(), 1u);
        const auto caption = std::dynamic_pointer_cast<ui::Label>(header->subviews().front());
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->frame(), gfx::Rect(5, 0, 310, 20));
        // A header the table widens or narrows (turned either way) keeps the
        // caption's margin at its right end too.
        for (const double width : {568.0, 320.0}) {
            // With 5 points kept at each end, a width of 568 leaves the caption 558, and going
            // back to 320 leaves 310 again.
            header->setFrame({0, 0, width, c.headerViewHeight});
            EXPECT_EQ(caption->frame(), gfx::Rect(5, 0, width - 10, 20)) << width;
        }
        EXPECT_EQ(caption->text(), *c.caption);
        EXPECT_EQ(caption->font(), gfx::Font::named("ProximaNova-Bold", 16));
        EXPECT_EQ(caption->textColor(), gfx::Color::withWhite(1, 0.7));
        EXPECT_EQ(caption->textAlignment(), gfx::TextAlignment::Left);

        // The table lays the section out by the heights it is told, not by
        // the header view's own.
        table.reloadData();
        EXPECT_EQ(table.rectForHeaderInSection(0).height(), c.headerHeight);
        // Section 0 starts at the top of the table, so its first row begins exactly one header
        // height down.
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).minY(), c.headerHeight);
        EXPECT_EQ(table.rectForFooterInSection(0).height(), c.footerHeight);
    }
}

TEST_F(SXTableViewControllerTest, CaptionBackgroundAndTableStyleFollowTheSystemVersion) {
    struct Case {
        double foundationVersion;
        ui::TableViewStyle style;
        bool tiledCaption;
    };
    // The boundary is exclusive at 993: 993.1 already gives the plain style and a tiled caption,
    // while 993 itself still gives the grouped style and a clear one.
    for (const Case& c : std::vector<Case>{{1047.2, ui::TableViewStyle::Plain, true},
                                           {993.1, ui::TableViewStyle::Plain, true},
                                           {993, ui::TableViewStyle::Grouped, false},
                                           {881, ui::TableViewStyle::Grouped, false}}) {
        SCOPED_TRACE(c.foundationVersion);
        // Has to come before loadedScreen(), where the table and its style are made.
        fnd::Device::setFoundationVersionNumber(c.foundationVersion);
        auto screen = loadedScreen();
        EXPECT_EQ(screen->tableView()->style(), c.style);
        screen->sectionB->setCaption("Wind");
        const auto header = screen->tableViewViewForHeaderInSection(*screen->tableView(), 1);
        EXPECT_EQ(header->backgroundColor().isPattern(), c.tiledCaption);
        if (!c.tiledCaption) {
            EXPECT_EQ(header->backgroundColor(), gfx::Color::clearColor());
        }
    }
}

TEST_F(SXTableViewControllerTest, TapsPerformTheRowsActionsOnTheOwningScreen) {
    auto screen = FormScreen::make();
    auto navigation = showInNavigation(screen);
    // The map is filled by loadView(), so the screen must be shown first; looking up a name too
    // early would insert a null row and dereference it.
    auto& a1 = *screen->rows["a1"];
    a1.setWillSelectRow(&FormScreen::willTap);
    a1.setDidSelectRow(&FormScreen::didTap);
    screen->rows["b0"]->setDidSelectRow(&FormScreen::didTap);
    // A row that joined its section before the section joined a screen has
    // no screen of its own; the screen showing it still performs its actions.
    auto loose = SXTableViewSection::init();
    auto orphan = screen->row("orphan");
    orphan->setDidSelectRow(&FormScreen::didTap);
    loose->addRow(orphan);
    screen->addSection(loose);
    EXPECT_EQ(orphan->parentViewController(), nullptr);
    EXPECT_EQ(a1.parentViewController(), screen);
    // The loose section was added after the first load; the reload lets the table count it as
    // section 3.
    screen->tableView()->reloadData();

    ui::Driver driver;
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {0, 1}));
    // a0 has no actions, so this tap succeeds but leaves nothing in the log.
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {0, 0}));
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {1, 0}));
    ASSERT_TRUE(driver.tapRow(screen->tableView(), {3, 0}));
    // For a1 the will-select action runs before the did-select one; the other rows that log have
    // only the latter.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"will a1", "did a1", "did b0", "did orphan"}));
    // The library leaves the selection where the tap put it.
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (IndexPath{3, 0}));
    EXPECT_EQ(reports_->count(), 0u);

    // Will-select never moves the selection elsewhere.
    EXPECT_EQ(screen->tableViewWillSelectRowAtIndexPath(*screen->tableView(), {0, 1}), (IndexPath{0, 1}));
}

TEST_F(SXTableViewControllerTest, ActionsOfAnotherScreenClassOrThatThrowAreReported) {
    auto screen = FormScreen::make();
    showInNavigation(screen);
    // The member function belongs to a class this screen is not, so the tap must end in an
    // assertion report instead of a call on the wrong type.
    screen->rows["a0"]->setDidSelectRow(&OtherScreen::didTap);
    screen->rows["a1"]->setDidSelectRow(&FormScreen::failingTap);
    // A plain callable gets the screen as its base class and has to cast it itself. This one fits
    // the screen, so it runs normally.
    screen->rows["a2"]->setDidSelectRow([](SXTableViewController& owner, SXTableViewRow& row) {
        dynamic_cast<FormScreen&>(owner).didTap(row);
    });
    ui::Driver driver;
    // The tap itself counts as delivered even when the action is refused or, as with the next row,
    // throws.
    EXPECT_TRUE(driver.tapRow(screen->tableView(), {0, 0}));
    EXPECT_EQ(assertionsFrom("SXTableViewRow.cpp"), 1u);
    EXPECT_TRUE(driver.tapRow(screen->tableView(), {0, 1}));
    EXPECT_EQ(reports_->countContaining("row action failed"), 1u);
    EXPECT_TRUE(driver.tapRow(screen->tableView(), {0, 2}));
    // Only the third row logs, which also shows that the two failures before it did not stop later
    // actions.
    EXPECT_EQ(screen->log, std::vector<std::string>{"did a2"});
}

TEST_F(SXTableViewControllerTest, SelectAndDeselectCellInRow) {
    auto screen = loadedScreen();
    auto& table = *screen->tableView();
    screen->rows["a1"]->setHidden(true);
    table.reloadData();
    // Clears the record so that the count of two below covers just the select and the deselect.
    table.clearUpdates();
    screen->selectCellInRow(*screen->rows["c1"]);
    // Hiding a1 shifts rows within section 0 only, so c1 keeps its path.
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{2, 1}));
    screen->deselectCellInRow(*screen->rows["c1"]);
    EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
    ASSERT_EQ(table.updates().size(), 2u);
    EXPECT_EQ(table.updates()[0].kind, ui::TableViewUpdate::Kind::Select);
    // Selecting is animated and deselecting is not.
    EXPECT_TRUE(table.updates()[0].animated);
    EXPECT_EQ(table.updates()[1].kind, ui::TableViewUpdate::Kind::Deselect);
    EXPECT_FALSE(table.updates()[1].animated);
    // A row the table does not show is not selected.
    screen->selectCellInRow(*screen->rows["a1"]);
    EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
}

TEST_F(SXTableViewControllerTest, AddSectionWithRowsStopsAtTheFirstMissingRow) {
    auto screen = FormScreen::make();
    screen->view();
    // Removes the three sections built by loadView(), so the counts below start from zero.
    screen->removeAllSections();
    EXPECT_TRUE(screen->sections().empty());
    auto one = screen->row("1"), two = screen->row("2"), three = screen->row("3"), four = screen->row("4");
    // The null works as an end mark: one, two and three are added, and four is dropped although it
    // is a valid row.
    auto section = screen->addSectionWithRows({one, two, three, nullptr, four});
    ASSERT_EQ(screen->sections().size(), 1u);
    EXPECT_EQ(section, screen->sections().front());
    EXPECT_EQ(section->rows(), (std::vector<std::shared_ptr<SXTableViewRow>>{one, two, three}));
    EXPECT_EQ(section->parentViewController(), screen);
    EXPECT_EQ(three->parentViewController(), screen);

    // With the null in first place the section has no rows, yet it is still created and added to
    // the screen.
    const auto empty = screen->addSectionWithRows({nullptr, four});
    EXPECT_EQ(screen->sections().size(), 2u);
    EXPECT_TRUE(empty->rows().empty());
    // A null in this list is accepted silently, whereas addRow(nullptr) is reported as an
    // assertion.
    EXPECT_EQ(reports_->count(), 0u);
}

TEST_F(SXTableViewControllerTest, BrokenPreconditionsAreReportedAndSurvived) {
    // Before the view exists there is no section list.
    auto screen = FormScreen::make();
    auto early = SXTableViewSection::init();
    // The view has not been asked for yet. The section is given its parent but is not kept, so the
    // call is only half carried out, and one assertion is recorded.
    screen->addSection(early);
    EXPECT_EQ(assertionsFrom("SXTableViewController.cpp"), 1u);
    EXPECT_EQ(early->parentViewController(), screen);
    EXPECT_TRUE(screen->sections().empty());
    // The count can be asked for before loading and is zero; a throwaway table serves as the
    // argument.
    EXPECT_EQ(screen->numberOfSectionsInTableView(*fnd::make<ui::TableView>()), 0);

    screen->view();
    // Counted after loading, so the comparison below shows that the null added nothing.
    const size_t built = screen->sections().size();
    screen->addSection(nullptr);
    EXPECT_EQ(assertionsFrom("SXTableViewController.cpp"), 2u);
    EXPECT_EQ(screen->sections().size(), built);

    screen->sectionA->addRow(nullptr);
    // The section has three rows, so index 3 is one past the end. Together with the null row this
    // makes two reports and leaves the rows as they were.
    screen->sectionA->removeRowAtIndex(3);
    EXPECT_EQ(assertionsFrom("SXTableViewSection.cpp"), 2u);
    EXPECT_EQ(screen->sectionA->rows().size(), 3u);
    // A valid index still works after the refused calls: a0 goes and a1 becomes the first row.
    screen->sectionA->removeRowAtIndex(0);
    EXPECT_EQ(screen->sectionA->rows().front(), screen->rows["a1"]);
}

TEST_F(SXTableViewControllerTest, ShowSubCellsListViewNeedsAContainerRowWithAList) {
    auto screen = FormScreen::make();
    auto navigation = showInNavigation(screen);
    const auto white = gfx::Color::whiteColor();
    auto withoutList = SXContainerTableCell::initWithStyle(ui::TableViewCellStyle::Default, white, white);

    // Two different failures, one report each: a0 is not a container row, and the second row is a
    // container without a list.
    screen->showSubCellsListView(*screen->rows["a0"]);
    screen->showSubCellsListView(*withoutList);
    // Gives a push time to happen, so that a stack still holding one controller means none was
    // started.
    advance(1);
    EXPECT_EQ(assertionsFrom("SXTableViewController.cpp"), 2u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    auto withList = SXContainerTableCell::initWithStyle(ui::TableViewCellStyle::Default, white, white);
    withList->label()->setText("Wind unit");
    auto list = SXMultiSelectionListViewController::init();
    withList->setSubCellListViewController(list);
    screen->showSubCellsListView(*withList);
    advance(1);
    // Once the list is on top it knows the row it was opened from and carries that row's label
    // text as its title.
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(list->parentCell(), withList);
    EXPECT_EQ(list->navigationItem()->title(), "Wind unit");
    // Still two: the successful call adds no report to those of the failed ones.
    EXPECT_EQ(assertionsFrom("SXTableViewController.cpp"), 2u);
}

TEST_F(SXTableViewControllerTest, ActivityReplacesTheTable) {
    auto screen = loadedScreen();
    // The label and spinner are the same objects throughout, so these references show each later
    // change of state.
    const auto& label = *screen->activityText();
    const auto& spinner = *screen->activityIndicator();
    EXPECT_FALSE(screen->activityInProgress());
    EXPECT_TRUE(label.isHidden());
    EXPECT_TRUE(spinner.isHidden());

    screen->startActivityWithText("Loading alerts...");
    EXPECT_TRUE(screen->activityInProgress());
    EXPECT_EQ(label.text(), "Loading alerts...");
    EXPECT_FALSE(label.isHidden());
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());

    // Starts are not counted: a second one without a stop between them is still ended by a single
    // stop.
    screen->startActivityWithText("Still loading");
    screen->stopActivity();
    EXPECT_FALSE(screen->activityInProgress());
    EXPECT_TRUE(label.isHidden());
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_TRUE(spinner.isHidden());
    // A stop with nothing running is accepted and leaves the flag off.
    screen->stopActivity();
    EXPECT_FALSE(screen->activityInProgress());
}

TEST_F(SXTableViewControllerTest, ViewGeometryOnPhoneAndTablet) {
    struct Case {
        fnd::DeviceIdiom idiom;
        gfx::Rect spinner, label;
    };
    // Both labels start at 20, 35 and only their sizes differ. On the phone 20 + 280 leaves
    // another 20 of a 320-point width, and the 37-point spinner at 141 is centred in it to within
    // half a point.
    for (const Case& c :
         std::vector<Case>{{fnd::DeviceIdiom::Phone, {141, 121, 37, 37}, {20, 35, 280, 287}},
                           {fnd::DeviceIdiom::Tablet, {338, 387, 37, 37}, {20, 35, 672, 612}}}) {
        SCOPED_TRACE(c.idiom == fnd::DeviceIdiom::Tablet ? "tablet" : "phone");
        // Set before the view is loaded, because the frames checked below depend on it.
        fnd::Device::setIdiom(c.idiom);
        auto screen = SXTableViewController::init();
        const auto root = screen->view();
        // The root view is still empty, so the frames below differ by device idiom and not by the
        // root's size.
        EXPECT_EQ(root->frame(), gfx::Rect());
        EXPECT_FALSE(root->isMultipleTouchEnabled());
        EXPECT_EQ(screen->activityIndicator()->frame(), c.spinner);
        EXPECT_EQ(screen->activityIndicator()->style(), ui::ActivityIndicatorViewStyle::WhiteLarge);
        EXPECT_TRUE(screen->activityIndicator()->hidesWhenStopped());
        const auto& label = *screen->activityText();
        EXPECT_EQ(label.frame(), c.label);
        EXPECT_EQ(label.font(), gfx::Font::systemFont(14));
        EXPECT_EQ(label.numberOfLines(), 0);
        EXPECT_EQ(label.textAlignment(), gfx::TextAlignment::Center);
        EXPECT_EQ(screen->tableView()->frame(), gfx::Rect());
        EXPECT_EQ(screen->tableView()->dataSource().get(), screen.get());
        EXPECT_EQ(screen->tableView()->tableDelegate().get(), screen.get());
        // Compares the order as well as the members: the two activity views come first and the
        // table last.
        EXPECT_EQ(root->subviews(),
                  (std::vector<std::shared_ptr<ui::View>>{screen->activityIndicator(), screen->activityText(),
                                                          screen->tableView()}));
    }
}

TEST_F(SXTableViewControllerTest, AHiddenFlagWithoutAReloadGetsABlankRow) {
    auto screen = FormScreen::make();
    screen->view();
    auto& table = *screen->tableView();
    // The first section has no caption, so its header takes 22 of the 30 points and only a0 comes
    // into view. The cells for the other rows are therefore not requested until the table grows.
    table.setFrame({0, 0, 320, 30});
    table.layoutIfNeeded();
    ASSERT_EQ(table.visibleCells().size(), 1u);

    // The table still counts three rows in the first section; the model has two.
    screen->rows["a1"]->setHidden(true);
    table.setFrame({0, 0, 320, 480});
    table.layoutIfNeeded();
    // Growing the table makes it ask for rows 1 and 2 by its old count. Index 1 now finds a2, and
    // index 2 finds no row, so a blank cell fills the place and one assertion is recorded.
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), screen->rows["a2"]);
    const auto blank = table.cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->textLabel()->text(), "");
    EXPECT_EQ(assertionsFrom("SXTableViewController.cpp"), 1u);

    // A tap on the blank row runs nothing, not the action of the row that
    // sits at that raw index.
    screen->rows["a2"]->setDidSelectRow(&FormScreen::didTap);
    // a2 is at raw index 2 but at visible index 1. An action run here would mean that the tap was
    // looked up without regard to hidden rows.
    table.selectRowByUser({0, 2});
    EXPECT_TRUE(screen->log.empty());

    table.reloadData();
    table.layoutIfNeeded();
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
    // After the reload the table asks for two rows only, so no further report is added.
    EXPECT_EQ(assertionsFrom("SXTableViewController.cpp"), 1u);
}

} // namespace sx_table_test
