/*
 * Checks an editor that lets the user pick one string from a list by moving a checkmark. A case
 * sets the list, the delegate and perhaps an initial selection, pushes the editor and leaves
 * through Save or Cancel. The checkmarks are read from the table's cells, while the saved choice
 * is read from the recorder. The choice is optional, because the editor can be saved with no row
 * marked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/SelectionListViewController.h"
#include "EditorTestSupport.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace selection_list_test {

// What a list editor handed over.
class ChoiceRecorder : public SelectionListViewControllerDelegate {
public:
    // The optional row is stored as it comes, so a Save without a choice still leaves an entry and
    // can be told apart from a Cancel, which leaves none.
    void rowChosen(std::optional<std::size_t> row, const std::vector<std::string>& list) override {
        rows.push_back(row);
        lists.push_back(list);
    }
    std::vector<std::optional<std::size_t>> rows;
    std::vector<std::vector<std::string>> lists;
};

const std::vector<std::string> kSports{"Kiting", "Windsurfing", "Sailing"};

class SelectionListViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        recorder = std::make_shared<ChoiceRecorder>();
        editor = SelectionListViewController::initWithStyle(ui::TableViewStyle::Grouped);
        editor->setList(kSports);
        editor->setDelegate(recorder);
    }
    std::vector<long> checkmarkedRows() {
        std::vector<long> rows;
        for (long row = 0; row < static_cast<long>(kSports.size()); ++row) {
            // The table may have no cell for a row, so the pointer is tested before its accessory
            // is read.
            const auto cell = editor->tableView()->cellForRowAtIndexPath({0, row});
            if (cell && cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    std::shared_ptr<ChoiceRecorder> recorder;
    std::shared_ptr<SelectionListViewController> editor;
};

// Only a selection inside the list puts a checkmark; without one Save hands
// over no choice.
TEST_F(SelectionListViewControllerTest, TheInitialSelectionCheckmarksItsRowAndSaveReportsIt) {
    struct Case {
        long initialSelection;
        std::vector<long> checkmarked;
        std::optional<std::size_t> saved;
    };
    // The list has three rows, so 2 is the last valid index and 3 the first one past the end. -1
    // is what a new editor starts with. Both 3 and -1 lead to no checkmark and an empty choice,
    // whereas 0 has to count as a real one.
    const std::vector<Case> cases{{2, {2}, 2}, {0, {0}, 0}, {3, {}, std::nullopt}, {-1, {}, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE("initial selection " + std::to_string(c.initialSelection));
        recorder->rows.clear();
        // A new editor for each case keeps the selection of the previous one out, and lets the
        // starting value of -1 be checked each time.
        editor = SelectionListViewController::initWithStyle(ui::TableViewStyle::Grouped);
        EXPECT_EQ(editor->initialSelection(), -1);
        editor->setList(kSports);
        editor->setDelegate(recorder);
        editor->setInitialSelection(c.initialSelection);
        push(editor);
        EXPECT_EQ(checkmarkedRows(), c.checkmarked);
        ASSERT_TRUE(ui::Driver().tapBarButton("Save"));
        finishTransition();
        ASSERT_EQ(recorder->rows.size(), 1u);
        EXPECT_EQ(recorder->rows[0], c.saved);
        EXPECT_EQ(recorder->lists[0], kSports);
        EXPECT_TRUE(editorClosed());
    }
}

TEST_F(SelectionListViewControllerTest, ATapMovesTheCheckmarkAndLeavesNoRowSelected) {
    // Row 0 starts with the checkmark, so the tap on row 1 has to remove one mark as well as set
    // another.
    editor->setInitialSelection(0);
    push(editor);
    ui::Driver driver;
    const auto cell = editor->tableView()->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(cell->reuseIdentifier(), "SelectionListCellIdentifier");
    EXPECT_EQ(cell->textLabel()->text(), "Windsurfing");
    ASSERT_TRUE(driver.tapRow(editor->tableView(), {0, 1}));
    EXPECT_EQ(checkmarkedRows(), std::vector<long>{1});
    // The tap selects the row only for a moment: the checkmark carries the choice, and the table's
    // own selection is gone again.
    EXPECT_FALSE(editor->tableView()->indexPathForSelectedRow());
    ASSERT_TRUE(driver.tapRow(editor->tableView(), {0, 1}));
    EXPECT_EQ(checkmarkedRows(), std::vector<long>{1}) << "the checkmarked row keeps it";

    ASSERT_TRUE(driver.tapBarButton("Cancel"));
    finishTransition();
    // The choice was moved before Cancel, so an empty recorder shows that the change was dropped.
    EXPECT_TRUE(recorder->rows.empty());
}

} // namespace selection_list_test
