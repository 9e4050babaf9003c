/*
 * Checks a list of values from which one is chosen, with an extra last row that leads to a second
 * editor for adding a value. A value saved there joins the list in order and is marked after a
 * short delay, and the list's own Save then reports the choice. The delegate receives the row
 * together with the list, because adding a value shifts the rows. Other tests cover saving on a
 * tap and saving without a choice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/EditableSelectionListViewController.h"
#include "Classes/controls/TextFieldEditingViewController.h"
#include "EditorTestSupport.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace editable_selection_list_test {

class ChoiceRecorder : public SelectionListViewControllerDelegate {
public:
    // The two vectors grow together, so the same index in both belongs to one call. An empty row
    // means that nothing was chosen, which is not the same as row 0.
    void rowChosen(std::optional<std::size_t> row, const std::vector<std::string>& list) override {
        rows.push_back(row);
        lists.push_back(list);
    }
    std::vector<std::optional<std::size_t>> rows;
    std::vector<std::vector<std::string>> lists;
};

class EditableSelectionListViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        recorder = std::make_shared<ChoiceRecorder>();
        editor = EditableSelectionListViewController::initWithStyle(ui::TableViewStyle::Plain);
        editor->setList({"a", "c"});
        editor->setDelegate(recorder);
    }
    std::shared_ptr<ui::TableViewCell> cell(long row) {
        return editor->tableView()->cellForRowAtIndexPath({0, row});
    }
    std::vector<std::string> shownRows() {
        std::vector<std::string> texts;
        // The rows on screen are the values plus the extra row, so the result is one longer than
        // the list. A check mark is added to the text, which lets one comparison cover order and
        // marking.
        for (long row = 0; row < editor->tableView()->numberOfRowsInSection(0); ++row) {
            const auto shown = cell(row);
            const bool marked = shown->accessoryType() == ui::TableViewCellAccessoryType::Checkmark;
            texts.push_back(shown->textLabel()->text() + (marked ? " \u2713" : ""));
        }
        return texts;
    }
    std::shared_ptr<ChoiceRecorder> recorder;
    std::shared_ptr<EditableSelectionListViewController> editor;
};

TEST_F(EditableSelectionListViewControllerTest, TheLastRowOffersANewValueWhichJoinsInOrderAndIsChosen) {
    EXPECT_EQ(editor->addItemText(), "Other\u2026");
    // The second editor is already there before the list is pushed, and the same one is expected
    // on top after the tap.
    const auto& newValue = editor->newValueController();
    EXPECT_EQ(newValue->fieldKeys(), std::vector<std::string>{"newValue"});
    EXPECT_EQ(newValue->fieldNames(), std::vector<std::string>{"New Item"});
    EXPECT_EQ(newValue->fieldValues(), std::vector<std::string>{""});
    EXPECT_EQ(newValue->tableView()->style(), ui::TableViewStyle::Grouped);

    push(editor);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "c", "Other\u2026"}));
    // The extra row is set apart by its arrow and bold font; a plain value row has neither.
    EXPECT_EQ(cell(2)->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell(2)->textLabel()->font(), gfx::Font::boldSystemFont(19));
    EXPECT_EQ(cell(0)->textLabel()->font(), gfx::Font::systemFont(19));

    ui::Driver driver;
    // Row 2 is one past the last of the two values, which is where the extra row sits.
    ASSERT_TRUE(driver.tapRow(editor->tableView(), {0, 2}));
    finishTransition();
    ASSERT_EQ(navigation->topViewController(), newValue);
    EXPECT_EQ(newValue->view()->backgroundColor(), editor->view()->backgroundColor());
    // No field is tapped first, so the new editor must have its field ready for typing as soon as
    // it is shown.
    ASSERT_TRUE(driver.typeText("b"));
    ASSERT_TRUE(driver.tapBarButton("Save"));
    // The new value goes between its neighbours, at index 1, and moves "c" from 1 to 2. It is in
    // the list at once but carries no mark yet.
    EXPECT_EQ(editor->list(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "b", "c", "Other\u2026"}));
    advance(EditableSelectionListViewController::kSelectNewValueDelay);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "b \u2713", "c", "Other\u2026"}))
        << "shortly after, as if tapped";
    finishTransition();
    ASSERT_EQ(navigation->topViewController(), editor);
    // This Save belongs to the list, now that the second editor is gone; the one before it merely
    // added the value.
    ASSERT_TRUE(driver.tapBarButton("Save"));
    finishTransition();
    ASSERT_EQ(recorder->rows.size(), 1u);
    // Row 1 means "b" in the list handed over with it; in the original list it would have been
    // "c".
    EXPECT_EQ(recorder->rows[0], 1u);
    EXPECT_EQ(recorder->lists[0], (std::vector<std::string>{"a", "b", "c"}));
}

// Both settings are made before the push, as they decide what the view builds.
TEST_F(EditableSelectionListViewControllerTest, WithSaveOnTapATapOnAnotherValueSavesAtOnce) {
    editor->setSaveOnTap(true);
    editor->setInitialSelection(1);
    push(editor);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "c", "Other\u2026"}))
        << "the initial selection is not applied";
    ui::Driver driver;
    // A tap that finds no button returns false, which is how the missing Save shows.
    EXPECT_FALSE(driver.tapBarButton("Save")) << "no Save button";
    // This is the row named as the initial selection. As that was not applied, the tap counts as a
    // new choice and saves.
    ASSERT_TRUE(driver.tapRow(editor->tableView(), {0, 1}));
    finishTransition();
    ASSERT_EQ(recorder->rows.size(), 1u);
    EXPECT_EQ(recorder->rows[0], 1u);
    EXPECT_TRUE(editorClosed());
}

TEST_F(EditableSelectionListViewControllerTest, SavingWithNoValueChosenHandsOverNoChoice) {
    push(editor);
    ASSERT_TRUE(ui::Driver().tapBarButton("Save"));
    finishTransition();
    // The delegate is called even without a choice, exactly once, so it has to cope with an empty
    // row.
    ASSERT_EQ(recorder->rows.size(), 1u);
    EXPECT_EQ(recorder->rows[0], std::nullopt);
}

} // namespace editable_selection_list_test
