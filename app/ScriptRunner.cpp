#include "app/ScriptRunner.h"

#include <iostream>
#include <sstream>

#include "app/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

std::string quotedScriptText(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

ScriptRunner::ScriptRunner(Settings settings) : settings_(std::move(settings)) {}

std::ostream& ScriptRunner::output() const {
    return settings_.output ? *settings_.output : std::cout;
}

bool ScriptRunner::stopped() const {
    return settings_.stopRequested && settings_.stopRequested();
}

bool ScriptRunner::fail(const ScriptStep& step, const std::string& reason) {
    failure_ = "line " + std::to_string(step.line) + " (" + step.source + "): " + reason;
    return false;
}

bool ScriptRunner::run(const std::vector<ScriptStep>& steps) {
    failure_.clear();
    for (const ScriptStep& step : steps) {
        if (stopped()) {
            return fail(step, "the run was stopped");
        }
        if (!runStep(step)) {
            return false;
        }
    }
    return true;
}

bool ScriptRunner::runStep(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    auto& application = ui::Application::shared();
    ui::Driver driver;
    bool done = true;
    switch (step.kind) {
    case Kind::Wait:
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
        const double limit = step.seconds.value_or(settings_.settleLimitSeconds);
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
        output() << driver.dump() << std::flush;
        break;
    case Kind::CheckLayout:
        done = checkLayout(step);
        break;
    }
    // What the step set off at once (a tap's action, a posted reply) runs
    // before the next step looks at the screen.
    fnd::MainLoop::main().runPending();
    return done;
}

bool ScriptRunner::wait(const ScriptStep& step) {
    const double limit = step.seconds.value_or(settings_.waitLimitSeconds);
    const bool byLabel = step.target == ScriptStep::Target::AccessibilityLabel;
    ui::Driver driver;
    auto shown = [&] {
        return byLabel ? driver.findByAccessibilityLabel(step.text) != nullptr
                       : driver.findByText(step.text) != nullptr;
    };
    if (fnd::MainLoop::main().pumpUntil([&] { return shown() || stopped(); }, limit) && shown()) {
        return true;
    }
    if (stopped()) {
        return fail(step, "the run was stopped");
    }
    return fail(step, std::string("no view shows the ") + (byLabel ? "accessibility label " : "text ") +
                          quotedScriptText(step.text) + " after " + secondsText(limit));
}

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
    }
    return true;
}

bool ScriptRunner::scroll(const ScriptStep& step) {
    ui::Driver driver;
    const auto window = driver.window();
    const auto scrollViews = driver.findAllOfType<ui::ScrollView>();
    if (!window || scrollViews.empty()) {
        return fail(step, "no scroll view is shown");
    }
    // The frontmost one under the middle of the screen, as a thumb would find it.
    std::shared_ptr<ui::ScrollView> target = scrollViews.back();
    const gfx::Point middle = window->bounds().center();
    for (auto it = scrollViews.rbegin(); it != scrollViews.rend(); ++it) {
        if (driver.visibleRect(**it).contains(middle)) {
            target = *it;
            break;
        }
    }
    const gfx::Point offset = target->contentOffset();
    const gfx::Point wanted =
        target->clampedContentOffset({offset.x + step.point.x, offset.y + step.point.y});
    return driver.scroll(target, wanted) || fail(step, "the scroll view does not scroll");
}

bool ScriptRunner::checkLayout(const ScriptStep& step) {
    const auto findings = ui::Driver().checkLayout();
    return findings.empty() || fail(step, "the layout has faults:\n" + ui::LayoutCheck::describe(findings));
}

bool ScriptRunner::advance(const ScriptStep& step) {
    const double seconds = step.seconds.value_or(0);
    auto& loop = fnd::MainLoop::main();
    if (fnd::Clock::isVirtual()) {
        loop.advance(seconds);
        return true;
    }
    loop.pumpUntil([&] { return stopped(); }, seconds);
    return !stopped() || fail(step, "the run was stopped");
}

bool ScriptRunner::screenshot(const ScriptStep& step) {
    std::filesystem::path path = step.text;
    if (path.is_relative() && !settings_.outputDirectory.empty()) {
        path = settings_.outputDirectory / path;
    }
    ui::Driver driver;
    if (!driver.window()) {
        return fail(step, "no window is shown");
    }
    std::error_code ignored;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    if (!driver.saveScreenshot(path)) {
        return fail(step, "cannot write the screenshot " + path.string());
    }
    screenshots_.push_back(path);
    output() << "screenshot: " << path.string() << std::endl;
    return true;
}

} // namespace host
