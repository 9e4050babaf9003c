/*
 * Operates a window as a user would and reports what it shows. Searches, taps, dumps and layout
 * checks start from collectVisible, which lays the window out and walks its tree, parents before
 * children and earlier siblings before later ones. Taps, drags and pinches enter through the
 * window's touch functions, so hit testing decides who gets them, while typing goes to the first
 * responder. Scrolling and picking a date call the view directly. A bool result mostly tells
 * whether the action could be carried out; a few functions check its effect as well.
 */
#include "platform/ui/Driver.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// UTF-8 code points, one string each.
std::vector<std::string> characters(std::string_view text) {
    // The lead byte gives the length of each sequence: 0xC3, which starts "é", means two bytes. A
    // stray continuation byte becomes a string of its own, and substr cuts a sequence that runs
    // past the end of the text.
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        out.emplace_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// Looks at the ancestors only, so a bar isn't inside itself.
bool insideBar(const View& view) {
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
        if (dynamic_cast<BarView*>(parent.get())) {
            return true;
        }
    }
    return false;
}

} // namespace

Driver::Driver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

// Without a window of its own the driver asks for the key window on each call, and so follows a
// change of key window between two actions.
std::shared_ptr<Window> Driver::window() const {
    return window_ ? window_ : Application::shared().keyWindow();
}

void Driver::layout() const {
    if (auto w = window()) {
        w->layoutIfNeeded();
    }
}

// Layout comes first, or the rects would describe frames from before the latest change. The order
// of the result matters to callers: the first match of a search is the outermost or rearmost, and
// walking backwards starts at the front.
std::vector<Driver::Visible> Driver::collectVisible() const {
    const auto w = window();
    if (!w) {
        return {};
    }
    w->layoutIfNeeded();
    std::vector<Visible> visible;
    appendVisible(w, w->bounds(), 0, visible);
    return visible;
}

// Adds the view and its subtree with the part of each that lies inside `clip`, in window
// coordinates. A hidden or nearly transparent view takes its whole subtree out.
void Driver::appendVisible(const std::shared_ptr<View>& view, const gfx::Rect& clip, int depth,
                           std::vector<Visible>& visible) {
    if (view->isHidden() || view->alpha() < 0.01) {
        return;
    }
    const gfx::Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
    const gfx::Rect shown = inWindow.intersection(clip);
    if (!shown.isEmpty()) {
        // Only views with some area showing are listed. One without any still has its children
        // visited unless it clips, since they may reach beyond its bounds.
        visible.push_back({view, shown, depth});
    } else if (view->clipsToBounds()) {
        return;
    }
    // With a clip of (0,0,320,480), a clipping view at (0,100,320,200) limits its children to y
    // from 100 to 300. A view that doesn't clip hands its own clip on unchanged.
    const gfx::Rect childClip = view->clipsToBounds() ? shown : clip;
    for (const auto& subview : view->subviews()) {
        appendVisible(subview, childClip, depth + 1, visible);
    }
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
    std::vector<std::shared_ptr<View>> views;
    for (const auto& entry : collectVisible()) {
        views.push_back(entry.view);
    }
    return views;
}

// The null rect means not visible; a listed view's rect is never empty. Each call lays out and
// walks the whole window, so ask again after a change instead of keeping the result.
gfx::Rect Driver::visibleRect(const View& view) const {
    for (const auto& entry : collectVisible()) {
        if (entry.view.get() == &view) {
            return entry.rect;
        }
    }
    return gfx::Rect::null();
}

bool Driver::isVisible(const View& view) const {
    return !visibleRect(view).isNull();
}

std::vector<std::shared_ptr<View>> Driver::findAll(const std::function<bool(const View&)>& matches) const {
    std::vector<std::shared_ptr<View>> found;
    for (const auto& entry : collectVisible()) {
        if (matches(*entry.view)) {
            found.push_back(entry.view);
        }
    }
    return found;
}

