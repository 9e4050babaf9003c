/*
 * Carries out parsed script steps one by one against the running application, acting on its screen
 * through ui::Driver and on its main loop. run hands each step to runStep, which picks the handler
 * for the step's kind and then lets the main loop finish pending work before the next step looks.
 * A handler answers true, or goes through fail, which stores the message in failure_ and answers
 * false, so the first failure ends the run. Handlers share little else: settings_ for limits and
 * output, screenshots_ for files written, and rememberedTexts_, which a remember step must fill
 * before an expect-changed or expect-unchanged step can compare.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

#include "app/OverlayCoverage.h"
#include "app/Settling.h"
#include "app/StandinRequestLog.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/LocationProvider.h"
#include "platform/maps/MapType.h"
#include "platform/maps/MapView.h"
#include "platform/maps/Overlay.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// Where the stand-in server takes its faults (tools/standin-server).
constexpr const char* kFaultControlPath = "_standin/faults";

// Streamed rather than built with std::to_string, so that 2.5 reads "2.5 s" and not "2.500000 s".
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

std::string orientationName(bool landscape) {
    return landscape ? "landscape" : "portrait";
}

std::string quotedScriptText(const std::string& text) {
    return "\"" + text + "\"";
}

// The visible views whose whole text matches the step's pattern.
std::vector<std::shared_ptr<ui::View>> matchingViews(const ScriptStep& step) {
    // The pattern has to be a valid one by now: std::regex throws std::regex_error on a malformed
    // pattern, and nothing here catches it.
    const std::regex pattern(step.text);
    // regex_match wants the whole text to fit: the pattern "Save" does not find a view showing
    // "Save all", while "Save.*" does.
    return ui::Driver().findAll([&](const ui::View& view) { return std::regex_match(view.displayedText(), pattern); });
}

// The first layer over the map's base map with that title; none without one.
std::shared_ptr<maps::Overlay> titledOverlay(const maps::MapView& map, const std::string& title) {
    const auto& overlays = map.overlays();
    // Empty entries are passed over before their title is asked for. Of two overlays with the same
    // title, the earlier one in the map's list is taken.
    const auto found = std::find_if(overlays.begin(), overlays.end(), [&title](const auto& overlay) {
        return overlay && overlay->title() == title;
    });
    return found != overlays.end() ? *found : nullptr;
}

} // namespace

ScriptRunner::ScriptRunner(Settings settings) : settings_(std::move(settings)) {}

std::ostream& ScriptRunner::output() const {
    return settings_.output ? *settings_.output : std::cout;
}

// The callback is optional; without one a run counts as not stopped.
bool ScriptRunner::stopped() const {
    return settings_.stopRequested && settings_.stopRequested();
}

// Answers false every time, so that a handler can write "condition || fail(step, reason)" and have
// the reason built only when the condition does not hold. A later call overwrites the earlier
// message, so a caller whose helper has already failed should just return false.
bool ScriptRunner::fail(const ScriptStep& step, const std::string& reason) {
    failure_ = "line " + std::to_string(step.line) + " (" + step.source + "): " + reason;
    return false;
}

// Only the failure is cleared at the start: remembered texts and the list of screenshots carry
// over when the same runner runs a second list. An empty list succeeds.
bool ScriptRunner::run(const std::vector<ScriptStep>& steps) {
    failure_.clear();
    for (const ScriptStep& step : steps) {
        // Asked before each step, so the message names the step that was not begun. Steps that
        // spend time waiting watch for the stop themselves.
        if (stopped()) {
            return fail(step, "the run was stopped");
        }
        if (!runStep(step)) {
            return false;
        }
    }
    return true;
}

// Dispatches on the step's kind. done starts as true, so the kinds that only hand something to the
// application, such as a notification or resigning, succeed without a check.
bool ScriptRunner::runStep(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    auto& application = ui::Application::shared();
    ui::Driver driver;
    bool done = true;
    switch (step.kind) {
    case Kind::Wait:
    case Kind::WaitNo:
        done = wait(step);
        break;
    case Kind::Tap:
        done = tap(step);
        break;
    case Kind::Type:
        done = driver.typeText(step.text) || fail(step, "no text field is being edited");
        break;
    case Kind::Scroll:
        done = scroll(step);
        break;
    case Kind::Back:
        done = driver.tapBackButton() || fail(step, "no back button is shown");
        break;
    case Kind::OpenUrl:
        application.openURLFromApplication(step.text, kSourceApplication);
        break;
    case Kind::Push:
        application.receiveRemoteNotification(step.payload);
        break;
    case Kind::Advance:
        done = advance(step);
        break;
    case Kind::Settle: {
        // The step's own limit wins over the setting, and the scale applies to either: 5 seconds
        // at a scale of 3 allows 15, which is also the figure the message gives.
        const double limit = step.seconds.value_or(settings_.settleLimitSeconds) * settings_.limitScale;
        done = Settling::waitUntilSettled(limit, settings_.stopRequested) ||
               fail(step, "the application did not settle within " + secondsText(limit));
        break;
    }
    case Kind::Screenshot:
        done = screenshot(step);
        break;
    case Kind::Resign:
        application.resignActive();
        break;
    case Kind::Activate:
        application.becomeActive();
        break;
    case Kind::Dump:
        // Flushed at once, so the dump is already out if a later step hangs or ends the process.
        output() << driver.dump() << std::flush;
        break;
    case Kind::Expect:
    case Kind::ExpectNo:
        done = expect(step);
        break;
    case Kind::ExpectMatch:
    case Kind::ExpectNoMatch:
        done = expectMatch(step);
        break;
    case Kind::ExpectOrder:
        done = expectOrder(step);
        break;
    case Kind::TapMatch:
        done = tapMatch(step);
        break;
    case Kind::ExpectMap:
        done = expectMap(step);
        break;
    case Kind::ExpectMapType:
        done = expectMapType(step);
        break;
    case Kind::ExpectOverlay:
    case Kind::ExpectNoOverlay:
        done = expectOverlay(step);
        break;
    case Kind::ExpectOverlayCovers:
        done = expectOverlayCovers(step);
        break;
    case Kind::Drag:
        done = drag(step);
        break;
    case Kind::Pinch:
        done = pinch(step);
        break;
    case Kind::Rotate:
        done = rotate(step);
        break;
    case Kind::Slide:
        done = slide(step);
        break;
    case Kind::Fault:
        done = fault(step);
        break;
    case Kind::AlertButton:
        done = pressAlertButton(step);
        break;
    case Kind::Switch:
        done = turnSwitch(step);
        break;
    case Kind::ExpectSwitch:
        done = expectSwitch(step);
        break;
    case Kind::Pick:
        done = pick(step);
        break;
    case Kind::PickTime:
        done = pickTime(step);
        break;
    case Kind::Location:
        maps::LocationProvider::shared().deliverLocation(
            {.coordinate = {step.numbers[0], step.numbers[1]}, .horizontalAccuracy = kFixAccuracyMeters});
        break;
    case Kind::CheckLayout:
        done = checkLayout(step);
        break;
    case Kind::Remember:
        done = remember(step);
        break;
    case Kind::ExpectChanged:
    case Kind::ExpectUnchanged:
        done = expectChanged(step);
        break;
    case Kind::ExpectPage:
        done = expectPage(step);
        break;
    case Kind::ForgetRequests: {
        // problem is passed to forget first and read only if that fails, as || runs its left side
        // before its right. The braces keep the variable within this case; without them the later
        // case labels would jump over its initialisation, which C++ does not allow.
        std::string problem;
        done = StandinRequestLog::forget(problem) || fail(step, problem);
        break;
    }
    case Kind::ExpectRequest:
        done = expectRequest(step);
        break;
    }
    // What the step set off at once (a tap's action, a posted reply) runs
    // before the next step looks at the screen.
    fnd::MainLoop::main().runPending();
    // The result was fixed before the pending work ran, so whatever that work puts on the screen
    // counts for the next step and cannot change this one. The pending work runs after a failed
    // step as well.
    return done;
}

// A single look at the screen as it is, with no waiting. Every target other than an accessibility
// label is looked up as text.
bool ScriptRunner::shows(const ScriptStep& step) {
    ui::Driver driver;
    return step.target == ScriptStep::Target::AccessibilityLabel
               ? driver.findByAccessibilityLabel(step.text) != nullptr
               : driver.findByText(step.text) != nullptr;
}

// The part of a message that follows "the", for instance: accessibility label "Close".
std::string ScriptRunner::lookedFor(const ScriptStep& step) {
    return std::string(step.target == ScriptStep::Target::AccessibilityLabel ? "accessibility label "
                                                                             : "text ") +
           quotedScriptText(step.text);
}

// Serves both directions: Wait ends when the view appears, WaitNo when it is gone. A screen that
// is already as wanted needs no waiting for a change.
bool ScriptRunner::wait(const ScriptStep& step) {
    const double limit = step.seconds.value_or(settings_.waitLimitSeconds) * settings_.limitScale;
    const bool wanted = step.kind == ScriptStep::Kind::Wait;
    // A stop request ends the pumping too, so a true result does not tell which of the two
    // happened. The screen is therefore looked at again, and if it is as wanted the step succeeds
    // even when a stop came at the same moment.
    if (fnd::MainLoop::main().pumpUntil([&] { return shows(step) == wanted || stopped(); }, limit) &&
        shows(step) == wanted) {
        return true;
    }
    if (stopped()) {
        return fail(step, "the run was stopped");
    }
    return fail(step, (wanted ? "no view shows the " : "a view still shows the ") + lookedFor(step) + " after " +
                          secondsText(limit));
}

// Looks once and does not pump the loop, so anything that arrives later, such as a reply from the
// server, needs a wait step before this one.
bool ScriptRunner::expect(const ScriptStep& step) {
    const bool wanted = step.kind == ScriptStep::Kind::Expect;
    if (shows(step) == wanted) {
        return true;
    }
    return fail(step, wanted ? "no view shows the " + lookedFor(step) : "a view shows the " + lookedFor(step));
}

bool ScriptRunner::expectMatch(const ScriptStep& step) {
    const bool shown = !matchingViews(step).empty();
    // The same search serves both kinds; for ExpectNoMatch a single matching view is enough to
    // fail.
    if (step.kind == ScriptStep::Kind::ExpectNoMatch) {
        return !shown || fail(step, "a view shows a text that matches " + quotedScriptText(step.text));
    }
    return shown || fail(step, "no view shows a text that matches " + quotedScriptText(step.text));
}

bool ScriptRunner::tapMatch(const ScriptStep& step) {
    const auto matching = matchingViews(step);
    if (matching.empty()) {
        return fail(step, "no view shows a text that matches " + quotedScriptText(step.text));
    }
    // When several views match, the first in the driver's search order gets the tap and the others
    // are ignored.
    ui::Driver().tap(matching.front());
    return true;
}

// Each text must be shown and must start after the one before it. The texts need not be
// neighbours: views lying between them do not matter.
bool ScriptRunner::expectOrder(const ScriptStep& step) {
    ui::Driver driver;
    std::optional<gfx::Point> previous;
    for (const std::string& text : step.texts) {
        const auto view = driver.findByText(text);
        if (!view) {
            return fail(step, "no view shows the text " + quotedScriptText(text));
        }
        // Reading order: top to bottom, and left to right within a row.
        const gfx::Point corner = driver.visibleRect(*view).origin;
        // Pairs compare y first and x only when y is equal. After a text at x 20, y 100, one at x
        // 200, y 100 passes, but one at x 200, y 99 fails, as rows are told apart by the exact y.
        // Because of <=, two texts with the same corner fail as well.
        if (previous && std::pair(corner.y, corner.x) <= std::pair(previous->y, previous->x)) {
            return fail(step, "the text " + quotedScriptText(text) + " does not come after the one before it");
        }
        previous = corner;
    }
    return true;
}

// Needs four numbers in the step: latitude, longitude, zoom and tolerance, in that order.
bool ScriptRunner::expectMap(const ScriptStep& step) {
    const auto map = ui::Driver().findOfType<maps::MapView>();
    if (!map) {
        return fail(step, "no map is shown");
    }
    const double latitude = step.numbers[0];
    const double longitude = step.numbers[1];
    const double zoom = step.numbers[2];
    const double tolerance = step.numbers[3];
    const maps::Coordinate center = map->centerCoordinate();
    // Longitudes wrap: 179.9 and -179.9 lie 0.2 degrees apart.
    const double longitudeOff = std::abs(std::remainder(center.longitude - longitude, 360.0));
    // The one tolerance serves for degrees and zoom levels alike, and a difference of exactly that
    // size still passes. longitudeOff runs from 0 to 180, because std::remainder takes off the
    // nearest multiple of 360: a plain difference of 359.8 becomes -0.2, and abs makes it 0.2.
    if (std::abs(center.latitude - latitude) <= tolerance && longitudeOff <= tolerance &&
        std::abs(map->zoomLevel() - zoom) <= tolerance) {
        return true;
    }
    std::ostringstream found;
    found << "the map shows " << center.latitude << ", " << center.longitude << " at zoom " << map->zoomLevel()
          << ", not " << latitude << ", " << longitude << " at zoom " << zoom << " (within " << tolerance << ")";
    return fail(step, found.str());
}

bool ScriptRunner::expectMapType(const ScriptStep& step) {
    const auto map = ui::Driver().findOfType<maps::MapView>();
    if (!map) {
        return fail(step, "no map is shown");
    }
    // Compared as names, so the script has to spell the type exactly as mapTypeName does, capitals
    // included.
    const std::string_view drawn = maps::mapTypeName(map->mapType());
    return drawn == step.text || fail(step, "the map draws " + std::string(drawn) + ", not " + step.text);
}

bool ScriptRunner::expectOverlay(const ScriptStep& step) {
    const auto map = ui::Driver().findOfType<maps::MapView>();
    // Without a map both kinds fail, even ExpectNoOverlay, so a script on the wrong screen does
    // not pass by accident.
    if (!map) {
        return fail(step, "no map is shown");
    }
    const bool carried = titledOverlay(*map, step.text) != nullptr;
    if (step.kind == ScriptStep::Kind::ExpectOverlay) {
        return carried || fail(step, "the map carries no overlay titled " + quotedScriptText(step.text));
    }
    return !carried || fail(step, "the map carries an overlay titled " + quotedScriptText(step.text));
}

bool ScriptRunner::expectOverlayCovers(const ScriptStep& step) {
    const auto map = ui::Driver().findOfType<maps::MapView>();
    if (!map) {
        return fail(step, "no map is shown");
    }
    const auto overlay = titledOverlay(*map, step.text);
    if (!overlay) {
        return fail(step, "the map carries no overlay titled " + quotedScriptText(step.text));
    }
    // An empty list is the success case: it holds the places where the overlay is not drawn.
    const std::vector<gfx::Point> bare = OverlayCoverage::uncoveredPlaces(*map, overlay);
    if (bare.empty()) {
        return true;
    }
    std::ostringstream places;
    places << "the overlay titled " << quotedScriptText(step.text) << " is not drawn at " << bare.size()
           << " places of the map, e.g.";
    // The count above is the full one, but at most five places are listed: with 12 bare places the
    // message says 12 and shows the first five.
    for (std::size_t index = 0; index < bare.size() && index < 5; ++index) {
        places << " (" << bare[index].x << ", " << bare[index].y << ")";
    }
    return fail(step, places.str());
}

bool ScriptRunner::drag(const ScriptStep& step) {
    ui::Driver driver;
    const auto window = driver.window();
    if (!window) {
        return fail(step, "no window is shown");
    }
    // Both ends are checked before the finger goes down, so a refused drag has touched nothing.
    if (!window->bounds().contains(step.point) || !window->bounds().contains(step.endPoint)) {
        return fail(step, "the drag leaves the screen");
    }
    driver.drag(step.point, step.endPoint, kFingerSteps);
    return true;
}

bool ScriptRunner::pinch(const ScriptStep& step) {
    ui::Driver driver;
    const auto window = driver.window();
    if (!window) {
        return fail(step, "no window is shown");
    }
    // The fingers start a thumb's width apart, or end so when they close.
    const double scale = step.numbers[0];
    // Keeps the smaller of the two distances at kPinchDistance. A scale of 2 goes from that
    // distance to twice it; a scale of 0.5 starts at twice the distance and closes to it. The
    // scale divides here, so it has to be above zero.
    const double start = scale >= 1 ? kPinchDistance : kPinchDistance / scale;
    const double end = start * scale;
    const double halfWidth = std::max(start, end) / 2;
    const gfx::Rect bounds = window->bounds();
    // The fingers lie side by side, half the distance on either side of the point, so the widest
    // moment of the gesture decides whether they fit. That is the end when opening and the start
    // when closing, hence the maximum above.
    if (!bounds.contains(step.point) || step.point.x - halfWidth < bounds.minX() ||
        step.point.x + halfWidth > bounds.maxX()) {
        return fail(step, "the fingers would leave the screen");
    }
    driver.pinch(step.point, start, end, kFingerSteps);
    return true;
}

bool ScriptRunner::rotate(const ScriptStep& step) {
    const bool landscape = step.numbers[0] != 0;
    const auto orientation =
        landscape ? fnd::InterfaceOrientation::LandscapeLeft : fnd::InterfaceOrientation::Portrait;
    // A screen that already lies the wanted way passes without being asked to turn, so repeating a
    // rotate step is no failure.
    if (fnd::Device::isLandscape(ui::Application::shared().statusBarOrientation()) == landscape) {
        return true;
    }
    return ui::Application::shared().rotateTo(orientation) ||
           fail(step, "the screen on top does not turn to " + std::string(landscape ? "landscape" : "portrait"));
}

// The stand-in's control route; a real server has none, and says so.
bool ScriptRunner::fault(const ScriptStep& step) {
    // The path is appended as it stands and has no leading slash, so the base address has to end
    // in one.
    auto request = net::HttpRequest::make(fnd::AppConfig::serverBaseAddress() + kFaultControlPath);
    // Empty text sends DELETE with an empty body; other text is posted unchanged as the body.
    request->setMethod(step.text.empty() ? "DELETE" : "POST");
    request->setBody(step.text);
    request->addRequestHeader("Content-Type", "application/json");
    // Blocks until the request is over, so the next step starts only once the server has answered
    // or the request has failed.
    request->startSynchronous();
    // Only 200 counts as taken; another success code such as 204 fails the step too. The message
    // prefers the request's own error and falls back to the status code.
    if (request->responseStatusCode() != 200) {
        return fail(step, "the server did not take it (" +
                              (request->error() ? request->error()->message
                                                : "HTTP " + std::to_string(request->responseStatusCode())) +
                              "): " + request->responseString());
    }
    return true;
}

// The requests that matched, or the newest ones when none did, so that a
// failure shows what was asked instead.
bool ScriptRunner::expectRequest(const ScriptStep& step) {
    std::string problem;
    const auto requests = StandinRequestLog::read(problem);
    if (!requests) {
        return fail(step, problem);
    }
    const auto matching = StandinRequestLog::matching(*requests, std::regex(step.text));
    const bool counted = !step.numbers.empty();
    // With a number in the step the count must be exact: 2 fails when three requests match, and 0
    // demands that none does. Without a number, one match is enough.
    if (counted ? matching.size() == step.numbers[0] : !matching.empty()) {
        return true;
    }
    constexpr size_t kShown = 20;
    const auto& shown = matching.empty() ? *requests : matching;
    std::string listed;
    // Starts so that at most the last 20 are listed, in the log's order: of 50 entries it begins
    // at index 30. The size is compared first because the subtraction is unsigned; 5 minus 20
    // would wrap round to a huge index and list nothing.
    for (size_t index = shown.size() > kShown ? shown.size() - kShown : 0; index < shown.size(); ++index) {
        listed += "\n  " + shown[index];
    }
    return fail(step, std::to_string(matching.size()) + " of the " + std::to_string(requests->size()) +
                          " requests match " + quotedScriptText(step.text) +
                          (counted ? ", not " + std::to_string(static_cast<size_t>(step.numbers[0])) : "") +
                          (matching.empty() ? "; the newest:" : ":") + listed);
}

bool ScriptRunner::slide(const ScriptStep& step) {
    ui::Driver driver;
    std::shared_ptr<ui::Slider> slider;
    if (step.target == ScriptStep::Target::AccessibilityLabel) {
        // The cast gives null both when no view has the label and when the labelled view is not a
        // slider, so both end in the same message.
        slider = std::dynamic_pointer_cast<ui::Slider>(driver.findByAccessibilityLabel(step.text));
    } else {
        const auto sliders = driver.findAllOfType<ui::Slider>();
        // Without a label the last slider found is used, the same end of the driver's list that
        // scroll takes as the front.
        slider = sliders.empty() ? nullptr : sliders.back();
    }
    if (!slider) {
        return fail(step, step.target == ScriptStep::Target::AccessibilityLabel
                              ? "no slider has the accessibility label " + quotedScriptText(step.text)
                              : "no slider is shown");
    }
    return driver.slide(slider, step.numbers[0]) || fail(step, "the slider does not move");
}

// Returns null only after fail has stored the reason, so callers just pass the failure on and must
// not overwrite the message.
std::shared_ptr<ui::Switch> ScriptRunner::switchOfRow(const ScriptStep& step) {
    ui::Driver driver;
    const auto named = step.target == ScriptStep::Target::AccessibilityLabel
                           ? driver.findByAccessibilityLabel(step.text)
                           : driver.findByText(step.text);
    if (!named) {
        fail(step, "no view shows the " + lookedFor(step));
        return nullptr;
    }
    // The switch of the row that shows the text: the first one under the
    // nearest view, from the text's own up, that holds a switch at all.
    std::shared_ptr<ui::Switch> control;
    const auto switches = driver.findAllOfType<ui::Switch>();
    // Climbs one view at a time and stops at the first level that holds a switch. For a label in a
    // row of a list, the label holds none and the row holds one, so the row's switch is taken
    // before the list, which holds those of all rows, is tried. Past the topmost view ancestor is
    // null and the search ends empty.
    for (auto ancestor = named; !control && ancestor; ancestor = ancestor->superview()) {
        for (const auto& candidate : switches) {
            if (candidate->isDescendantOfView(ancestor.get())) {
                control = candidate;
                break;
            }
        }
    }
    if (!control) {
        fail(step, "no switch stands with the " + lookedFor(step));
    }
    return control;
}

bool ScriptRunner::turnSwitch(const ScriptStep& step) {
    const auto control = switchOfRow(step);
    // A null control ends the expression here, with the reason already stored by switchOfRow.
    return control &&
           (ui::Driver().setSwitch(control, step.numbers[0] != 0) || fail(step, "the switch does not turn"));
}

bool ScriptRunner::expectSwitch(const ScriptStep& step) {
    const auto control = switchOfRow(step);
    if (!control) {
        return false;
    }
    const bool wanted = step.numbers[0] != 0;
    // The message is built only on a mismatch, so the actual state is the opposite of the wanted
    // one: when on was wanted, it says "off".
    return control->isOn() == wanted ||
           fail(step, std::string("the switch of the ") + lookedFor(step) + " is " + (wanted ? "off" : "on"));
}

bool ScriptRunner::pressAlertButton(const ScriptStep& step) {
    ui::Driver driver;
    const auto panel = driver.visibleAlert();
    if (!panel) {
        return fail(step, "no alert is shown");
    }
    for (long index = 0; index < panel->numberOfButtons(); ++index) {
        // Titles must be equal in full, and the first equal one decides: if that button cannot be
        // pressed the step fails, without trying a later button of the same title.
        if (panel->buttonTitleAtIndex(index) == step.text) {
            return driver.pressAlertButton(index) || fail(step, "the alert's button is disabled");
        }
    }
    return fail(step, "the alert has no button " + quotedScriptText(step.text));
}

bool ScriptRunner::pick(const ScriptStep& step) {
    ui::Driver driver;
    const auto pickers = driver.findAllOfType<ui::PickerView>();
    if (pickers.empty()) {
        return fail(step, "no picker wheel is shown");
    }
    const auto& picker = pickers.back();
    const long wheel = static_cast<long>(step.numbers[0]);
    // Wheels count from 0, so a picker with two wheels accepts 0 and 1, and 2 fails here before
    // any row is asked for.
    if (wheel >= picker->numberOfComponents()) {
        return fail(step, "the picker has " + std::to_string(picker->numberOfComponents()) + " wheels");
    }
    for (long row = 0; row < picker->numberOfRowsInComponent(wheel); ++row) {
        const auto title = picker->titleForRow(row, wheel);
        // A row may have no title, in which case it is passed over. The first row with exactly
        // this text is the one turned to.
        if (title && title->string() == step.text) {
            return driver.pickRow(picker, row, wheel) || fail(step, "the wheel does not turn");
        }
    }
    return fail(step, "no row of the wheel shows the text " + quotedScriptText(step.text));
}

bool ScriptRunner::pickTime(const ScriptStep& step) {
    ui::Driver driver;
    std::shared_ptr<ui::DatePicker> picker;
    // There is no break, so the last picker in time mode is kept, the same end of the list as in
    // pick; pickers in other modes are skipped.
    for (const auto& shown : driver.findAllOfType<ui::DatePicker>()) {
        if (shown->datePickerMode() == ui::DatePickerMode::Time) {
            picker = shown;
        }
    }
    if (!picker) {
        return fail(step, "no time wheel is shown");
    }
    // The same day in the wheel's zone, at the time of day asked for.
    constexpr double kSecondsPerDay = 86400;
    // Works in seconds counted from a midnight GMT, which is what makes whole multiples of 86400
    // fall on midnights. A picker without a zone of its own is read in the device's zone.
    const double date = picker->date();
    const fnd::TimeZone zone = picker->timeZone().value_or(fnd::TimeZone::device());
    const double local = date + zone.secondsFromGMT(date);
    // floor, not a cut towards zero, keeps this between 0 and a day for negative values too: a
    // local time of -3600 gives 82800, which is 23:00 of the day before.
    const double intoDay = local - kSecondsPerDay * std::floor(local / kSecondsPerDay);
    // Goes back to local midnight and adds the hour and minute. With a date of 90000 in a zone one
    // hour ahead, local is 93600 and intoDay 7200, so 8:30 gives 90000 - 7200 + 28800 + 1800 =
    // 113400, which is 8:30 of the same local day.
    const double wanted = date - intoDay + step.numbers[0] * 3600 + step.numbers[1] * 60;
    return driver.pickDate(picker, wanted) || fail(step, "the time wheel does not turn");
}

// Success means that a view was found and touched, not that something reacted; a later step has to
// check the effect.
bool ScriptRunner::tap(const ScriptStep& step) {
    ui::Driver driver;
    const auto window = driver.window();
    if (!window) {
        return fail(step, "no window is shown");
    }
    switch (step.target) {
    case ScriptStep::Target::Point:
        if (!window->bounds().contains(step.point)) {
            return fail(step, "the point lies outside the screen");
        }
        driver.tapPoint(step.point);
        return true;
    case ScriptStep::Target::AccessibilityLabel:
        if (auto view = driver.findByAccessibilityLabel(step.text)) {
            // Whether the view itself or the control around it takes the
            // touch is the screen's affair, as for a finger.
            driver.tap(view);
            return true;
        }
        return fail(step, "no view has the accessibility label " + quotedScriptText(step.text));
    case ScriptStep::Target::Text:
        if (auto view = driver.findByText(step.text)) {
            driver.tap(view);
            return true;
        }
        return fail(step, "no view shows the text " + quotedScriptText(step.text));
    case ScriptStep::Target::Button: {
        // A dialog's title and its button often say the same; the finger
        // means the button.
        const auto buttons = driver.findAll([&](const ui::View& view) {
            return dynamic_cast<const ui::Control*>(&view) != nullptr && view.displayedText() == step.text;
        });
        if (!buttons.empty()) {
            driver.tap(buttons.front());
            return true;
        }
        return fail(step, "no button shows the text " + quotedScriptText(step.text));
    }
    }
    // Each case above returns, so this is reached only by a target value that has no case.
    return true;
}

// step.point is a distance to move the content by, not a place on the screen.
bool ScriptRunner::scroll(const ScriptStep& step) {
    ui::Driver driver;
    const auto window = driver.window();
    const auto scrollViews = driver.findAllOfType<ui::ScrollView>();
    if (!window || scrollViews.empty()) {
        return fail(step, "no scroll view is shown");
    }
    // The frontmost one under the middle of the screen, as a thumb would find
    // it; where that one cannot move the drag's way (a graph that scrolls
    // sideways, in a list), the one around it that can takes the drag.
    std::shared_ptr<ui::ScrollView> target = scrollViews.back();
    const gfx::Point middle = window->bounds().center();
    // Goes backwards because the frontmost views stand at the end of the list; a forward search
    // would find the outer view before one lying on top of it.
    for (auto it = scrollViews.rbegin(); it != scrollViews.rend(); ++it) {
        if (driver.visibleRect(**it).contains(middle)) {
            target = *it;
            break;
        }
    }
    if (!target->movesAlong(step.point)) {
        // When no enclosing view can move that way either, the first choice is kept.
        if (auto outer = target->enclosingScrollViewMovingAlong(step.point)) {
            target = std::move(outer);
        }
    }
    const gfx::Point offset = target->contentOffset();
    // The step is added to the present offset: from (0, 300) a step of (0, 200) asks for (0, 500).
    // The target gets to limit the result, so this has to come after the final target is chosen.
    const gfx::Point wanted =
        target->clampedContentOffset({offset.x + step.point.x, offset.y + step.point.y});
    return driver.scroll(target, wanted) || fail(step, "the scroll view does not scroll");
}

// when is put straight after the word "faults", so it is either empty or begins with a blank.
bool ScriptRunner::checkLayoutNow(const ScriptStep& step, const std::string& when) {
    const auto findings = ui::Driver().checkLayout();
    return findings.empty() ||
           fail(step, "the layout has faults" + when + ":\n" + ui::LayoutCheck::describe(findings));
}

// With turnAtChecks the screen is also laid out again for the other
// orientation and then for this one: after each turn it must show as well as
// a screen opened that way. A screen that keeps to one orientation is only
// checked as it stands.
bool ScriptRunner::checkLayout(const ScriptStep& step) {
    // Two cases leave here: faults were found, or no turning is asked for. failure_ tells them
    // apart, which works because run clears it at the start and ends at the first failure, so it
    // is empty until this step fails.
    if (!checkLayoutNow(step, "") || !settings_.turnAtChecks) {
        return failure_.empty();
    }
    const bool landscape = fnd::Device::isLandscape(ui::Application::shared().statusBarOrientation());
    bool turned = false;
    // A false result has two meanings. If the screen did not turn, it keeps to one orientation and
    // the check already made is enough, so the step passes; if it turned but did not settle, the
    // failure is stored and the step fails.
    if (!turnAndSettle(step, !landscape, turned)) {
        return !turned;
    }
    if (!checkLayoutNow(step, " turned to " + orientationName(!landscape))) {
        return false;
    }
    // Here not turning is a failure, since the screen would be left the wrong way round for the
    // steps that follow. fail is called only in that case; after a turn that did not settle, the
    // message is already there.
    if (!turnAndSettle(step, landscape, turned)) {
        return turned ? false : fail(step, "the screen does not turn back to " + orientationName(landscape));
    }
    if (!checkLayoutNow(step, " turned back to " + orientationName(landscape))) {
        return false;
    }
    output() << "checked turned to " << orientationName(!landscape) << " and back" << std::endl;
    return true;
}

// turned separates the two reasons for a false result: false when the application refused the
// turn, with no failure stored, and true when it turned but did not settle, with the failure
// stored.
bool ScriptRunner::turnAndSettle(const ScriptStep& step, bool landscape, bool& turned) {
    turned = ui::Application::shared().rotateTo(landscape ? fnd::InterfaceOrientation::LandscapeLeft
                                                          : fnd::InterfaceOrientation::Portrait);
    if (!turned) {
        return false;
    }
    // Work posted by the turn runs first, so that the settling is judged with that work already
    // begun.
    fnd::MainLoop::main().runPending();
    const double limit = settings_.settleLimitSeconds * settings_.limitScale;
    return Settling::waitUntilSettled(limit, settings_.stopRequested) ||
           fail(step, "the application did not settle within " + secondsText(limit) + " after turning to " +
                          orientationName(landscape));
}

// No value means that the view is missing and the failure is stored. A view that shows an empty
// text still gives a value, the empty string.
std::optional<std::string> ScriptRunner::labelledText(const ScriptStep& step) {
    const auto view = ui::Driver().findByAccessibilityLabel(step.text);
    if (!view) {
        fail(step, "no view shows the " + lookedFor(step));
        return std::nullopt;
    }
    return view->displayedText();
}

bool ScriptRunner::remember(const ScriptStep& step) {
    const auto text = labelledText(step);
    if (text) {
        // Kept under the label itself, so remembering the same label again replaces the earlier
        // text.
        rememberedTexts_[step.text] = *text;
    }
    return text.has_value();
}

bool ScriptRunner::expectChanged(const ScriptStep& step) {
    const auto before = rememberedTexts_.find(step.text);
    // Without an earlier text there is nothing to compare with, so both kinds fail instead of
    // passing unseen.
    if (before == rememberedTexts_.end()) {
        return fail(step, "no earlier remember step saw the " + lookedFor(step));
    }
    const auto now = labelledText(step);
    if (!now) {
        return false;
    }
    // The remembered text is compared but not replaced, so several checks in a row all measure
    // against the same remember step.
    if (step.kind == ScriptStep::Kind::ExpectUnchanged) {
        return *now == before->second || fail(step, "the " + lookedFor(step) + " shows " + quotedScriptText(*now) +
                                                        ", not " + quotedScriptText(before->second));
    }
    return *now != before->second ||
           fail(step, "the " + lookedFor(step) + " still shows " + quotedScriptText(*now));
}

bool ScriptRunner::expectPage(const ScriptStep& step) {
    const auto view = ui::Driver().findByAccessibilityLabel(step.text);
    // The cast gives null for a null pointer as well, so a missing view and a view of another type
    // share the branch below. pages only borrows the object; view keeps it alive until the
    // function returns.
    const auto* pages = dynamic_cast<const ui::PageControl*>(view.get());
    if (!pages) {
        return fail(step, "no page control shows the " + lookedFor(step));
    }
    const auto page = static_cast<std::int64_t>(step.numbers[0]);
    const auto count = static_cast<std::int64_t>(step.numbers[1]);
    // Scripts count pages from 1 and the control from 0: page 2 of 5 passes when currentPage is 1
    // and numberOfPages is 5.
    return (pages->currentPage() + 1 == page && pages->numberOfPages() == count) ||
           fail(step, "the " + lookedFor(step) + " shows page " + std::to_string(pages->currentPage() + 1) +
                          " of " + std::to_string(pages->numberOfPages()));
}

bool ScriptRunner::advance(const ScriptStep& step) {
    const double seconds = step.seconds.value_or(0);
    auto& loop = fnd::MainLoop::main();
    // A virtual clock is moved forward by the loop instead of being waited for. With a real clock
    // the time has to pass while the loop is pumped.
    if (fnd::Clock::isVirtual()) {
        loop.advance(seconds);
        return true;
    }
    // The condition holds only on a stop, so running out the full time is the normal end and the
    // return value is of no use. Whether a stop cut it short is asked separately below.
    loop.pumpUntil([&] { return stopped(); }, seconds);
    return !stopped() || fail(step, "the run was stopped");
}

bool ScriptRunner::screenshot(const ScriptStep& step) {
    std::filesystem::path path = step.text;
    // An absolute path is used as it stands; a relative one goes under the output directory if
    // there is one, and otherwise under the working directory.
    if (path.is_relative() && !settings_.outputDirectory.empty()) {
        path = settings_.outputDirectory / path;
    }
    ui::Driver driver;
    // Checked before any directory is made, so a step without a window leaves nothing behind on
    // disk.
    if (!driver.window()) {
        return fail(step, "no window is shown");
    }
    std::error_code ignored;
    if (path.has_parent_path()) {
        // An error here is not reported by itself: if the directory is really missing, saving the
        // file fails next and gives the message.
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    if (!driver.saveScreenshot(path)) {
        return fail(step, "cannot write the screenshot " + path.string());
    }
    // Added only after the file was saved, so the list holds no path whose writing failed.
    screenshots_.push_back(path);
    output() << "screenshot: " << path.string() << std::endl;
    return true;
}

} // namespace host
