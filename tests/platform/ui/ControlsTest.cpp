/*
 * Exercises labels, buttons, switches, sliders, text fields, indicators and scroll views, checking
 * both their state and the events they send. Where touches or typing matter, the view is placed in
 * the fixture's window and a Driver acts on that window; targets and delegates then append strings
 * to an EventLog, which is compared as a whole so that the order counts too. Tests that only
 * measure or set values work on views without a window. The keyboard and the notification center
 * are reached through static calls, so an observer added by a test has to be removed by it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ui/UiTestSupport.h"

using gfx::Point;
using gfx::Rect;
using ui::ControlEvent;
using ui::ControlState;
using velmora::test::EventLog;

namespace controls_test {

// Gives each test a window on show, which drivers need to deliver touches and fields need for
// editing.
class ControlsTest : public velmora::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Runs after the base class has set itself up, as the window is created through its
        // helper.
        window = showWindow();
    }
    // Adds the view in front of those placed earlier and lays the window out, so its frame is
    // settled before a driver touches it. It returns the same pointer with its own type, which
    // lets a test create and place a view in one expression.
    template <class T> std::shared_ptr<T> place(std::shared_ptr<T> view) {
        window->addSubview(view);
        window->layoutIfNeeded();
        return view;
    }
    std::shared_ptr<ui::Window> window;
};

// ---- label -------------------------------------------------------------------------------

TEST_F(ControlsTest, LabelSizeToFitGrowsWithTheTextOnOneLine) {
    // Starts smaller than any of the words, so sizeToFit has to enlarge the frame and cannot
    // simply keep it.
    auto label = fnd::make<ui::Label>(Rect(0, 0, 10, 10));
    label->setText("Wind");
    label->sizeToFit();
    const double shortWidth = label->frame().width();
    label->setText("Wind from the north west");
    label->sizeToFit();
    // The second text has 24 characters against 4. Asking for three times the width, not six,
    // leaves room for letters of different widths.
    EXPECT_GT(label->frame().width(), shortWidth * 3);
    EXPECT_NEAR(label->frame().height(), std::ceil(label->font().lineHeight()), 1);
    label->setText("");
    label->sizeToFit();
    // An empty label shrinks to nothing in both directions and does not keep the height of a line.
    EXPECT_EQ(label->frame().size, gfx::Size(0, 0));
}

TEST_F(ControlsTest, LabelWrapsAndLimitsItsLines) {
    const std::string text = "Gusts up to thirty knots are expected along the whole coast this afternoon";
    auto label = fnd::make<ui::Label>(Rect(0, 0, 120, 400));
    label->setText(text);
    // Zero means no limit on the number of lines.
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // The height of 0 passed here does not limit the result: the text still comes back more than
    // three lines tall, within the width of 120.
    const gfx::Size unlimited = label->sizeThatFits({120, 0});
    EXPECT_LE(unlimited.width, 120);
    EXPECT_GT(unlimited.height, 3 * label->font().lineHeight());

    label->setNumberOfLines(2);
    EXPECT_NEAR(label->sizeThatFits({120, 0}).height, std::ceil(2 * label->font().lineHeight()), 1);
    // The frame is 400 points high and could hold more, so it is the limit of two lines that cuts
    // the text.
    EXPECT_TRUE(label->isTruncated());

    label->setNumberOfLines(1);
    label->setFrame({0, 0, 120, 30});
    // The half point on top of 120 allows for rounding in the measured text.
    EXPECT_LE(label->textSize().width, 120.5);
    EXPECT_TRUE(label->isTruncated());
}

TEST_F(ControlsTest, LabelShrinksToFitOnlyWhenAllowed) {
    auto label = fnd::make<ui::Label>(Rect(0, 0, 100, 30));
    label->setText("Northwesterly breeze");
    // The text is too wide for 100 points, yet the scale stays at 1 because shrinking has not been
    // switched on.
    EXPECT_EQ(label->fontScale(), 1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    EXPECT_LT(label->fontScale(), 1);
    EXPECT_GE(label->fontScale(), 0.5);
    // The measured text reflects the reduced font, so this shows that the chosen scale really
    // makes it fit.
    EXPECT_LE(label->textSize().width, 100.5);

    // Without a minimum of its own it still shrinks, down to the default.
    auto wind = fnd::make<ui::Label>(Rect(0, 0, 160, 20));
    wind->setText("WNW 12 kts, gusting 17 (292°)");
    wind->setAdjustsFontSizeToFitWidth(true);
    EXPECT_LT(wind->fontScale(), 1);
    EXPECT_GE(wind->fontScale(), ui::Label::kDefaultMinimumScaleFactor);
    EXPECT_FALSE(wind->isTruncated());
    // 20 points cannot hold this text even at the smallest scale, so the scale must stop exactly
    // at the minimum.
    wind->setFrame({0, 0, 20, 20});
    EXPECT_EQ(wind->fontScale(), ui::Label::kDefaultMinimumScaleFactor);
    EXPECT_TRUE(wind->isTruncated()) << "below the minimum the end is cut";
}

// ---- button ------------------------------------------------------------------------------

TEST_F(ControlsTest, ButtonSendsTouchDownThenTouchUpInsideThroughTheDriver) {
    auto button = place(fnd::make<ui::Button>(ui::ButtonType::System, Rect(20, 100, 120, 44)));
    button->setTitle("Save");
    EventLog events;
    // Reads the highlight at the moment the event arrives. "down lit" therefore shows that the
    // button lights up before it tells its targets.
    button->addTarget(
        [&](ui::Control& sender) { events.push_back(sender.isHighlighted() ? "down lit" : "down"); },
        ControlEvent::TouchDown);
    button->addTarget([&](ui::Control&) { events.push_back("up inside"); }, ControlEvent::TouchUpInside);
    ui::Driver driver(window);
    EXPECT_TRUE(driver.tapText("Save"));
    EXPECT_EQ(events, (EventLog{"down lit", "up inside"}));
    // The highlight must be gone again once the finger is lifted.
    EXPECT_FALSE(button->isHighlighted());

    // Emptied so that the check below sees only what the disabled button might send.
    events.clear();
    button->setEnabled(false);
    EXPECT_FALSE(driver.tap(button));
    EXPECT_TRUE(events.empty()) << "a disabled button takes no touches";
}

TEST_F(ControlsTest, ACoveredButtonIsNotFired) {
    auto button = place(fnd::make<ui::Button>(ui::ButtonType::Custom, Rect(20, 100, 120, 44)));
    int presses = 0;
    button->addTarget([&](ui::Control&) { ++presses; }, ControlEvent::TouchUpInside);
    // Placed after the button and so in front of it. It spans 80 to 180 points down, which covers
    // the button's 100 to 144 completely.
    auto cover = place(fnd::make<ui::View>(Rect(0, 80, 320, 100)));
    ui::Driver driver(window);
    // The driver reports false when the touch would not reach the view it was asked to tap, and
    // the button's target must not run either.
    EXPECT_FALSE(driver.tap(button));
    EXPECT_EQ(presses, 0);
    cover->setUserInteractionEnabled(false);
    EXPECT_TRUE(driver.tap(button)) << "a cover that takes no touches lets them through";
    EXPECT_EQ(presses, 1);
}

TEST_F(ControlsTest, LiftingTheFingerFarAwayIsTouchUpOutside) {
    auto button = place(fnd::make<ui::Button>(ui::ButtonType::Custom, Rect(20, 100, 100, 40)));
    EventLog events;
    button->addTarget([&](ui::Control&) { events.push_back("inside"); }, ControlEvent::TouchUpInside);
    button->addTarget([&](ui::Control&) { events.push_back("outside"); }, ControlEvent::TouchUpOutside);
    ui::Driver driver(window);
    // The button ends at y = 140. Lifting at 150 is 10 points outside and still counts as a press,
    // while 400 is 260 points away and does not.
    driver.drag({70, 120}, {70, 150});
    driver.drag({70, 120}, {70, 400});
    EXPECT_EQ(events, (EventLog{"inside", "outside"})) << "a finger within the slop still counts as inside";
}

// Controls do not keep the objects they call alive. A screen can go away without removing itself,
// and the button then passes over it.
TEST_F(ControlsTest, TargetsHeldWeaklyAreSkippedOnceGone) {
    struct Screen {
        int presses = 0;
        void pressed(ui::Control&) { ++presses; }
    };
    auto button = fnd::make<ui::Button>();
    auto screen = std::make_shared<Screen>();
    button->addTarget(screen, &Screen::pressed, ControlEvent::TouchUpInside);
    // Fires the targets directly, so the button needs neither a window nor a driver.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->presses, 1);
    // Drops the test's own reference, after which the pointer the button keeps can no longer be
    // locked.
    screen.reset();
    // There is no object left to ask for a count, so the check is simply that this call returns
    // without touching the destroyed one.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

TEST_F(ControlsTest, ButtonTitlesFallBackPerState) {
    auto button = fnd::make<ui::Button>();
    button->setTitle("Normal");
    button->setTitle("Lit", ControlState::Highlighted);
    button->setTitle("Chosen", ControlState::Selected);
    struct Case {
        ControlState state;
        const char* expected;
    };
    // Two states have no title of their own. Selected together with Highlighted falls back to the
    // Selected title and not to the Highlighted one, and Disabled falls back to Normal.
    const Case cases[] = {
        {ControlState::Normal, "Normal"},   {ControlState::Highlighted, "Lit"},
        {ControlState::Selected, "Chosen"}, {ControlState::Selected | ControlState::Highlighted, "Chosen"},
        {ControlState::Disabled, "Normal"},
    };
    for (const auto& c : cases) {
        // The lookup gives an optional; turning a missing title into an empty string makes that
        // case fail the comparison instead of throwing.
        EXPECT_EQ(button->titleForState(c.state).value_or(""), c.expected) << static_cast<unsigned>(c.state);
    }
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "Chosen");
    // The label follows the state at once, with no layout in between.
    EXPECT_EQ(button->titleLabel()->text(), "Chosen");
}

// A detail button given a finger-sized frame at the screen's right edge
// (a profile row's) draws its ring at the platform's size in the middle,
// clear of the edge, not stretched to the frame.
TEST_F(ControlsTest, ASymbolButtonDrawsItsRingAtItsOwnSizeInALargerFrame) {
    // Black has no blue in it, so any blue that is counted below comes from the button.
    window->setBackgroundColor(gfx::Color::blackColor());
    auto detail = place(ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure));
    // The frame runs from 276 to 320 across, with its middle at 298. A ring of 22 points therefore
    // covers 287 to 309.
    detail->setFrame({276, 17, 44, 44});
    const auto image = ui::Renderer(2).render(*window);
    ASSERT_TRUE(image);
    // Counts clearly blue pixels between two x positions given in points, over the full height of
    // the frame. Doubling turns points into pixels at scale 2, so y runs from 34 up to but not
    // including 122.
    const auto blueIn = [&](double left, double right) {
        int found = 0;
        for (int x = static_cast<int>(left * 2); x < static_cast<int>(right * 2); ++x) {
            for (int y = 17 * 2; y < 61 * 2; ++y) {
                found += image->colorAtPixel(x, y).blue() > 0.5 ? 1 : 0;
            }
        }
        return found;
    };
    EXPECT_GT(blueIn(287, 309), 20) << "the ring, 22 points across the middle";
    // The margins checked stop at 286 and start again at 310, one point away from the ring, so
    // that its softened edge is not counted.
    EXPECT_EQ(blueIn(276, 286), 0) << "nothing in the frame's left margin";
    EXPECT_EQ(blueIn(310, 320), 0) << "nothing up to the screen's edge";
}

TEST_F(ControlsTest, ImageInsetsMoveTheImageWithoutShrinkingIt) {
    auto button = place(ui::Button::buttonWithType(ui::ButtonType::Custom));
    button->setFrame(Rect(0, 0, 200, 40));
    button->setImage(gfx::Image::filled({20, 20}, gfx::Color::redColor()));
    button->layoutIfNeeded();
    // Held by value, because the next layout moves the image view.
    const Rect plain = button->imageView()->frame();
    // The insets are top, left, bottom and right. The image stays centred in what remains: taking
    // 20 off the right moves the centre 10 to the left, and taking 4 off the top moves it 2 down.
    button->setImageEdgeInsets({4, 0, 0, 20});
    button->layoutIfNeeded();
    const Rect moved = button->imageView()->frame();
    EXPECT_EQ(moved.size, plain.size);
    EXPECT_DOUBLE_EQ(moved.minX(), plain.minX() - 10);
    EXPECT_DOUBLE_EQ(moved.minY(), plain.minY() + 2);
}

// ---- switch and slider --------------------------------------------------------------------

TEST_F(ControlsTest, SwitchFlipsOnTapAndOnlyThenSendsValueChanged) {
    // The size of zero given here is ignored, as a switch has a fixed size of its own.
    auto control = place(fnd::make<ui::Switch>(Rect(100, 100, 0, 0)));
    EXPECT_EQ(control->frame().size, ui::Switch::kSize);
    int changes = 0;
    control->addTarget([&](ui::Control&) { ++changes; }, ControlEvent::ValueChanged);
    // Changing the value from code is silent; only a change made by touch is reported.
    control->setOn(true);
    EXPECT_EQ(changes, 0);
    ui::Driver driver(window);
    EXPECT_TRUE(driver.setSwitch(control, false));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
    // The switch is already off, so the driver succeeds without touching it. A tap would have
    // turned it on and raised the count to 2.
    EXPECT_TRUE(driver.setSwitch(control, false));
    EXPECT_EQ(changes, 1);
}

// Whatever is set, the minimum stays at or below the maximum and the value between them. Each
// setter restores this before it returns, since the three are read straight after.
TEST_F(ControlsTest, SliderKeepsItsValueInsideTheRange) {
    auto slider = fnd::make<ui::Slider>(Rect(0, 0, 200, 31));
    slider->setMinimumValue(0);
    slider->setMaximumValue(10);
    struct Step {
        const char* name;
        std::function<void()> act;
        double value, minimum, maximum;
    };
    // The steps build on one another and must run in this order. The value is 0 when the minimum
    // rises to 2 and pulls it along; at the end the minimum is 2, so a maximum of 1 drags both the
    // minimum and the value down to 1.
    const Step steps[] = {
        {"inside", [&] { slider->setValue(4); }, 4, 0, 10},
        {"above", [&] { slider->setValue(15); }, 10, 0, 10},
        {"below", [&] { slider->setValue(-3); }, 0, 0, 10},
        {"minimum raised past the value", [&] { slider->setMinimumValue(2); }, 2, 2, 10},
        {"maximum lowered past the value",
         [&] {
             // Moves the value up to 9 first, so that the new maximum of 5 has something to push
             // down.
             slider->setValue(9);
             slider->setMaximumValue(5);
         },
         5, 2, 5},
        {"maximum below the minimum", [&] { slider->setMaximumValue(1); }, 1, 1, 1},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(slider->value(), step.value) << step.name;
        EXPECT_EQ(slider->minimumValue(), step.minimum) << step.name;
        EXPECT_EQ(slider->maximumValue(), step.maximum) << step.name;
    }
}

// Both kinds of slider must end on the same value and report it last; they differ only in whether
// the steps on the way are reported too.
TEST_F(ControlsTest, SlidingSendsValueChangedContinuouslyOrOnceAtTheEnd) {
    for (bool continuous : {true, false}) {
        auto slider = place(fnd::make<ui::Slider>(Rect(20, 200, 280, 31)));
        slider->setContinuous(continuous);
        std::vector<double> values;
        // The cast is valid because this target is added to a slider and nothing else.
        slider->addTarget([&](ui::Control& c) { values.push_back(static_cast<ui::Slider&>(c).value()); },
                          ControlEvent::ValueChanged);
        ui::Driver driver(window);
        ASSERT_TRUE(driver.slide(slider, 0.75));
        EXPECT_NEAR(slider->value(), 0.75, 1e-9);
        // Stops here if nothing was sent, because back() must not be called on an empty vector.
        ASSERT_FALSE(values.empty());
        EXPECT_NEAR(values.back(), 0.75, 1e-9);
        if (continuous) {
            EXPECT_GT(values.size(), 1u);
        } else {
            EXPECT_EQ(values.size(), 1u);
        }
        // Both passes use the same frame, so the first slider is taken away before the second is
        // placed there.
        slider->removeFromSuperview();
    }
}

TEST_F(ControlsTest, ATapBesideTheThumbDoesNotMoveIt) {
    auto slider = place(fnd::make<ui::Slider>(Rect(20, 200, 280, 31)));
    slider->setValue(0.1);
    // The slider runs from x = 20 to 300, which puts the tap near its right end, while a value of
    // 0.1 leaves the thumb close to the left one.
    ui::Driver(window).tapPoint({280, 215});
    EXPECT_NEAR(slider->value(), 0.1, 1e-12);
}

// ---- text field --------------------------------------------------------------------------------

class RecordingFieldDelegate : public ui::TextFieldDelegate {
public:
    EventLog events;
    // Counted in bytes, as size() does, so a character such as the degree sign uses up two.
    size_t maximumLength = 100;
    bool allowReturn = true;
    bool textFieldShouldBeginEditing(ui::TextField&) override {
        events.push_back("should begin");
        return true;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { events.push_back("did begin"); }
    // Records the text as it stands when editing ends, which shows that the last edits were
    // already in place.
    void textFieldDidEndEditing(ui::TextField& field) override {
        events.push_back("did end " + field.text());
    }
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override {
        // Works out the length the text would have after the edit. With "Gale" in the field and a
        // limit of 4, inserting one more letter gives 4 - 0 + 1 = 5 and is refused; a deletion has
        // an empty replacement and passes.
        return field.text().size() - range.length + replacement.size() <= maximumLength;
    }
    bool textFieldShouldReturn(ui::TextField& field) override {
        events.push_back("return");
        if (allowReturn) {
            // Giving up focus from inside the callback ends editing at once, so "return" is logged
            // before "did end".
            field.resignFirstResponder();
        }
        return allowReturn;
    }
};

TEST_F(ControlsTest, TypingAsksTheDelegateForEveryCharacter) {
    auto field = place(fnd::make<ui::TextField>(Rect(20, 100, 200, 31)));
    auto delegate = std::make_shared<RecordingFieldDelegate>();
    delegate->maximumLength = 4;
    field->setDelegate(delegate);
    int changes = 0;
    field->addTarget([&](ui::Control&) { ++changes; }, ControlEvent::EditingChanged);

    ui::Driver driver(window);
    // Typing goes to whichever field has the focus, and so far none has.
    EXPECT_FALSE(driver.typeText("x")) << "nothing is being edited yet";
    ASSERT_TRUE(driver.tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    // The driver reports success although the delegate turns down everything after the fourth
    // letter.
    EXPECT_TRUE(driver.typeText("Gale force"));
    EXPECT_EQ(field->text(), "Gale");
    // One event for each accepted letter; the six refused characters send none.
    EXPECT_EQ(changes, 4);
    driver.deleteBackward();
    EXPECT_EQ(field->text(), "Gal");
    // A line break is not inserted into the text but asks the delegate about the return key.
    EXPECT_TRUE(driver.typeText("\n"));
    EXPECT_FALSE(field->isFirstResponder());
    // The entry "did end Gal" carries the text left after the deletion, without a line break at
    // its end.
    EXPECT_EQ(delegate->events, (EventLog{"should begin", "did begin", "return", "did end Gal"}));
}

TEST_F(ControlsTest, DeletingAMultiByteCharacterRemovesAllOfIt) {
    auto field = place(fnd::make<ui::TextField>(Rect(20, 100, 200, 31)));
    field->becomeFirstResponder();
    ui::Driver driver(window);
    // The degree sign takes two bytes in UTF-8. Removing just the last byte would leave half a
    // character behind the 12.
    driver.typeText("12°");
    driver.deleteBackward();
    EXPECT_EQ(field->text(), "12");
}

// Typing past the field's width keeps the end of the text, where the caret
// is, in sight; once editing ends the field shows the beginning again.
TEST_F(ControlsTest, AFieldBeingEditedShowsTheEndOfALongText) {
    auto field = place(fnd::make<ui::TextField>(Rect(20, 100, 80, 31)));
    field->becomeFirstResponder();
    ui::Driver driver(window);
    driver.typeText("Stand-up paddle boarding");
    window->layoutIfNeeded();
    // Collects the labels in the whole window. The field is the only view the test placed, so the
    // single label found must be the one showing its text.
    const auto shown =
        driver.findAll([](const ui::View& view) { return dynamic_cast<const ui::Label*>(&view); });
    ASSERT_EQ(shown.size(), 1u);
    // The reference stays on the same label after editing ends, so the later check sees the field
    // change the mode of this label and not swap it for another.
    const auto& label = static_cast<const ui::Label&>(*shown.front());
    EXPECT_EQ(label.lineBreakMode(), gfx::LineBreakMode::TruncateHead);
    // Cutting the beginning is expected during editing, so the layout check must not report it as
    // a fault.
    EXPECT_TRUE(driver.checkLayout().empty()) << ui::LayoutCheck::describe(driver.checkLayout());

    field->resignFirstResponder();
    window->layoutIfNeeded();
    EXPECT_EQ(label.lineBreakMode(), gfx::LineBreakMode::TruncateTail);
    EXPECT_FALSE(driver.checkLayout().empty()) << "at rest, a field too narrow for its text cuts it";
}

TEST_F(ControlsTest, SecureEntryShowsBulletsAndAnEmptyFieldItsPlaceholder) {
    auto field = fnd::make<ui::TextField>();
    field->setPlaceholder("Password");
    EXPECT_EQ(field->displayedText(), "Password");
    field->setSecureTextEntry(true);
    field->setText("kite°");
    // Five bullets for five characters, although the text is six bytes long.
    EXPECT_EQ(field->displayedText(), "•••••");
    EXPECT_EQ(field->text(), "kite°");
}

// Moving the focus from one field to the next must not hide the keyboard and show it again. The
// log therefore holds a single show and a single hide for the two fields.
TEST_F(ControlsTest, KeyboardShowsAndHidesWithTheFirstResponderButStaysBetweenFields) {
    auto first = place(fnd::make<ui::TextField>(Rect(20, 100, 200, 31)));
    auto second = place(fnd::make<ui::TextField>(Rect(20, 150, 200, 31)));
    EventLog posted;
    fnd::Value lastShowInfo;
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (const char* name : {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
                             ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification}) {
        // Registered under the test object, which lets one call remove all four. The callback
        // writes to local variables by reference, so it must be gone before they are.
        center.addObserver(this, name, [&](const fnd::Notification& n) {
            posted.push_back(n.name);
            if (n.name == ui::kKeyboardDidShowNotification) {
                // Kept only from the "did show" notification, so the frames checked below belong
                // to the keyboard's arrival.
                lastShowInfo = n.userInfo;
            }
        });
    }
    first->becomeFirstResponder();
    // Takes the focus straight from the first field, without that field resigning first.
    second->becomeFirstResponder();
    EXPECT_FALSE(first->isEditing());
    second->resignFirstResponder();
    center.removeObserver(this);

    EXPECT_EQ(posted, (EventLog{ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
                                ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification}));
    const auto& begin = lastShowInfo[ui::kKeyboardFrameBeginUserInfoKey];
    EXPECT_EQ(begin["y"], 568) << "the keyboard comes from below the screen";
    EXPECT_EQ(begin["height"], 216);
    // The keyboard ends 216 points above the bottom of the 568-point screen, at y = 352.
    EXPECT_EQ(lastShowInfo[ui::kKeyboardFrameEndUserInfoKey]["y"], 568 - 216);
    EXPECT_FALSE(ui::Keyboard::isVisible());
}

TEST_F(ControlsTest, RemovingTheEditedFieldFromTheWindowEndsEditing) {
    auto field = place(fnd::make<ui::TextField>(Rect(20, 100, 200, 31)));
    field->becomeFirstResponder();
    // The field is never asked to resign; leaving the window has to end its editing and put the
    // keyboard away.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::isVisible());
}

TEST_F(ControlsTest, ClearButtonShowsWhileEditingAndEmptiesTheField) {
    auto field = place(fnd::make<ui::TextField>(Rect(20, 100, 200, 31)));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("Tarifa");
    ui::Driver driver(window);
    // The field already holds text, so the button is hidden only because nobody is editing.
    EXPECT_FALSE(driver.isVisible(*field->clearButton()));
    field->becomeFirstResponder();
    ASSERT_TRUE(driver.isVisible(*field->clearButton()));
    EXPECT_TRUE(driver.tap(field->clearButton()));
    EXPECT_EQ(field->text(), "");
}

// ---- indicators ----------------------------------------------------------------------------------

TEST_F(ControlsTest, ActivityIndicatorIsHiddenWhileStoppedUnlessToldOtherwise) {
    auto spinner = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, gfx::Size(37, 37));
    // Hidden from the start, before anything has been started or stopped.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    // The setting takes effect at once on a spinner that is already stopped, without another start
    // or stop.
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlsTest, ProgressIsClampedToItsRange) {
    auto progress = fnd::make<ui::ProgressView>();
    // Writing out the first pair fixes the element type, which lets the others be plain braces.
    // Each holds the value given and the value expected: 1.7 is cut to 1 and -0.2 raised to 0.
    for (auto [given, kept] : {std::pair{0.4, 0.4}, {1.7, 1.0}, {-0.2, 0.0}}) {
        progress->setProgress(given);
        EXPECT_EQ(progress->progress(), kept);
    }
}

// ---- scroll view ------------------------------------------------------------------------------------

struct ScrollRecorder : ui::ScrollViewDelegate {
    EventLog events;
    void scrollViewDidScroll(ui::ScrollView& view) override {
        // The cast drops fractions, so the log holds whole points only.
        events.push_back("scroll " + std::to_string(static_cast<int>(view.contentOffset().y)));
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { events.push_back("drag"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { events.push_back("stopped"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { events.push_back("animation ended"); }
};

TEST_F(ControlsTest, ProgrammaticOffsetsTellTheDelegateToo) {
    auto scroll = fnd::make<ui::ScrollView>(Rect(0, 0, 320, 400));
    scroll->setContentSize({320, 1000});
    auto recorder = std::make_shared<ScrollRecorder>();
    scroll->setDelegate(recorder);
    scroll->setContentOffset({0, 120});
    // Setting the offset it already has is not a scroll and adds nothing to the log.
    scroll->setContentOffset({0, 120});
    // An animated change reports its final offset at once; only the end of the animation has to
    // wait for the clock.
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(recorder->events, (EventLog{"scroll 120", "scroll 300"}));
    // The two steps enclose the end of the animation: nothing new has arrived after 0.29 seconds,
    // and after 0.31 in total it has finished.
    advance(0.29);
    EXPECT_EQ(recorder->events.size(), 2u);
    advance(0.02);
    EXPECT_EQ(recorder->events.back(), "animation ended");
}

TEST_F(ControlsTest, UserScrollsStayInsideTheContentAndSnapToPages) {
    auto scroll = place(fnd::make<ui::ScrollView>(Rect(0, 20, 320, 400)));
    scroll->setContentSize({320, 1000});
    // The insets widen the range at both ends: 10 points above the content and 20 below it.
    scroll->setContentInset({10, 0, 20, 0});
    auto recorder = std::make_shared<ScrollRecorder>();
    scroll->setDelegate(recorder);
    ui::Driver driver(window);

    driver.scroll(scroll, {0, 5000});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 620)) << "1000 + 20 - 400";
    // The point is the offset to reach, not a distance to travel. From 620, a distance of -300
    // would stop at 320, whereas a target of -300 is held at -10, the end the top inset allows.
    driver.scroll(scroll, {0, -300});
    EXPECT_EQ(scroll->contentOffset(), Point(0, -10));

    // Without insets the offset can run from 0 to 1000 - 400 = 600.
    scroll->setContentInset({});
    scroll->setPagingEnabled(true);
    recorder->events.clear();
    driver.scroll(scroll, {0, 500});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 400));
    // The scroll first arrives at 500 and then settles on a page. Pages are 400 points high, so
    // 500 lies nearer to 400 than to 800.
    EXPECT_EQ(recorder->events, (EventLog{"drag", "scroll 500", "scroll 400", "stopped"}));

    // A finger dragging the content up scrolls it down.
    driver.drag({160, 300}, {160, 250}, 5);
    // The drag covers 50 points, from 400 to about 450, which is still closest to the page at 400.
    EXPECT_EQ(scroll->contentOffset(), Point(0, 400)) << "paging takes it back to the nearest page";
    driver.drag({160, 300}, {160, 50}, 5);
    // Dragging 250 points up heads for 650, past the last possible offset. The stop is 600 and not
    // the page at 800, because the content ends first.
    EXPECT_EQ(scroll->contentOffset(), Point(0, 600));
}

} // namespace controls_test