// Counts matches from zero in collection order and gives null when there are too few, which tap
// answers with false.
std::shared_ptr<View> Driver::findNth(const std::function<bool(const View&)>& matches, size_t index) const {
    const auto found = findAll(matches);
    return index < found.size() ? found[index] : nullptr;
}

// The text must match exactly. If a button and the label inside it both report it, the button is
// found, as parents come first.
std::shared_ptr<View> Driver::findByText(std::string_view text) const {
    return findNth([&](const View& v) { return v.displayedText() == text; });
}

std::shared_ptr<View> Driver::findByAccessibilityLabel(std::string_view label) const {
    return findNth([&](const View& v) { return v.accessibilityLabel() == label; });
}

std::shared_ptr<View> Driver::findByTag(int tag) const {
    return findNth([&](const View& v) { return v.tag() == tag; });
}

std::shared_ptr<View> Driver::findByClassName(std::string_view className, size_t index) const {
    return findNth([&](const View& v) { return v.className() == className; }, index);
}

// ---- touching --------------------------------------------------------------------------

bool Driver::tap(const std::shared_ptr<View>& view) {
    const auto w = window();
    if (!view || !w) {
        return false;
    }
    const gfx::Rect shown = visibleRect(*view);
    if (shown.isNull()) {
        fnd::Log::info("driver: " + view->className() + " is not visible; not tapped");
        return false;
    }
    // The middle of the visible part may lie under another view, so the finger looks for a free
    // spot.
    const gfx::Point point = uncoveredPoint(*view, shown);
    // Asked before the touch, because the tap's action may remove or move views. The touch goes
    // out whatever the answer; the result tells whether it landed on the view or on something
    // inside it.
    const auto hit = w->hitTest(point);
    w->touchDown(point);
    w->touchUp(point);
    return hit && hit->isDescendantOfView(view.get());
}

namespace {

// Views that would take a touch before `view` does: the later siblings of
// the view and of each of its ancestors, as they lie in the window.
std::vector<gfx::Rect> coveringRects(const View& view) {
    std::vector<gfx::Rect> rects;
    const View* current = &view;
    // Climbs to the root with `current` as the child the climb came from. For a view B beside a
    // later sibling D, in a container with a later sibling E, the result is the rects of D and E.
    for (auto parent = view.superview(); parent; current = parent.get(), parent = parent->superview()) {
        const auto& siblings = parent->subviews();
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [current](const auto& sibling) { return sibling.get() == current; });
        if (it == siblings.end()) {
            continue;
        }
        for (++it; it != siblings.end(); ++it) {
            const View& sibling = **it;
            // Hidden, nearly transparent and non-interactive siblings let a touch through, so they
            // cover nothing.
            if (sibling.isHidden() || sibling.alpha() < 0.01 || !sibling.isUserInteractionEnabled()) {
                continue;
            }
            rects.push_back(sibling.convertRectToView(sibling.bounds(), nullptr));
        }
    }
    return rects;
}

} // namespace

// Prefers the middle of the visible part, then the free grid point nearest to it. If all of it is
// covered the middle is returned anyway, and tap's own hit test then tells whether the touch
// reached the view.
gfx::Point Driver::uncoveredPoint(const View& view, const gfx::Rect& shown) {
    const std::vector<gfx::Rect> covering = coveringRects(view);
    const auto uncovered = [&](gfx::Point point) {
        return std::none_of(covering.begin(), covering.end(),
                            [point](const gfx::Rect& rect) { return rect.contains(point); });
    };
    const gfx::Point middle = shown.center();
    if (uncovered(middle)) {
        return middle;
    }
    // A grid fine enough for a marker half hidden by its neighbour.
    constexpr int kCells = 12;
    std::optional<gfx::Point> best;
    double bestDistance = 0;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // Samples the centres of the cells, which keeps points off the edges: over a width of
            // 120 the columns lie at 5, 15 and so on up to 115.
            const gfx::Point point{shown.minX() + shown.width() * (column + 0.5) / kCells,
                                   shown.minY() + shown.height() * (row + 0.5) / kCells};
            const double distance = std::hypot(point.x - middle.x, point.y - middle.y);
            if (uncovered(point) && (!best || distance < bestDistance)) {
                best = point;
                bestDistance = distance;
            }
        }
    }
    return best.value_or(middle);
}

