/*
 * Checks the frame that editors share: Cancel and Save in the navigation bar, the spinner that
 * replaces Save during work, and the way an editor leaves the navigation stack. The editors are
 * pushed through the fixture where leaving matters, and a subclass that counts saves tells whether
 * a button reached save.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/controls/AbstractGenericViewController.h"
#include "EditorTestSupport.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace abstract_generic_test {

// Records whether Save reached it.
class CountingEditor : public AbstractGenericViewController {
public:
    using AbstractGenericViewController::AbstractGenericViewController;
    // The buttons are connected in a second step, after the object exists; an editor made without
    // it would not have its Cancel and Save wired up.
    static std::shared_ptr<CountingEditor> make() {
        auto editor = fnd::make<CountingEditor>();
        editor->connectBarButtons();
        return editor;
    }
    // Counts first and then hands over to the base class, so its own saving behaviour stays in
    // play and the editor is still expected to close.
    void save() override {
        ++saves;
        AbstractGenericViewController::save();
    }
    int saves = 0;
};

class AbstractGenericViewControllerTest : public velmora::test::EditorTest {};

TEST_F(AbstractGenericViewControllerTest, CancelAndSaveFrameTheEditorAndBothLeaveIt) {
    struct Case {
        const char* button;
        int saves;
    };
    // Both buttons must close the editor, so the count of saves is what tells them apart. Each
    // case makes its own editor and so starts from 0.
    for (const Case& c : std::vector<Case>{{"Cancel", 0}, {"Save", 1}}) {
        SCOPED_TRACE(c.button);
        auto editor = CountingEditor::make();
        push(editor);
        const auto item = editor->navigationItem();
        ASSERT_TRUE(item->leftBarButtonItem());
        EXPECT_EQ(item->leftBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Cancel);
        EXPECT_EQ(item->rightBarButtonItem(), editor->saveButton());
        EXPECT_EQ(editor->saveButton()->systemItem(), ui::BarButtonSystemItem::Save);

        ASSERT_TRUE(ui::Driver().tapBarButton(c.button));
        finishTransition();
        EXPECT_EQ(editor->saves, c.saves);
        EXPECT_TRUE(editorClosed());
    }
}

TEST_F(AbstractGenericViewControllerTest, SaveOnTapHidesSaveAndTheSpinnerStandsInWhileBusy) {
    auto editor = AbstractGenericViewController::init();
    // Set before the push, so the bar is already without a Save button when the editor first
    // appears.
    editor->setSaveOnTap(true);
    push(editor);
    EXPECT_FALSE(editor->navigationItem()->rightBarButtonItem());

    ASSERT_TRUE(editor->activityIndicatorView());
    EXPECT_EQ(editor->activityIndicatorView()->style(), ui::ActivityIndicatorViewStyle::Gray);
    editor->startUpdating();
    // The spinner takes the place of the right bar item, so Save cannot be tapped while the work
    // runs.
    EXPECT_EQ(editor->navigationItem()->rightBarButtonItem(), editor->activityIndicator());
    EXPECT_TRUE(editor->activityIndicatorView()->isAnimating());
    editor->stopUpdating();
    EXPECT_EQ(editor->navigationItem()->rightBarButtonItem(), editor->saveButton());
    EXPECT_FALSE(editor->activityIndicatorView()->isAnimating());

    // An editor made with a table style has no spinner: the right side stays
    // empty until the work is done.
    auto styled = AbstractGenericViewController::initWithStyle(ui::TableViewStyle::Grouped);
    EXPECT_FALSE(styled->activityIndicator());
    EXPECT_EQ(styled->tableView()->style(), ui::TableViewStyle::Grouped);
    // This editor has not been pushed: the bar item is swapped on its navigation item, which needs
    // no visible screen.
    styled->startUpdating();
    EXPECT_FALSE(styled->navigationItem()->rightBarButtonItem());
    styled->stopUpdating();
    EXPECT_EQ(styled->navigationItem()->rightBarButtonItem(), styled->saveButton());
}

TEST_F(AbstractGenericViewControllerTest, LeavingTakesWhatWasPushedOverTheEditorAlong) {
    auto editor = AbstractGenericViewController::init();
    push(editor);
    push(fnd::make<ui::ViewController>());
    // The call goes to the editor while another controller lies on top of it. Popping a single
    // controller would remove that one and leave the editor open, so leaving has to go back past
    // the editor itself.
    editor->cancel();
    finishTransition();
    EXPECT_TRUE(editorClosed());
}

} // namespace abstract_generic_test
