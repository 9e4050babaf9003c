/*
 * Checks an editor that shows a few labelled text fields and returns their texts under given keys.
 * The fixture fills names, keys and values as parallel lists, in which one index stands for one
 * row, before the editor is pushed. The cases then type through the driver, with a line break
 * acting as the Return key that moves the focus on. Save has to give the delegate one map with all
 * the fields, and Cancel nothing. The last case needs no screen and tests the setters' limits.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/KRTextFieldTableCell.h"
#include "Classes/controls/TextFieldEditingViewController.h"
#include "Classes/server/KRException.h"
#include "EditorTestSupport.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace text_field_editing_test {

class ValuesRecorder : public TextFieldEditingViewControllerDelegate {
public:
    void valuesDidChange(const std::map<std::string, std::string>& values) override {
        saved.push_back(values);
    }
    std::vector<std::map<std::string, std::string>> saved;
};

class TextFieldEditingViewControllerTest : public velmora::test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        recorder = std::make_shared<ValuesRecorder>();
        editor = TextFieldEditingViewController::initWithStyle(ui::TableViewStyle::Grouped);
        editor->setFieldNames({"Name", "Email", "Town"});
        editor->setFieldKeys({"name", "email", "town"});
        editor->setFieldValues({"Kim", "", "Tarifa"});
        // The second argument is the row, so only Email gets this keyboard; the other rows keep
        // ASCIICapable, the default.
        editor->setKeyboardType(ui::KeyboardType::EmailAddress, 1);
        editor->setDelegate(recorder);
    }
    // The field is looked up anew on each call, so a test does not hold on to one from an earlier
    // state of the table.
    std::shared_ptr<ui::TextField> field(long row) { return editor->textFieldAtRow(row); }
    std::shared_ptr<ValuesRecorder> recorder;
    std::shared_ptr<TextFieldEditingViewController> editor;
};

TEST_F(TextFieldEditingViewControllerTest, EachFieldIsALabelledRowAndTheFirstTakesTheFocus) {
    push(editor);
    const std::vector<std::string> names{"Name", "Email", "Town"};
    const std::vector<std::string> values{"Kim", "", "Tarifa"};
    const std::vector<ui::KeyboardType> keyboards{
        ui::KeyboardType::ASCIICapable, ui::KeyboardType::EmailAddress, ui::KeyboardType::ASCIICapable};
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(names[static_cast<size_t>(row)]);
        const auto cell = std::dynamic_pointer_cast<KRTextFieldTableCell>(
            editor->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "textFieldCellIdentifier");
        EXPECT_EQ(cell->label()->tag(), 50002);
        EXPECT_EQ(cell->label()->text(), names[static_cast<size_t>(row)]);
        const auto& text = cell->textField();
        EXPECT_EQ(text->text(), values[static_cast<size_t>(row)]);
        // The field's tag is its row number, which ties a text field to its place in the lists.
        EXPECT_EQ(text->tag(), row);
        EXPECT_EQ(text->placeholder(), "Required");
        EXPECT_EQ(text->keyboardType(), keyboards[static_cast<size_t>(row)]);
        // The editor refuses the selection, so a row serves only to hold its field.
        EXPECT_FALSE(editor->tableViewWillSelectRowAtIndexPath(*editor->tableView(), {0, row}));
    }
    EXPECT_TRUE(field(0)->isFirstResponder());
    EXPECT_EQ(editor->textFieldBeingEdited(), field(0));
}

TEST_F(TextFieldEditingViewControllerTest, ReturnMovesOnAndFromTheLastFieldBackToTheFirst) {
    push(editor);
    ui::Driver driver;
    // A bare Return leaves the text as it is: Name still reads "Kim" in the values checked below.
    driver.typeText("\n");
    EXPECT_TRUE(field(1)->isFirstResponder());
    driver.typeText("kim@example.org\n");
    EXPECT_TRUE(field(2)->isFirstResponder());
    driver.typeText("\n");
    EXPECT_TRUE(field(0)->isFirstResponder()) << "Return in the last field goes to the first";
    // The typed address is among the changed values before any Save, since leaving a field is
    // enough to record it.
    EXPECT_EQ(editor->changedValues(), (std::vector<std::string>{"Kim", "kim@example.org", "Tarifa"}));

    ASSERT_TRUE(driver.tapBarButton("Cancel"));
    finishTransition();
    EXPECT_TRUE(recorder->saved.empty()) << "Cancel tells nobody";
    EXPECT_TRUE(editorClosed());
}

TEST_F(TextFieldEditingViewControllerTest, SaveKeepsTheFieldStillBeingEditedAndMapsKeysToTexts) {
    // This has to come before the push, because the first field takes the focus, and so clears, as
    // the editor appears.
    editor->setShouldClearOnEditing(true);
    push(editor);
    ui::Driver driver;
    EXPECT_EQ(field(0)->text(), "") << "the first field cleared as it took the focus";
    driver.typeText("Robin\n");
    driver.typeText("robin@example.org\n");
    // No Return follows, so Town still has the focus when Save is tapped and its text has to be
    // collected at that point. Clearing is on, so the result is "Le" and not "TarifaLe".
    driver.typeText("Le");
    ASSERT_TRUE(driver.tapBarButton("Save"));
    finishTransition();
    ASSERT_EQ(recorder->saved.size(), 1u);
    EXPECT_EQ(recorder->saved[0], (std::map<std::string, std::string>{
                                      {"name", "Robin"}, {"email", "robin@example.org"}, {"town", "Le"}}));
    EXPECT_TRUE(editorClosed());
}

TEST_F(TextFieldEditingViewControllerTest, MoreThanFiveNamesAreRefusedAndOddKeyboardIndexesIgnored) {
    EXPECT_THROW(editor->setFieldNames({"1", "2", "3", "4", "5", "6"}), KRException);
    // The refused call changes nothing: the three names from SetUp are still there.
    EXPECT_EQ(editor->fieldNames(), (std::vector<std::string>{"Name", "Email", "Town"}));
    // EXPECT_THROW does not give access to the exception, so the call is repeated to read its name
    // and message.
    try {
        editor->setFieldNames({"1", "2", "3", "4", "5", "6"});
    } catch (const KRException& exception) {
        EXPECT_EQ(exception.name(), "Too Many Values");
        EXPECT_STREQ(exception.what(),
                     "If more than five values are provided, some will be inaccessible because "
                     "of the keyboard view");
    }
    // Five names are still accepted, so the limit lies between five and six.
    editor->setFieldNames({"1", "2", "3", "4", "5"});
    EXPECT_EQ(editor->fieldNames().size(), 5u);

    // Index 4 is the last of five rows and is stored. Index 5 is one past it: it throws nothing,
    // but leaves a single report.
    editor->setKeyboardType(ui::KeyboardType::NumberPad, 4);
    editor->setKeyboardType(ui::KeyboardType::NumberPad, 5);
    EXPECT_EQ(editor->keyboardTypes()[4], ui::KeyboardType::NumberPad);
    EXPECT_EQ(reports_->countContaining("keyboard type for field 5"), 1u);
}

} // namespace text_field_editing_test