// Returns false when the point hits nothing but the window itself; the touch is sent all the same.
bool Driver::tapPoint(gfx::Point windowPoint) {
    const auto w = window();
    if (!w) {
        return false;
    }
    w->layoutIfNeeded();
    const auto hit = w->hitTest(windowPoint);
    w->touchDown(windowPoint);
    w->touchUp(windowPoint);
    return hit && hit != w;
}

bool Driver::tapText(std::string_view text) {
    return tap(findByText(text));
}

bool Driver::tapAccessibilityLabel(std::string_view label) {
    return tap(findByAccessibilityLabel(label));
}

bool Driver::tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
    if (!table) {
        return false;
    }
    // Scrolls without animation, so the row is in place before its cell is asked for. A row that
    // has no cell even then gives false.
    table->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    auto cell = table->cellForRowAtIndexPath(indexPath);
    return cell && tap(cell);
}

bool Driver::tapBackButton() {
    const auto bars = findAllOfType<NavigationBar>();
    // Goes from the frontmost bar backwards and takes the first whose back button is showing, so a
    // bar lying behind isn't tapped by mistake.
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        if (const auto& back = (*bar)->backButton(); back && isVisible(*back)) {
            return tap(back);
        }
    }
    return false;
}

bool Driver::tapBarButton(std::string_view name) {
    const auto found = findAll([&](const View& v) {
        return (v.accessibilityLabel() == name || v.displayedText() == name) && insideBar(v);
    });
    // The button itself, not the title label inside it; the frontmost bar's.
    for (auto view = found.rbegin(); view != found.rend(); ++view) {
        // A match with another match among its ancestors is nested. For a button and its label
        // both named "Save", the backward walk meets the label first, skips it and taps the
        // button.
        const bool nested = std::any_of(found.begin(), found.end(), [&](const std::shared_ptr<View>& other) {
            return other != *view && (*view)->isDescendantOfView(other.get());
        });
        if (!nested) {
            return tap(*view);
        }
    }
    return false;
}

