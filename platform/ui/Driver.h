#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/LayoutCheck.h"

namespace gfx {
class Image;
}

namespace ui {

class AlertPanel;
class DatePicker;
class PickerView;
class ScrollView;
class Slider;
class Switch;
class TableView;
class View;
class Window;

// What a user does with the screen, for tests and the host's scripts: find
// what is shown, tap it, type, press alert buttons, scroll, and read the
// screen back as text or pixels.
//
// Only visible views are found: in the window, neither they nor an
// ancestor hidden or transparent, and not scrolled or clipped out of sight.
// Taps go through hit testing like a finger's, so a view covered by another
// or one that takes no touches does not receive them.
class Driver {
public:
    // Drives `window`, or the application's key window at each step.
    explicit Driver(std::shared_ptr<Window> window = nullptr);

    std::shared_ptr<Window> window() const;
    // Lays the window out, as a device would before showing a frame.
    void layout() const;

    // ---- finding ----------------------------------------------------------------------
    std::vector<std::shared_ptr<View>> visibleViews() const;
    bool isVisible(const View& view) const;
    // The part of the view that can be seen, in window coordinates; null when none.
    gfx::Rect visibleRect(const View& view) const;
    // The first visible view (in drawing order, parents first) whose
    // displayed text, accessibility label, tag or class name matches.
    std::shared_ptr<View> findByText(std::string_view text) const;
    std::shared_ptr<View> findByAccessibilityLabel(std::string_view label) const;
    std::shared_ptr<View> findByTag(int tag) const;
    std::shared_ptr<View> findByClassName(std::string_view className, size_t index = 0) const;
    std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& matches) const;
    template <class T> std::vector<std::shared_ptr<T>> findAllOfType() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& view : visibleViews()) {
            if (auto typed = std::dynamic_pointer_cast<T>(view)) {
                found.push_back(typed);
            }
        }
        return found;
    }
    template <class T> std::shared_ptr<T> findOfType(size_t index = 0) const {
        const auto found = findAllOfType<T>();
        return index < found.size() ? found[index] : nullptr;
    }

    // ---- touching ----------------------------------------------------------------------
    // A tap at the middle of the view's visible part: where views drawn over
    // it (its own or an ancestor's later siblings) cover part of it, the
    // middle of what they leave, as a finger aims at what it sees. True when
    // the view (or one of its subviews) received it.
    bool tap(const std::shared_ptr<View>& view);
    // True when a view other than the window itself received it.
    bool tapPoint(gfx::Point windowPoint);
    bool tapText(std::string_view text);
    bool tapAccessibilityLabel(std::string_view label);
    // Scrolls the row into view and taps its cell.
    bool tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
    // The back button of the frontmost navigation bar.
    bool tapBackButton();
    // A navigation bar or toolbar button, by its item's title or name.
    bool tapBarButton(std::string_view name);
    void drag(gfx::Point from, gfx::Point to, int steps = 5);
    // Two fingers on a horizontal line through `center`, moving from
    // `startDistance` apart to `endDistance` apart; the second lifts first.
    void pinch(gfx::Point center, double startDistance, double endDistance, int steps = 5);

    // ---- typing ------------------------------------------------------------------------
    // Into the first responder (a text field or a text view), one character
    // at a time, each asked of its delegate, once the window is laid out as
    // a frame would show it; "\n" presses return (a text view takes it as a
    // newline). False without one.
    bool typeText(std::string_view text);
    bool pressReturn();
    bool deleteBackward(int count = 1);

    // ---- alerts ------------------------------------------------------------------------
    std::shared_ptr<AlertPanel> visibleAlert() const;
    // Types `texts` into the alert's text fields (replacing what they hold),
    // then presses the button. False without an alert, or when the button is
    // missing or disabled.
    bool pressAlertButton(long index, const std::vector<std::string>& texts = {});

    // ---- other controls ----------------------------------------------------------------
    // A user's drag that ends at `offset`.
    bool scroll(const std::shared_ptr<ScrollView>& view, gfx::Point offset);
    // Taps the switch when it is not already in that state.
    bool setSwitch(const std::shared_ptr<Switch>& control, bool on);
    // Drags the thumb to where `value` lies.
    bool slide(const std::shared_ptr<Slider>& slider, double value);
    // Spins the wheels to `date`; false for a hidden or disabled picker.
    bool pickDate(const std::shared_ptr<DatePicker>& picker, double date);
    // Drags the wheel of `component` until `row` sits in the middle; false
    // for a hidden picker or a row or component it does not have.
    bool pickRow(const std::shared_ptr<PickerView>& picker, long row, long component);

    // ---- reading -------------------------------------------------------------------------
    // One line per visible view, indented by depth: its description (class,
    // frame in its superview, text and state). Controls are one line each.
    std::string dump() const;
    // The faults of the screen's layout as it stands (see LayoutCheck):
    // cut text, overlapping labels and controls, controls off the screen,
    // rows whose parts stray out of them, what lies under the advertising.
    std::vector<LayoutFinding> checkLayout() const;
    std::shared_ptr<gfx::Image> screenshot(double scale = 0) const;
    bool saveScreenshot(const std::filesystem::path& path, double scale = 0) const;

private:
    struct Visible {
        std::shared_ptr<View> view;
        gfx::Rect rect;
        int depth;
    };
    std::vector<Visible> collectVisible() const;
    static void appendVisible(const std::shared_ptr<View>& view, const gfx::Rect& clip, int depth,
                              std::vector<Visible>& visible);
    std::shared_ptr<View> findNth(const std::function<bool(const View&)>& matches, size_t index = 0) const;
    // The point of `shown` nearest its middle that no view drawn over `view`
    // covers; the middle itself when nothing covers it or everything does.
    static gfx::Point uncoveredPoint(const View& view, const gfx::Rect& shown);

    std::shared_ptr<Window> window_;
};

} // namespace ui
