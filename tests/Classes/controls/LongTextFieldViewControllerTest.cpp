/*
 * Checks the editor for one long text, from the layout of its single row to what its delegate
 * hears. Each case pushes the editor prepared in SetUp, types through the driver and leaves by a
 * bar button. Save has to hand the whole text over once, and Cancel nothing. The transition is
 * finished before the recorder is read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/LongTextFieldViewController.h"
#include "EditorTestSupport.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

namespace long_text_field_test {

class TextRecorder : public LongTextFieldViewControllerDelegate {
public:
    void takeNewString(const std::string& string) override { strings.push_back(string); }
    std::vector<std::string> strings;
};

class LongTextFieldViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        recorder = std::make_shared<TextRecorder>();
        editor = LongTextFieldViewController::initWithStyle(ui::TableViewStyle::Grouped);
        // The text is set before the editor is pushed, so it is there when the text view appears.
        editor->setString("Gusty in the afternoon");
        editor->setDelegate(recorder);
    }
    std::shared_ptr<TextRecorder> recorder;
    std::shared_ptr<LongTextFieldViewController> editor;
};

TEST_F(LongTextFieldViewControllerTest, TheTextViewTakesTheFocusWithTheCaretAtTheEndAndSaveHandsTheTextOver) {
    push(editor);
    const auto& view = editor->textView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), gfx::Rect(10, 10, 280, 161));
    EXPECT_EQ(view->font(), gfx::Font::systemFont(14));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::isVisible());
    // The starting text has 22 characters, so an empty range at 22 is a caret behind the last one.
    EXPECT_EQ(view->selectedRange(), (ui::TextRange{22, 0}));
    const auto table = editor->tableView();
    // The row is as high as the text view plus its margin of 10 above and below: 10 + 161 + 10 =
    // 181.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 181);
    const auto cell = table->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->reuseIdentifier(), "LongTextFieldCellIdentifier");
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);

    ui::Driver driver;
    ASSERT_TRUE(driver.typeText(", calm at night"));
    driver.pressReturn();
    driver.typeText("Rain");
    ASSERT_TRUE(driver.tapBarButton("Save"));
    finishTransition();
    // Return adds a line break here rather than ending the edit, and the typed text follows the
    // original because the caret started at the end.
    EXPECT_EQ(recorder->strings, std::vector<std::string>{"Gusty in the afternoon, calm at night\nRain"});
    EXPECT_TRUE(editorClosed());
}

TEST_F(LongTextFieldViewControllerTest, CancelLeavesTheDelegateUntoldAndTheRowCannotBeSelected) {
    push(editor);
    ui::Driver driver;
    // Something is typed first, so that Cancel has a change to drop.
    driver.typeText(" and more");
    EXPECT_FALSE(editor->tableViewWillSelectRowAtIndexPath(*editor->tableView(), {0, 0}));
    ASSERT_TRUE(driver.tapBarButton("Cancel"));
    finishTransition();
    EXPECT_TRUE(recorder->strings.empty());
}

} // namespace long_text_field_test