void Driver::drag(gfx::Point from, gfx::Point to, int steps) {
    const auto w = window();
    if (!w) {
        return;
    }
    // At least one step, so that a move reaches `to` before the finger lifts and the division
    // below has no zero. From 0 to 100 in four steps the moves go to 25, 50, 75 and 100.
    steps = std::max(steps, 1);
    w->touchDown(from);
    for (int step = 1; step <= steps; ++step) {
        const double t = static_cast<double>(step) / steps;
        w->touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    w->touchUp(to);
}

// Two fingers on a horizontal line, each half the distance from the centre. With the centre at x =
// 100 and a distance from 40 to 80 in two steps, the first finger goes 80, 70, 60 and the second
// 120, 130, 140.
void Driver::pinch(gfx::Point center, double startDistance, double endDistance, int steps) {
    const auto w = window();
    if (!w) {
        return;
    }
    steps = std::max(steps, 1);
    w->touchDown({center.x - startDistance / 2, center.y});
    w->secondTouchDown({center.x + startDistance / 2, center.y});
    double distance = startDistance;
    for (int step = 1; step <= steps; ++step) {
        distance = startDistance + (endDistance - startDistance) * step / steps;
        w->touchMoved({center.x - distance / 2, center.y});
        w->secondTouchMoved({center.x + distance / 2, center.y});
    }
    // The second finger lifts first, so its touch begins and ends within the first one's.
    w->secondTouchUp({center.x + distance / 2, center.y});
    w->touchUp({center.x - distance / 2, center.y});
}

// ---- typing ---------------------------------------------------------------------------

bool Driver::typeText(std::string_view text) {
    // A keyboard types into a screen as its last frame showed it: a table
    // reloaded since holds its rows again.
    layout();
    // A text view takes a line break as a character like any other; in a text field, below, it
    // presses return.
    if (auto view = std::dynamic_pointer_cast<TextView>(View::firstResponder())) {
        for (const std::string& character : characters(text)) {
            view->insertText(character);
        }
        return true;
    }
    auto field = std::dynamic_pointer_cast<TextField>(View::firstResponder());
    if (!field) {
        fnd::Log::info("driver: no text field or text view is being edited; nothing typed");
        return false;
    }
    for (const std::string& character : characters(text)) {
        if (character == "\n") {
            field->pressReturn();
            // Return may end editing or move it to another field, so the first responder is asked
            // again. For "ab\ncd" the "cd" goes to whichever field is being edited then; if there
            // is none the rest is dropped, and the result is still true.
            field = std::dynamic_pointer_cast<TextField>(View::firstResponder());
            if (!field) {
                break;
            }
        } else {
            field->insertText(character);
        }
    }
    return true;
}

bool Driver::pressReturn() {
    if (auto view = std::dynamic_pointer_cast<TextView>(View::firstResponder())) {
        view->pressReturn();
        return true;
    }
    auto field = std::dynamic_pointer_cast<TextField>(View::firstResponder());
    if (!field) {
        return false;
    }
    field->pressReturn();
    return true;
}

// A count of zero or less deletes nothing but still gives true while something is being edited.
// False means that no text view or field has the focus.
bool Driver::deleteBackward(int count) {
    if (auto view = std::dynamic_pointer_cast<TextView>(View::firstResponder())) {
        for (int i = 0; i < count; ++i) {
            view->deleteBackward();
        }
        return true;
    }
    auto field = std::dynamic_pointer_cast<TextField>(View::firstResponder());
    if (!field) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        field->deleteBackward();
    }
    return true;
}

// ---- alerts ----------------------------------------------------------------------------

std::shared_ptr<AlertPanel> Driver::visibleAlert() const {
    return Application::shared().visibleAlertPanel();
}

// Fills the alert's text fields in order, then presses the button. Surplus texts are ignored and
// fields without a text keep theirs. On false after the panel was found, the texts already entered
// stay in the fields.
bool Driver::pressAlertButton(long index, const std::vector<std::string>& texts) {
    const auto panel = visibleAlert();
    if (!panel) {
        return false;
    }
    if (auto alert = std::dynamic_pointer_cast<AlertView>(panel)) {
        for (size_t i = 0; i < texts.size() && static_cast<long>(i) < alert->numberOfTextFields(); ++i) {
            const auto field = alert->textFieldAtIndex(static_cast<long>(i));
            // Empties the field first, then types one character at a time, so the field sees the
            // same insertions as from typeText.
            field->setText("");
            for (const std::string& character : characters(texts[i])) {
                field->insertText(character);
            }
        }
    }
    const auto button = panel->buttonAtIndex(index);
    // Checked only after typing, since what the fields hold may decide whether the button is
    // enabled.
    if (!button || !button->isEnabled()) {
        return false;
    }
    // A panel in a window is pressed by a real tap, which fails if something covers the button.
    // Without a window no touch could reach it, so the panel is told directly.
    if (panel->window()) {
        return tap(button);
    }
    panel->pressButton(index);
    return true;
}

// ---- other controls ----------------------------------------------------------------------

bool Driver::scroll(const std::shared_ptr<ScrollView>& view, gfx::Point offset) {
    if (!view || !view->isScrollEnabled()) {
        return false;
    }
    // The result says that the scroll was handed over, not that the view ended up at exactly this
    // offset.
    view->scrollByUser(offset);
    return true;
}

