/*
 * Drives a form screen end to end: a form model is shown by a controller inside a navigation
 * controller and a window, and a driver taps, slides and types on it as a user would. Input goes
 * from the driver to a row's control, into the element, and then to the element's handler, which
 * writes a line to the fixture's log. Changes made from code go the other way and reach the rows
 * on a reload, so tests that change the model reload before they look. Further tests cover the
 * style hooks, editing delegate, keyboard inset, replacing the root, object lifetimes and the
 * drawn pixels.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Passkey.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ButtonElement.h"
#include "platform/kit/ChoiceListViewController.h"
#include "platform/kit/EntryElement.h"
#include "platform/kit/EntryElementDelegate.h"
#include "platform/kit/FormCell.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/FormStyleProvider.h"
#include "platform/kit/FormViewController.h"
#include "platform/kit/LabelElement.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SegmentedElement.h"
#include "platform/kit/SliderElement.h"
#include "platform/kit/SwitchElement.h"
#include "platform/kit/TextElement.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TempHome.h"
#include "support/ui/UiTestSupport.h"

using gfx::Color;
using velmora::test::describePixel;
using velmora::test::EventLog;
using velmora::test::pixelIs;

namespace form_view_controller_test {

// A screen that answers one controller action, as forms' screens do.
class SubmittingFormController : public kit::FormViewController {
public:
    using kit::FormViewController::FormViewController;

    // Returning false reports the action as not handled here. The events kept by this screen are
    // separate from the fixture's log, so a test can tell the action from the element's own
    // handler.
    bool performControllerAction(const std::string& action, kit::FormElement& element) override {
        if (action != "submitAction:") {
            return false;
        }
        events.push_back("submitAction: " + element.key());
        return true;
    }
    // Has the shape of a button handler taking the element, so it can be bound to a screen with
    // kit::weakly.
    void recordButton(kit::ButtonElement& button) { events.push_back("button " + button.title()); }

    EventLog events;
};

// Writes every hook it hears; gives the first section a header view and
// indents the row keyed "duration".
class RecordingStyleProvider : public kit::FormStyleProvider {
public:
    // Logs section and row as "1.0", so the log shows both which cell was prepared and when,
    // relative to the headers and footers.
    void cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                  const ui::IndexPath& indexPath) override {
        events.push_back("cell " + element.className() + " " + std::to_string(indexPath.section) + "." +
                         std::to_string(indexPath.row));
        if (element.key() == "duration") {
            cell.setIndentationLevel(2);
        }
        // Entry rows include choices and segments, as the hooks see them.
        if (dynamic_cast<kit::EntryElement*>(&element)) {
            entryKinds.push_back(element.className());
        }
    }
    // The view is set on the section from inside the hook, so it takes effect only if the hook
    // runs before the table settles on its header. Its height of 30 is read back later to prove
    // that.
    void sectionHeaderWillAppearForSection(kit::FormSection& section, long index) override {
        events.push_back("header " + std::to_string(index));
        if (index == 0) {
            auto header = fnd::make<ui::View>(gfx::Rect(0, 0, 320, 30));
            header->setBackgroundColor(Color::magentaColor());
            section.setHeaderView(header);
        }
    }
    void sectionFooterWillAppearForSection(kit::FormSection&, long index) override {
        events.push_back("footer " + std::to_string(index));
    }

    EventLog events;
    std::vector<std::string> entryKinds;
};

// Holds one form with five rows in "Layers" and four in "Contact", already on show when a test
// body starts. The typed element pointers let tests change the model directly, while the driver
// works on the views.
class FormViewControllerTest : public velmora::test::UiTest {
protected:
    // The base set-up runs first, before a window is shown. The model and its handlers are
    // complete before the controller is made, so the first display already has all the rows.
    void SetUp() override {
        UiTest::SetUp();
        root_ = fnd::make<kit::FormRoot>("Customize");
        auto layers = fnd::make<kit::FormSection>("Layers");
        layers->setKey("layers");
        auto contact = fnd::make<kit::FormSection>("Contact");
        root_->addSection(layers);
        root_->addSection(contact);

        radar_ = add(layers, fnd::make<kit::SwitchElement>("Radar", false), "radar");
        opacity_ = add(layers, fnd::make<kit::SliderElement>(0.5, 0, 1, "Opacity"), "opacity");
        mapType_ = add(layers,
                       fnd::make<kit::RadioElement>(std::vector<std::string>{"Street", "Satellite", "Hybrid"},
                                                    0, "Map Type"),
                       "mapType");
        duration_ = add(
            layers,
            fnd::make<kit::RadioElement>(
                std::vector<std::string>{"Last 72 Hours", "Last 48 Hours", "Last 24 Hours"}, 0, "Duration"),
            "duration");
        mode_ = add(layers,
                    fnd::make<kit::SegmentedElement>(std::vector<std::string>{"Observation", "Forecast"}, 0),
                    "mode");
        email_ = add(contact, fnd::make<kit::EntryElement>("Email", "Enter Email Address"), "email");
        submit_ = add(contact, fnd::make<kit::ButtonElement>("Submit"), "submit");
        // Submit carries both a controller action and, further down, a selection handler. One tap
        // is expected to run the two of them.
        submit_->setControllerAction("submitAction:");
        add(contact, fnd::make<kit::TextElement>("Tap any spot on the map to view details about that spot."),
            "");
        add(contact, fnd::make<kit::LabelElement>("Version", "1.0"), "");

        // std::to_string on a bool gives "1" or "0", so turning the switch on logs "radar 1". The
        // duration element gets no handler, so changing it would leave no line in the log.
        radar_->setOnValueChanged(
            [this](kit::SwitchElement& e) { log("radar " + std::to_string(e.boolValue())); });
        opacity_->setOnValueChanged(
            [this](kit::SliderElement& e) { log("opacity " + fnd::shortestText(e.floatValue())); });
        // This logs the chosen item's text, while the segments below log their index. Picking the
        // third map type gives "mapType Hybrid"; picking the second segment gives "mode 1".
        mapType_->setOnValueChanged([this](kit::RadioElement& e) { log("mapType " + e.selectedItem()); });
        mode_->setOnValueChanged(
            [this](kit::RadioElement& e) { log("mode " + std::to_string(e.selected())); });
        email_->setOnValueChanged([this](kit::EntryElement& e) { log("email " + e.text()); });
        submit_->setOnSelected([this](kit::ButtonElement& e) { log("tapped " + e.title()); });

        controller_ = fnd::make<SubmittingFormController>(root_);
        // The navigation controller is needed for the choice list, which is pushed on top of the
        // form and popped again after a choice.
        navigation_ = fnd::make<ui::NavigationController>(controller_);
        window_ = showWindow(navigation_);
    }

    // Returns the element with its own type, so the fixture can keep a SwitchElement or
    // SliderElement pointer without casting.
    template <class E>
    std::shared_ptr<E> add(const std::shared_ptr<kit::FormSection>& section, std::shared_ptr<E> element,
                           const std::string& key) {
        element->setKey(key);
        section->addElement(element);
        return element;
    }

    void log(const std::string& line) { events_.push_back(line); }

    // Looks up the element's cell through the controller, then picks the cell's accessor from T at
    // compile time. A type other than the three named ones falls through to the text field. The
    // cell is looked up anew on each call, so the result follows a reload.
    template <class T> std::shared_ptr<T> controlOf(const std::shared_ptr<kit::FormElement>& element) {
        const auto cell = controller_->cellForElement(*element);
        // An element without a cell gives null, which lets callers assert on the result.
        if (!cell) {
            return nullptr;
        }
        if constexpr (std::is_same_v<T, ui::Switch>) {
            return cell->switchControl();
        } else if constexpr (std::is_same_v<T, ui::Slider>) {
            return cell->slider();
        } else if constexpr (std::is_same_v<T, ui::SegmentedControl>) {
            return cell->segmentedControl();
        } else {
            return cell->textField();
        }
    }

    // Takes the path from the model at the moment of the tap, and returns false when the element
    // is not shown. The model counts hidden rows out at once but the table does so at a reload, so
    // reload after hiding anything before using this.
    bool tapRowOf(const std::shared_ptr<kit::FormElement>& element) {
        const auto path = root_->indexPathOfElement(*element);
        return path && driver_.tapRow(controller_->tableView(), *path);
    }

    std::shared_ptr<kit::FormRoot> root_;
    std::shared_ptr<kit::SwitchElement> radar_;
    std::shared_ptr<kit::SliderElement> opacity_;
    std::shared_ptr<kit::RadioElement> mapType_;
    std::shared_ptr<kit::RadioElement> duration_;
    std::shared_ptr<kit::SegmentedElement> mode_;
    std::shared_ptr<kit::EntryElement> email_;
    std::shared_ptr<kit::ButtonElement> submit_;
    std::shared_ptr<SubmittingFormController> controller_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Window> window_;
    ui::Driver driver_;
    // Handler calls in the order they came, apart from the screen's own events and the style
    // provider's.
    EventLog events_;
};

TEST_F(FormViewControllerTest, ShowsEachElementAsARowWithItsControl) {
    EXPECT_EQ(controller_->title(), "Customize");
    const auto table = controller_->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), ui::TableViewStyle::Plain);
    EXPECT_EQ(table->numberOfSections(), 2);
    // Radar, opacity, map type, duration and mode make five; email, submit, the text and the
    // version label make four.
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);

    // The text must be found on screen and the check must hold. The checks are functions, so
    // controls are looked up when a case runs.
    struct Case {
        std::string text;
        std::function<bool()> control;
    };
    const std::vector<Case> cases = {
        {"Radar", [&] { return controlOf<ui::Switch>(radar_) && !controlOf<ui::Switch>(radar_)->isOn(); }},
        {"Opacity",
         [&] { return controlOf<ui::Slider>(opacity_) && controlOf<ui::Slider>(opacity_)->value() == 0.5; }},
        {"Street",
         [&] {
             return controller_->cellForElement(*mapType_)->accessoryType() ==
                    ui::TableViewCellAccessoryType::DisclosureIndicator;
         }},
        {"Observation", [&] { return controlOf<ui::SegmentedControl>(mode_)->selectedSegmentIndex() == 0; }},
        // An entry shows its title and an empty field, not its label value.
        {"Email",
         [&] {
             return controlOf<ui::TextField>(email_) && controlOf<ui::TextField>(email_)->text().empty();
         }},
        {"Submit", [] { return true; }},
        {"Tap any spot on the map to view details about that spot.", [] { return true; }},
        {"1.0", [] { return true; }},
    };
    // A choice row is found by its selected item, which is why the map type appears here as
    // "Street".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(driver_.findByText(c.text));
        EXPECT_TRUE(c.control());
    }
    EXPECT_FALSE(driver_.findByText("Enter Email Address"));
}

TEST_F(FormViewControllerTest, EachElementChangedThroughTheDriverRunsItsHandlerAndReadsBack) {
    struct Case {
        const char* name;
        std::function<void()> act;
        // The handler's calls: how many (a continuous slider and typing report
        // every step) and the last one.
        size_t calls;
        // A count of 0 means the number of calls is not checked, as for the slider, where it
        // depends on how many steps the slide takes. The last line must match in either case.
        std::string last;
    };
    // The cases share one form and none is undone, so the values compared after the loop are the
    // sum of them all. An ASSERT inside a case's function leaves that function alone; the loop
    // then goes on to its own checks.
    const std::vector<Case> cases = {
        {"switch", [&] { ASSERT_TRUE(driver_.setSwitch(controlOf<ui::Switch>(radar_), true)); }, 1,
         "radar 1"},
        {"slider", [&] { ASSERT_TRUE(driver_.slide(controlOf<ui::Slider>(opacity_), 1.0)); }, 0, "opacity 1"},
        {"choice list",
         [&] {
             ASSERT_TRUE(tapRowOf(mapType_));
             // Time is moved on after the tap so the push can finish before the top controller is
             // read. The same is done after the choice, before the form is expected back on top.
             advance(1);
             ASSERT_TRUE(
                 std::dynamic_pointer_cast<kit::ChoiceListViewController>(navigation_->topViewController()));
             EXPECT_EQ(navigation_->topViewController()->title(), "Map Type");
             // Choosing an item does three things: it runs the handler once, returns to the form,
             // and updates the text shown in the row without a reload from the test.
             ASSERT_TRUE(driver_.tapText("Hybrid"));
             advance(1);
             EXPECT_EQ(navigation_->topViewController(), controller_);
             EXPECT_TRUE(driver_.findByText("Hybrid"));
         },
         1, "mapType Hybrid"},
        {"segments",
         [&] {
             const auto control = controlOf<ui::SegmentedControl>(mode_);
             ASSERT_TRUE(control);
             // The centre is in the control's own coordinates, and converting to a null view gives
             // window coordinates for the driver's tap. Index 1 is the "Forecast" segment.
             const auto middle = control->rectForSegmentAtIndex(1).center();
             ASSERT_TRUE(driver_.tapPoint(control->convertPointToView(middle, nullptr)));
         },
         1, "mode 1"},
        {"entry",
         [&] {
             // The tap on the row has to come first: it starts editing in the row's field, which
             // then receives the typing.
             ASSERT_TRUE(tapRowOf(email_));
             // The handler runs once per character, so the 16 characters of this address make 16
             // calls, and the last one carries the whole text.
             ASSERT_TRUE(driver_.typeText("kite@example.org"));
         },
         std::string("kite@example.org").size(), "email kite@example.org"},
        {"button", [&] { ASSERT_TRUE(tapRowOf(submit_)); }, 1, "tapped Submit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case so that the count and the last line belong to this case alone.
        events_.clear();
        c.act();
        // Stops the test here if no handler ran, since back() on an empty log is undefined.
        ASSERT_FALSE(events_.empty());
        if (c.calls > 0) {
            EXPECT_EQ(events_.size(), c.calls);
        }
        EXPECT_EQ(events_.back(), c.last);
    }
    // The one tap on Submit ran the handler, checked in the loop, and also reached the screen as
    // an action with the element's key.
    EXPECT_EQ(controller_->events, EventLog{"submitAction: submit"});
    // Duration was left alone and still reports its first index, 0. Button, text and label rows
    // add nothing to the values.
    EXPECT_EQ(root_->valuesByKey(), nlohmann::json::parse(R"({"radar": true, "opacity": 1.0, "mapType": 2,
                                                              "duration": 0, "mode": 1,
                                                              "email": "kite@example.org"})"));
}

TEST_F(FormViewControllerTest, ValuesSetFromCodeRunNoHandlerAndShowAfterAReload) {
    // Setters change the model silently; handlers are for the user's input. That lets a handler
    // set other elements without setting off their handlers in turn.
    radar_->setBoolValue(true);
    mapType_->setSelected(1);
    email_->setText("sail@example.org");
    // The model already says true, but the control keeps its old state until the rows are
    // reloaded.
    EXPECT_FALSE(controlOf<ui::Switch>(radar_)->isOn());
    controller_->reloadData();
    // The layout pass brings the reloaded rows into being, so that the lookups below read cells
    // with the new values.
    window_->layoutIfNeeded();
    EXPECT_TRUE(controlOf<ui::Switch>(radar_)->isOn());
    EXPECT_TRUE(driver_.findByText("Satellite"));
    EXPECT_EQ(controlOf<ui::TextField>(email_)->text(), "sail@example.org");
    EXPECT_TRUE(events_.empty());
}

TEST_F(FormViewControllerTest, HiddenRowsAndSectionsLeaveAtTheNextReload) {
    // The flag alone does not touch the table, so the row can still be found until the reload.
    // After it, five rows become four.
    duration_->setHidden(true);
    EXPECT_TRUE(driver_.findByText("Duration"));
    controller_->reloadData();
    EXPECT_FALSE(driver_.findByText("Duration"));
    EXPECT_EQ(controller_->tableView()->numberOfRowsInSection(0), 4);

    // With "Layers" gone, "Contact" moves up from section 1 to section 0. Its second row, {0, 1},
    // is therefore Submit, and the tap must reach that button rather than the slider that used to
    // be there.
    root_->sectionWithKey("layers")->setHidden(true);
    controller_->reloadData();
    EXPECT_EQ(controller_->tableView()->numberOfSections(), 1);
    EXPECT_FALSE(driver_.findByText("Radar"));
    // Rows still answer taps by what they show.
    ASSERT_TRUE(driver_.tapRow(controller_->tableView(), {0, 1}));
    EXPECT_EQ(events_, EventLog{"tapped Submit"});

    // Both flags must be cleared for the row to return, since a shown element in a hidden section
    // stays off the screen.
    duration_->setHidden(false);
    root_->sectionWithKey("layers")->setHidden(false);
    controller_->reloadData();
    EXPECT_TRUE(driver_.findByText("Duration"));
}

TEST_F(FormViewControllerTest, DisabledElementsTakeNoInput) {
    radar_->setEnabled(false);
    mapType_->setEnabled(false);
    controller_->reloadData();
    window_->layoutIfNeeded();
    // The driver reports failure because the control refuses the change, and the empty log at the
    // end confirms that no handler ran.
    EXPECT_FALSE(driver_.setSwitch(controlOf<ui::Switch>(radar_), true));
    // The result of the tap is not checked. What counts is that no choice list was pushed, which
    // is looked at after enough time for a push to finish.
    tapRowOf(mapType_);
    advance(1);
    EXPECT_EQ(navigation_->topViewController(), controller_);
    EXPECT_TRUE(events_.empty());
}

TEST_F(FormViewControllerTest, StyleHooksRunBeforeEachCellAndSectionHeader) {
    auto provider = std::make_shared<RecordingStyleProvider>();
    // The form is already on screen, yet no reload is asked for here: setting the provider must
    // itself lead to the headers and cells being prepared again.
    controller_->setStyleProvider(provider);
    window_->layoutIfNeeded();

    // Headers and footers are prepared for both sections before the first cell, and cells then
    // follow in row order. The comparison is exact, so a hook that runs twice for one row also
    // fails the test.
    const EventLog expected = {"header 0",
                               "footer 0",
                               "header 1",
                               "footer 1",
                               "cell SwitchElement 0.0",
                               "cell SliderElement 0.1",
                               "cell RadioElement 0.2",
                               "cell RadioElement 0.3",
                               "cell SegmentedElement 0.4",
                               "cell EntryElement 1.0",
                               "cell ButtonElement 1.1",
                               "cell TextElement 1.2",
                               "cell LabelElement 1.3"};
    EXPECT_EQ(provider->events, expected);
    EXPECT_EQ(provider->entryKinds,
              (std::vector<std::string>{"RadioElement", "RadioElement", "SegmentedElement", "EntryElement"}));

    // The header view the hook gave stands in for the title; the indented
    // row's title moved two levels right.
    const auto header = controller_->tableView()->headerViewForSection(0);
    ASSERT_TRUE(header);
    // This is the height of the view made in the hook, so the table took its header size from that
    // view.
    EXPECT_EQ(header->frame().height(), 30);
    EXPECT_FALSE(driver_.findByText("Layers"));
    EXPECT_TRUE(driver_.findByText("Contact"));
    const auto indented = controller_->cellForElement(*duration_);
    const auto plain = controller_->cellForElement(*mapType_);
    ASSERT_TRUE(indented && plain);
    // Laying out both cells directly makes their label frames current before they are compared.
    indented->layoutIfNeeded();
    plain->layoutIfNeeded();
    EXPECT_EQ(indented->indentationLevel(), 2);
    // The plain row is the baseline, so the check does not depend on the cell's margin. Only the
    // two extra indentation widths may differ.
    EXPECT_EQ(indented->textLabel()->frame().minX(),
              plain->textLabel()->frame().minX() + 2 * kit::FormCell::kDefaultIndentationWidth);
}

TEST_F(FormViewControllerTest, EntryDelegateHearsTheEditing) {
    // Records the element's text next to the field's text, which shows whether the model is
    // already up to date when the delegate is called.
    class Delegate : public kit::EntryElementDelegate {
    public:
        void entryDidBeginEditing(kit::EntryElement& e, kit::FormCell&) override {
            events.push_back("begin " + e.key());
        }
        void entryEditingChanged(kit::EntryElement& e, kit::FormCell& cell) override {
            events.push_back("changed " + e.text() + " in " + cell.textField()->text());
        }
        void entryDidEndEditing(kit::EntryElement& e, kit::FormCell&) override {
            events.push_back("end " + e.text());
        }
        EventLog events;
    };
    // Kept in a local for the whole test, so the delegate stays alive however the element holds
    // it.
    auto delegate = std::make_shared<Delegate>();
    email_->setDelegate(delegate);
    ASSERT_TRUE(tapRowOf(email_));
    // Two letters give two change calls. The newline acts as the return key: it ends the editing
    // and adds nothing to the text, so the end call reports "ab".
    ASSERT_TRUE(driver_.typeText("ab\n"));
    EXPECT_EQ(delegate->events, (EventLog{"begin email", "changed a in a", "changed ab in ab", "end ab"}));
    // Ending the edit must also give up the focus, or later typing would still go to this field.
    EXPECT_FALSE(ui::View::firstResponder());
}

TEST_F(FormViewControllerTest, TableMakesRoomForTheKeyboardWhenAsked) {
    controller_->setResizesWhenKeyboardPresented(true);
    // The inset is compared with its starting value, so the test holds whatever bottom inset the
    // table begins with.
    const double before = controller_->tableView()->contentInset().bottom;
    ASSERT_TRUE(tapRowOf(email_));
    EXPECT_EQ(controller_->tableView()->contentInset().bottom, before + ui::Keyboard::frame().height());
    // Return ends the editing and puts the keyboard away, and the inset must come back to exactly
    // the earlier value, with nothing left over.
    ASSERT_TRUE(driver_.pressReturn());
    EXPECT_EQ(controller_->tableView()->contentInset().bottom, before);
}

TEST_F(FormViewControllerTest, ANewRootReplacesTheForm) {
    // The second argument asks for the grouped style. The fixture's root was made without it and
    // shows as plain, so the style check proves that the table follows the new root.
    auto other = fnd::make<kit::FormRoot>("Options", true);
    auto section = fnd::make<kit::FormSection>();
    other->addSection(section);
    section->addElement(fnd::make<kit::TextElement>("Nothing to set here."));
    controller_->setRoot(other);
    window_->layoutIfNeeded();

    EXPECT_EQ(controller_->title(), "Options");
    EXPECT_EQ(controller_->tableView()->style(), ui::TableViewStyle::Grouped);
    EXPECT_TRUE(driver_.findByText("Nothing to set here."));
    EXPECT_FALSE(driver_.findByText("Radar"));
    // The link from root to controller moves with the change. The old root is still held by the
    // fixture, so its link has to be cleared rather than vanish with it.
    EXPECT_EQ(other->controller(), controller_);
    EXPECT_EQ(root_->controller(), nullptr);
}

TEST_F(FormViewControllerTest, HandlersHoldTheirScreenAndRowsWeakly) {
    // Declared outside the block so they outlive the strong pointers inside it and can show
    // whether the objects were freed.
    std::weak_ptr<kit::FormRoot> weakRoot;
    std::weak_ptr<SubmittingFormController> weakScreen;
    {
        auto root = fnd::make<kit::FormRoot>("Form");
        auto section = fnd::make<kit::FormSection>();
        root->addSection(section);
        auto model = fnd::make<kit::RadioElement>(std::vector<std::string>{"A", "B"}, 0, "Model");
        auto parameter = fnd::make<kit::RadioElement>(std::vector<std::string>{"Wind"}, 0, "Parameter");
        auto send = fnd::make<kit::ButtonElement>("Send");
        section->addElement(model);
        section->addElement(parameter);
        section->addElement(send);
        auto screen = fnd::make<SubmittingFormController>(root);
        // A handler that reaches a neighbouring row and the screen, weakly.
        parameter->setOnValueChanged(
            [weakModel = std::weak_ptr<kit::RadioElement>(model),
             weakScreen = std::weak_ptr<SubmittingFormController>(screen)](kit::RadioElement&) {
                // Both locks must succeed before the row is touched, and the locked pointer keeps
                // the model alive during the call. A strong capture of the screen would close a
                // ring: screen, root, section, element, handler and back to the screen, and none
                // of them would be freed.
                if (auto m = weakModel.lock(); m && weakScreen.lock()) {
                    m->setSelected(1);
                }
            });
        // Binds the screen and a member function without owning the screen, which the expiry
        // checks below depend on.
        send->setOnSelected(kit::weakly(screen, &SubmittingFormController::recordButton));
        window_->setRootViewController(screen);
        window_->layoutIfNeeded();
        // Row 2 is Send, after Model and Parameter. The tap shows that the weakly bound handler
        // still works while the screen is alive.
        ASSERT_TRUE(driver_.tapRow(screen->tableView(), {0, 2}));
        EXPECT_EQ(screen->events, EventLog{"button Send"});
        weakRoot = root;
        weakScreen = screen;
        // The window owns the screen too, so it must let go before the block ends. After that the
        // locals were the last owners, unless a handler holds one strongly.
        window_->setRootViewController(nullptr);
    }
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_TRUE(weakRoot.expired());
}

TEST_F(FormViewControllerTest, RendersTheFormWithItsAppearance) {
    kit::FormAppearance appearance;
    appearance.tableBackgroundColor = Color::withRGB255(20, 40, 60);
    appearance.cellBackgroundColorEnabled = Color::withRGB255(200, 120, 40);
    appearance.labelColorEnabled = Color::whiteColor();
    // The appearance and the switch value are set on the model first. Setting the same root again
    // below then rebuilds the rows with both.
    root_->setAppearance(appearance);
    radar_->setBoolValue(true);
    controller_->setRoot(root_);
    window_->layoutIfNeeded();

    const auto image = driver_.screenshot(2);
    ASSERT_TRUE(image);
    const auto dir = velmora::test::TempHome::makeTemporaryFolder("velmora-form-render");
    EXPECT_TRUE(image->writePng(dir / "form.png"));

    // Probe points are given in a view's own coordinates and turned into window coordinates, which
    // match the screenshot once scaled.
    const auto inWindow = [&](const std::shared_ptr<ui::View>& view, gfx::Point point) {
        return view->convertPointToView(point, nullptr);
    };
    const auto radarCell = controller_->cellForElement(*radar_);
    const auto switchControl = controlOf<ui::Switch>(radar_);
    const auto segments = controlOf<ui::SegmentedControl>(mode_);
    ASSERT_TRUE(radarCell && switchControl && segments);
    struct Probe {
        const char* what;
        gfx::Point point;
        Color color;
    };
    // The points keep near the edges of their views, where text or the switch's thumb would not
    // cover the colour. The last one is already in window coordinates and has to lie below the
    // final row.
    const std::vector<Probe> probes = {
        {"cell background", inWindow(radarCell, {150, 5}), Color::withRGB255(200, 120, 40)},
        {"switch track, on", inWindow(switchControl, {12, 4}), Color::withRGB255(76, 217, 100)},
        {"selected segment", inWindow(segments, {10, segments->bounds().height() - 3}),
         Color::withRGB255(0, 122, 255)},
        {"table below the rows", {160, 560}, Color::withRGB255(20, 40, 60)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        // The screenshot is taken at scale 2, so points are doubled to get pixels: (160, 560) is
        // read at pixel (320, 1120). The two factors must be changed together.
        const int px = static_cast<int>(p.point.x * 2), py = static_cast<int>(p.point.y * 2);
        EXPECT_TRUE(pixelIs(*image, px, py, p.color, 4)) << describePixel(*image, px, py);
    }
    std::filesystem::remove_all(dir);
}

} // namespace form_view_controller_test
