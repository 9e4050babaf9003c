#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptStep.h"

namespace ui {
class Switch;
}

namespace host {

// Runs driver steps against the application's key window, on the main
// thread, between turns of the main loop: what a user would do, step by
// step, with waits that give the application time to answer.
//
// Waits and settles are limited in real time. advance moves the virtual
// clock when the clock is virtual; on the real clock it lets the
// application run for that long.
class ScriptRunner {
public:
    struct Settings {
        // Where relative screenshot paths lead; empty: the working folder.
        std::filesystem::path outputDirectory;
        double waitLimitSeconds = 10;
        double settleLimitSeconds = 30;
        // Multiplies every wait's and settle's limit, given or default.
        double limitScale = 1;
        // check-layout also turns the device to the other orientation,
        // settles and checks, then turns it back, settles and checks again
        // (where the screen on top turns), and says so on the output.
        bool turnAtChecks = false;
        // Asked between steps and while waiting: true ends the run as failed.
        std::function<bool()> stopRequested;
        // Screenshot paths and dumps go here; none: standard output.
        std::ostream* output = nullptr;
    };

    explicit ScriptRunner(Settings settings);

    // The steps in order; stops at the first that fails.
    [[nodiscard]] bool run(const std::vector<ScriptStep>& steps);
    [[nodiscard]] bool runStep(const ScriptStep& step);

    // Why the run failed: "line N (the line): what went wrong".
    const std::string& failure() const { return failure_; }
    // Every screenshot written, in order.
    const std::vector<std::filesystem::path>& screenshots() const { return screenshots_; }

    // A script's "other application" when it opens an address.
    static constexpr const char* kSourceApplication = "velmora-script";

private:
    // A finger's drag or pinch moves in this many steps.
    static constexpr int kFingerSteps = 8;
    // How far apart the fingers of a pinch start (or end, when they close), in points.
    static constexpr double kPinchDistance = 80;
    // A script's position fix is as good as a phone's receiver outdoors.
    static constexpr double kFixAccuracyMeters = 10;

    bool fail(const ScriptStep& step, const std::string& reason);
    bool stopped() const;
    static bool shows(const ScriptStep& step);
    static std::string lookedFor(const ScriptStep& step);
    bool wait(const ScriptStep& step);
    bool expect(const ScriptStep& step);
    bool expectMatch(const ScriptStep& step);
    bool expectOrder(const ScriptStep& step);
    bool tapMatch(const ScriptStep& step);
    bool expectMap(const ScriptStep& step);
    bool expectMapType(const ScriptStep& step);
    bool expectOverlay(const ScriptStep& step);
    bool expectOverlayCovers(const ScriptStep& step);
    bool drag(const ScriptStep& step);
    bool pinch(const ScriptStep& step);
    bool rotate(const ScriptStep& step);
    bool slide(const ScriptStep& step);
    bool fault(const ScriptStep& step);
    bool expectRequest(const ScriptStep& step);
    bool pick(const ScriptStep& step);
    bool pickTime(const ScriptStep& step);
    bool tap(const ScriptStep& step);
    bool pressAlertButton(const ScriptStep& step);
    bool turnSwitch(const ScriptStep& step);
    bool expectSwitch(const ScriptStep& step);
    std::shared_ptr<ui::Switch> switchOfRow(const ScriptStep& step);
    bool scroll(const ScriptStep& step);
    bool advance(const ScriptStep& step);
    bool checkLayout(const ScriptStep& step);
    // The layout check of the screen as it stands; `when` tells in the
    // failure after which turn.
    bool checkLayoutNow(const ScriptStep& step, const std::string& when);
    // Turns the device (to landscape or portrait) and waits until the
    // application has settled. False with `turned` false where the screen on
    // top does not turn; false with the step failed where it does not settle.
    bool turnAndSettle(const ScriptStep& step, bool landscape, bool& turned);
    // The text of the view with the step's accessibility label; fails the
    // step when no view has it.
    std::optional<std::string> labelledText(const ScriptStep& step);
    bool remember(const ScriptStep& step);
    bool expectChanged(const ScriptStep& step);
    bool expectPage(const ScriptStep& step);
    bool screenshot(const ScriptStep& step);
    std::ostream& output() const;

    Settings settings_;
    std::string failure_;
    std::vector<std::filesystem::path> screenshots_;
    // What remember saw, by accessibility label, for expect-changed.
    std::map<std::string, std::string> rememberedTexts_;
};

} // namespace host