// A tap flips the switch, so it is sent only when the state differs. The answer comes from the
// state afterwards: a switch that is covered or doesn't react gives false.
bool Driver::setSwitch(const std::shared_ptr<Switch>& control, bool on) {
    if (!control) {
        return false;
    }
    if (control->isOn() == on) {
        return true;
    }
    tap(control);
    return control->isOn() == on;
}

bool Driver::slide(const std::shared_ptr<Slider>& slider, double value) {
    if (!slider || !isVisible(*slider)) {
        return false;
    }
    // Both ends are computed before the drag, from the thumb's present place to its place for
    // `value`, and turned into window coordinates. True means that the drag was made; read the
    // slider to learn the value it reached.
    const gfx::Point from = slider->convertPointToView(slider->thumbCenterForValue(slider->value()), nullptr);
    const gfx::Point to = slider->convertPointToView(slider->thumbCenterForValue(value), nullptr);
    drag(from, to);
    return true;
}

// Goes straight to the picker without touches, but only if a user could reach it. The picker's
// limits still apply, so true doesn't mean that it now holds exactly `date`.
bool Driver::pickDate(const std::shared_ptr<DatePicker>& picker, double date) {
    if (!picker || !isVisible(*picker) || !picker->isEnabled()) {
        return false;
    }
    picker->selectDateByUser(date);
    return true;
}

bool Driver::pickRow(const std::shared_ptr<PickerView>& picker, long row, long component) {
    if (!picker || !isVisible(*picker) || row < 0 || row >= picker->numberOfRowsInComponent(component)) {
        return false;
    }
    // The finger starts on the middle band and pulls the wanted row onto it.
    const gfx::Point from = picker->convertPointToView(
        picker->pointForRow(picker->selectedRowInComponent(component), component), nullptr);
    const gfx::Point target = picker->convertPointToView(picker->pointForRow(row, component), nullptr);
    // The rows move with the finger, so it travels opposite to the row's offset. With the band at
    // y = 300 and the row at 388, it goes up 88 to 212.
    const gfx::Point to{from.x, from.y - (target.y - from.y)};
    // If the row is already selected both points are the same and the drag would amount to a tap,
    // so it is left out.
    if (row != picker->selectedRowInComponent(component)) {
        drag(from, to);
    }
    return picker->selectedRowInComponent(component) == row;
}

// ---- reading -------------------------------------------------------------------------------

std::string Driver::dump() const {
    std::string text;
    // The last control written. Its descendants follow it directly in the collected order and are
    // skipped, so a button gives one line without its inner label. The first view outside it
    // replaces or clears this.
    const View* leaf = nullptr;
    for (const auto& entry : collectVisible()) {
        if (leaf && entry.view->isDescendantOfView(leaf)) {
            continue;
        }
        leaf = dynamic_cast<const Control*>(entry.view.get()) ? entry.view.get() : nullptr;
        // Two spaces for each level of the view tree. The depth also counts ancestors that aren't
        // listed themselves, so the indent can jump by more than one level.
        text += std::string(static_cast<size_t>(entry.depth) * 2, ' ') + entry.view->description() + "\n";
    }
    return text;
}

std::vector<LayoutFinding> Driver::checkLayout() const {
    const auto w = window();
    if (!w) {
        return {};
    }
    // Hands over the visible parts in collection order, the same views and rects that searches and
    // taps work with.
    std::vector<LayoutCheck::Shown> shown;
    for (const auto& entry : collectVisible()) {
        shown.push_back({entry.view, entry.rect});
    }
    return LayoutCheck::review(*w, shown);
}

// Gives null when there is no window to draw.
std::shared_ptr<gfx::Image> Driver::screenshot(double scale) const {
    const auto w = window();
    return w ? Renderer(scale).render(*w) : nullptr;
}

bool Driver::saveScreenshot(const std::filesystem::path& path, double scale) const {
    const auto w = window();
    return w && Renderer(scale).writePng(*w, path);
}

} // namespace ui
