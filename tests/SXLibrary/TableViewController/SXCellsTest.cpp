/*
 * Checks how the rows of a form come out of their initialisers and how they react to layout,
 * selection and an option list. Rows are built through initWithStyle and read back through their
 * accessors, and expectations are literal points and colours, so a change to a row's layout has to
 * be matched here. The rows under test are not placed in a table: a test that needs layout sets
 * the row's frame and calls layoutIfNeeded itself. The label tests share expectLabel and its
 * LabelGeometry, while colour checks stay in the tests, because colour depends on the selection.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXButtonTableCell.h"
#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"
#include "SXLibrary/TableViewController/SXMessageButtonTableCell.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXSwitchTableCell.h"
#include "SXLibrary/TableViewController/SXTextFieldTableCell.h"
#include "SXLibrary/TableViewController/SXThreeLabelValueTableCell.h"
#include "SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"

namespace sx_cells_test {

using gfx::Color;
using gfx::Rect;
using ui::AutoresizingMask;
using ui::TableViewCellStyle;

// The four colours differ from one another, so a row that swaps label and value, or normal and
// selected, fails the comparison.
const Color kLabel = Color::withWhite(230 / 255.0);
const Color kLabelSelected = Color::withRGB255(255, 200, 0);
const Color kValue = Color::withWhite(143 / 255.0);
const Color kValueSelected = Color::withRGB255(0, 200, 255);
// With both side margins flexible and the width not, a view keeps its width when the row changes
// size and the margins take up the difference.
constexpr auto kCentred = AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin;

class SXCellsTest : public velmora::test::SXScreenTest {};

// The properties that vary from label to label. The background has no field here because
// expectLabel demands a clear one of whatever label it is given.
struct LabelGeometry {
    Rect frame;
    gfx::Font font;
    gfx::TextAlignment alignment;
    AutoresizingMask mask;
};

// The trace names the label in the failure output, since different callers fail on the same lines
// here. The checks are EXPECT rather than ASSERT, so one wrong property does not hide the others.
void expectLabel(const ui::Label& label, const LabelGeometry& expected, const std::string& which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(label.frame(), expected.frame);
    EXPECT_EQ(label.font(), expected.font);
    EXPECT_EQ(label.textAlignment(), expected.alignment);
    EXPECT_EQ(label.autoresizingMask(), expected.mask);
    EXPECT_EQ(label.backgroundColor(), Color::clearColor());
}

// Runs seven row kinds through one loop. Only the rows with extra lines give a height of their
// own: 58 for two lines and 77 for three, one line step of 19 apart; the other five report -1.
TEST_F(SXCellsTest, MainLabelOfEachRowKind) {
    const auto bold13 = gfx::Font::boldSystemFont(13), bold15 = gfx::Font::boldSystemFont(15);
    const auto left = gfx::TextAlignment::Left;
    struct Case {
        const char* kind;
        // A factory rather than a finished row, so that each row is created inside the loop under
        // its own trace. The common return type lets the different classes share the checks.
        std::function<std::shared_ptr<SXBaseTableCell>()> make;
        LabelGeometry label;
        ui::TableViewCellSelectionStyle selection;
        ui::TableViewCellAccessoryType accessory;
        double height;
    };
    const auto none = ui::TableViewCellSelectionStyle::None;
    const auto noAccessory = ui::TableViewCellAccessoryType::None;
    const std::vector<Case> cases = {
        {"button",
         [] { return SXButtonTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected); },
         {{10, 8, 300, 25}, bold15, gfx::TextAlignment::Center, kCentred},
         none,
         noAccessory,
         -1},
        {"message",
         [] {
             return SXMessageButtonTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                            kLabelSelected);
         },
         {{10, 8, 260, 50}, bold15, gfx::TextAlignment::Center, AutoresizingMask::None},
         none,
         noAccessory,
         -1},
        {"switch",
         [] { return SXSwitchTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected); },
         {{10, 7, 150, 25}, bold13, left, kCentred},
         none,
         noAccessory,
         -1},
        {"text field",
         [] {
             return SXTextFieldTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected,
                                                        kValue, kValueSelected);
         },
         {{10, 7, 150, 25}, bold13, left, kCentred},
         none,
         noAccessory,
         -1},
        {"label and value",
         [] {
             return SXLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected,
                                                         kValue, kValueSelected);
         },
         {{10, 7, 150, 25}, bold13, left, kCentred},
         none,
         ui::TableViewCellAccessoryType::DisclosureIndicator,
         -1},
        {"two lines",
         [] {
             return SXTwoLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                            kLabelSelected, kValue, kValueSelected);
         },
         {{10, 5, 150, 25}, bold13, left, kCentred},
         none,
         ui::TableViewCellAccessoryType::DisclosureIndicator,
         58},
        {"three lines",
         [] {
             return SXThreeLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                              kLabelSelected, kValue, kValueSelected);
         },
         {{10, 5, 150, 25}, bold13, left, kCentred},
         none,
         ui::TableViewCellAccessoryType::DisclosureIndicator,
         77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto row = c.make();
        // The label must already have this frame when the initialiser returns, as no layout pass
        // runs before the comparison.
        expectLabel(*row->label(), c.label, "label");
        EXPECT_EQ(row->label()->textColor(), kLabel);
        EXPECT_EQ(row->label()->superview(), row->contentView());
        EXPECT_EQ(row->selectionStyle(), c.selection);
        EXPECT_EQ(row->accessoryType(), c.accessory);
        EXPECT_EQ(row->height(), c.height);
        EXPECT_FALSE(row->isMarked());
        EXPECT_EQ(row->cellID(), 0);
    }

    // The plain base row has a label frame that matches none of the kinds above, so their frames
    // cannot simply be inherited: the button widens it to 300, the message raises its height to
    // 50, the others narrow it to 150 and move it up.
    const auto base = SXBaseTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected);
    EXPECT_EQ(base->label()->frame(), Rect(10, 8, 260, 25));
    EXPECT_EQ(base->height(), -1);
}

TEST_F(SXCellsTest, MessageRowIsWiderOnATablet) {
    // The idiom has to be set before the row is made, because the frame is read straight after
    // creation. The expected 708 is 768 - 60, just as the phone's 260 is 320 - 60.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const auto row =
        SXMessageButtonTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected);
    EXPECT_EQ(row->label()->frame(), Rect(10, 8, 708, 50));
}

// Laid out in a row of any width (a phone either way up, a tablet), the
// message keeps its margins and spans the rest.
TEST_F(SXCellsTest, MessageRowSpansTheRowAsItIsLaidOut) {
    const auto row =
        SXMessageButtonTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected);
    // One row goes through all three widths, from wide to narrow and then wider still, so a label
    // that only ever grew, or that was measured once at creation, would fail.
    for (const double width : {568.0, 320.0, 768.0}) {
        SCOPED_TRACE(width);
        row->setFrame({0, 0, width, 50});
        row->layoutIfNeeded();
        // The label starts at 10 and leaves 50 free on the right. At 568 it is 508 wide and ends
        // at 518; at 320 it is 260 wide and ends at 270.
        EXPECT_EQ(row->label()->frame(), Rect(10, 8, width - 60, 50));
    }
}

TEST_F(SXCellsTest, ButtonLabelCarriesItsTag) {
    const auto row = SXButtonTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected);
    // Compares the view itself, not its contents: code that looks the label up by tag must get the
    // very object that label() returns.
    EXPECT_EQ(row->viewWithTag(SXButtonTableCell::kLabelTag), row->label());
}

TEST_F(SXCellsTest, ValueLinesOfTheLabelValueRows) {
    const auto system13 = gfx::Font::systemFont(13), bold13 = gfx::Font::boldSystemFont(13);
    // Serves for the first value line of both the one-line and the three-line row. It spans 10 to
    // 275 and so overlaps the label's 10 to 160; the two share a line because one aligns left and
    // the other right.
    const LabelGeometry value{
        {10, 7, 265, 25}, system13, gfx::TextAlignment::Right, AutoresizingMask::FlexibleLeftMargin};

    const auto one = SXLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected,
                                                          kValue, kValueSelected);
    expectLabel(*one->value(), value, "value");
    EXPECT_EQ(one->value()->textColor(), kValue);
    EXPECT_EQ(one->viewWithTag(SXLabelValueTableCell::kValueTag), one->value());

    const auto three = SXThreeLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                                 kLabelSelected, kValue, kValueSelected);
    // Lines are 19 apart: the first label is at 5, the second at 24, the third at 43. On the
    // second and third lines label and value share their y, while the first value stays at 7, two
    // points below its label.
    const LabelGeometry secondLabel{{10, 24, 150, 25}, bold13, gfx::TextAlignment::Left, kCentred};
    const LabelGeometry thirdLabel{{10, 43, 150, 25}, bold13, gfx::TextAlignment::Left, kCentred};
    expectLabel(*three->value(), value, "value");
    expectLabel(*three->secondLabel(), secondLabel, "second label");
    expectLabel(*three->thirdLabel(), thirdLabel, "third label");
    expectLabel(*three->secondValue(), {{10, 24, 265, 25}, system13, gfx::TextAlignment::Right, value.mask},
                "second value");
    expectLabel(*three->thirdValue(), {{10, 43, 265, 25}, system13, gfx::TextAlignment::Right, value.mask},
                "third value");
    // One label and one value from the extra lines stand for their groups here; the selection test
    // further down checks the colours of all six.
    EXPECT_EQ(three->secondLabel()->textColor(), kLabel);
    EXPECT_EQ(three->thirdValue()->textColor(), kValue);
    EXPECT_EQ(three->thirdValue()->superview(), three->contentView());
}

// A value longer than the row made room for: in a narrow row it starts just
// after the label's text and is cut; in a row turned wider it takes the
// room before it and shows whole, at the same right end; turned back it
// gives that room up again, clear of the label.
TEST_F(SXCellsTest, ALongValueTakesTheRoomAWiderRowHasBeforeIt) {
    const auto row = SXLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected,
                                                          kValue, kValueSelected);
    row->label()->setText("Days");
    row->value()->setText("Sunday, Monday, Tuesday, Wednesday, Thursday");
    // The same row is used throughout, so the second 320 fails if the value keeps the frame it was
    // given at 568.
    for (const double width : {320.0, 568.0, 320.0, 1024.0}) {
        SCOPED_TRACE(width);
        row->setFrame({0, 0, width, 44});
        row->layoutIfNeeded();
        const auto& value = *row->value();
        // textRect is in the label's own coordinates, so the label's x is added to bring it into
        // the content view. The end of the text is used instead of the end of the frame, because a
        // short text such as "Days" leaves part of the frame empty and the value may use it.
        const double labelEnd = row->label()->frame().minX() + row->label()->textRect().maxX();
        // Measured from the content view and not from the row, because the value is placed in the
        // content view, whose width need not equal the row's.
        EXPECT_DOUBLE_EQ(value.frame().maxX(), row->contentView()->bounds().width() - 45);
        EXPECT_GT(value.frame().minX(), labelEnd);
        // The text must be cut at 320 and whole at 568 and 1024. The frame is added to the message
        // to show how much room the value had.
        EXPECT_EQ(value.isTruncated(), width < 568) << value.frame();
    }
}

TEST_F(SXCellsTest, SwitchAndTextField) {
    const auto switchRow =
        SXSwitchTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected);
    const auto& control = *switchRow->onOffSwitch();
    EXPECT_EQ(control.frame(), Rect(260, 7, 51, 31));
    EXPECT_FALSE(control.isOn());
    EXPECT_EQ(control.autoresizingMask(), kCentred);
    EXPECT_EQ(control.superview(), switchRow->contentView());

    // This overload takes the label's text before the colours and the reuse identifier at the end.
    // "Name" and "name" differ in case, so mixing up the two strings would show.
    const auto fieldRow = SXTextFieldTableCell::initWithStyle(TableViewCellStyle::Default, "Name", kLabel,
                                                              kLabelSelected, kValue, kValueSelected, "name");
    EXPECT_EQ(fieldRow->label()->text(), "Name");
    EXPECT_EQ(fieldRow->reuseIdentifier(), "name");
    const auto& field = *fieldRow->textField();
    EXPECT_EQ(field.frame(), Rect(135, 12, 160, 25));
    EXPECT_EQ(field.textAlignment(), gfx::TextAlignment::Right);
    EXPECT_EQ(field.font(), gfx::Font::systemFont(13));
    EXPECT_EQ(field.textColor(), kValue);
    EXPECT_EQ(field.autoresizingMask(), kCentred);
    EXPECT_EQ(field.backgroundColor(), Color::clearColor());
    // The test sets no delegate, so the row must supply one. ASSERT stops the test here, since the
    // delegate is dereferenced below.
    ASSERT_TRUE(field.delegate());

    // Return ends the editing and is accepted.
    ASSERT_TRUE(fieldRow->textField()->becomeFirstResponder());
    // The field was made first responder beforehand; otherwise the next check would hold even if
    // the delegate did nothing.
    EXPECT_TRUE(field.delegate()->textFieldShouldReturn(*fieldRow->textField()));
    EXPECT_FALSE(field.isFirstResponder());
}

// The selected colours need both a selected row and a style other than None. With None a selected
// row must look the same as an unselected one.
TEST_F(SXCellsTest, SelectedColoursOnlyWhereSelectionShows) {
    struct Case {
        ui::TableViewCellSelectionStyle style;
        bool selected;
        Color label, value;
    };
    const auto none = ui::TableViewCellSelectionStyle::None, gray = ui::TableViewCellSelectionStyle::Gray;
    const std::vector<Case> cases = {
        {gray, true, kLabelSelected, kValueSelected},
        {gray, false, kLabel, kValue},
        {none, true, kLabel, kValue},
        {none, false, kLabel, kValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << static_cast<int>(c.style) << " selected " << c.selected);
        const auto row = SXThreeLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                                   kLabelSelected, kValue, kValueSelected);
        row->setSelectionStyle(c.style);
        // Each row is selected first and then moved to the state of its case. The unselected cases
        // therefore test the way back from the selected colours, not just the colours the row was
        // created with.
        row->setSelected(true, false);
        row->setSelected(c.selected, false);
        for (const auto& label : {row->label(), row->secondLabel(), row->thirdLabel()}) {
            EXPECT_EQ(label->textColor(), c.label);
        }
        for (const auto& value : {row->value(), row->secondValue(), row->thirdValue()}) {
            EXPECT_EQ(value->textColor(), c.value);
        }
    }
    // A text field row keeps its field's colour whatever the selection.
    const auto field = SXTextFieldTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                           kLabelSelected, kValue, kValueSelected);
    field->setSelectionStyle(gray);
    field->setSelected(true, false);
    // The label's change proves that the selection took effect, which gives the unchanged field
    // colour on the next line its meaning.
    EXPECT_EQ(field->label()->textColor(), kLabelSelected);
    EXPECT_EQ(field->textField()->textColor(), kValue);
}

TEST_F(SXCellsTest, ValueTextJoinsTheMarkedOptions) {
    struct Case {
        std::vector<std::size_t> marked;
        std::string value;
    };
    // The last case marks 2, 0, 1 and still expects "km/h, kts, m/s": the text follows the order
    // of the list, not the order of marking.
    const std::vector<Case> cases = {
        {{}, ""},
        {{1}, "kts"},
        {{0, 2}, "km/h, m/s"},
        {{2, 0, 1}, "km/h, kts, m/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto row = SXLabelValueTableCell::initWithStyle(TableViewCellStyle::Default, kLabel,
                                                              kLabelSelected, kValue, kValueSelected);
        // An old text is put in first, so the empty result must have been written by the call and
        // not merely left from creation.
        row->value()->setText("stale");
        row->retrieveValueFromSelectedSubCells();
        EXPECT_EQ(row->value()->text(), "") << "a row without a list shows no value";

        auto list = SXMultiSelectionListViewController::init();
        list->view();
        // Needed for the cases with two or three marks, as a single-choice list is meant to hold
        // only one.
        list->setMultiSelect(true);
        list->addStrings({"km/h", "kts", "m/s"}, [] {
            return SXBaseTableCell::initWithStyle(TableViewCellStyle::Default, kLabel, kLabelSelected);
        });
        for (const std::size_t id : c.marked) {
            list->markSubCell(true, id);
        }
        // The row takes its text from the list only when asked, so
        // retrieveValueFromSelectedSubCells is called again once the list is attached.
        row->setSubCellListViewController(list);
        row->retrieveValueFromSelectedSubCells();
        EXPECT_EQ(row->value()->text(), c.value);
    }
}

} // namespace sx_cells_test
