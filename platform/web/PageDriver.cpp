/*
 * Drives a web view from outside by pumping the main loop until something holds. All waiting goes
 * through waitFor(), which draws pending frames as it pumps; evaluate() builds on it to turn a
 * script's callback into a return value, and pollScript() repeats evaluate(). waitUntilReady()
 * chains the steps in a fixed order: loads over, condition true, then settled, since settling
 * earlier could show the page as it was before the condition held.
 */
#include "platform/web/PageDriver.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace web {

namespace {

// Two animation frames after the condition held, the engine has rendered the
// page as it was then, and the view has drawn that frame.
constexpr const char* kStartSettlingScript =
    "(function(){window.__velmoraSettled=false;requestAnimationFrame(function(){"
    "requestAnimationFrame(function(){window.__velmoraSettled=true;});});return true;})()";
// The strict comparison gives false, not an error, in a document where the flag was never set.
constexpr const char* kSettledScript = "window.__velmoraSettled===true";

// A JSON string is also a script literal, so quotes in a selector stay inside it: a[href="x"]
// becomes "a[href=\"x\"]".
std::string quotedForScript(const std::string& text) {
    return nlohmann::json(text).dump();
}

} // namespace

PageDriver::PageDriver(std::shared_ptr<WebView> view, double limitSeconds)
    : view_(std::move(view)), limitSeconds_(limitSeconds) {}

void PageDriver::drawIfNeeded() const {
    if (view_ && view_->hasUndrawnFrame()) {
        ui::Renderer(1).render(*view_);
    }
}

bool PageDriver::waitFor(const std::function<bool()>& done) {
    return fnd::MainLoop::main().pumpUntil(
        [&] {
            // Drawn before the condition is asked, since a condition that waits for animation
            // frames would not come true while a frame stays undrawn.
            drawIfNeeded();
            return done();
        },
        limitSeconds_);
}

bool PageDriver::waitUntilLoaded() {
    return waitFor([&] { return !view_->isLoading() && !view_->hasPendingCallbacks(); });
}

std::optional<ScriptResult> PageDriver::evaluate(const std::string& script) {
    // Shared with the completion, which may come after the limit.
    auto result = std::make_shared<std::optional<ScriptResult>>();
    view_->evaluateJavaScript(script, [result](const ScriptResult& r) { *result = r; });
    // Having a value means only that an answer came; a script that failed has one too, with `ok`
    // false.
    if (!waitFor([&] { return result->has_value(); })) {
        fnd::Log::warning("page driver: no script result within the limit: " + script);
        return std::nullopt;
    }
    return *result;
}

bool PageDriver::waitUntilReady(const std::string& condition) {
    if (!waitUntilLoaded()) {
        return false;
    }
    if (!pollScript(condition)) {
        return false;
    }
    return settle();
}

bool PageDriver::settle() {
    // The script first sets the flag to false, so the true left by an earlier settle() does not
    // count.
    const auto started = evaluate(kStartSettlingScript);
    if (!started || !started->ok) {
        return false;
    }
    if (!pollScript(kSettledScript)) {
        return false;
    }
    // A frame may have arrived after the last wait drew, so it is drawn here before the caller
    // looks.
    drawIfNeeded();
    return true;
}

bool PageDriver::pollScript(const std::string& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds_);
    // Each try is a round trip to the page's process; nothing sleeps.
    while (std::chrono::steady_clock::now() < deadline) {
        const auto result = evaluate(condition);
        // evaluate() has then waited its full limit and logged it, so another try is not made.
        if (!result) {
            return false;
        }
        if (result->truthy) {
            return true;
        }
        // A value that is merely false is asked for again; a failure ends the polling at once.
        if (!result->ok) {
            fnd::Log::warning("page driver: the script fails: " + result->error);
            return false;
        }
    }
    fnd::Log::warning("page driver: not true within the limit: " + condition);
    return false;
}

std::optional<gfx::Rect> PageDriver::elementRect(const std::string& selector) {
    const auto result = evaluate("(function(){var e=document.querySelector(" + quotedForScript(selector) +
                                 ");if(!e)return null;var r=e.getBoundingClientRect();"
                                 "return [r.left,r.top,r.width,r.height];})()");
    if (!result || !result->ok) {
        return std::nullopt;
    }
    const fnd::Value box = result->value();
    // An element that is not found gives null, which is no array and so ends here.
    if (!box.is_array() || box.size() != 4) {
        return std::nullopt;
    }
    return gfx::Rect(box[0].get<double>(), box[1].get<double>(), box[2].get<double>(), box[3].get<double>());
}

bool PageDriver::tapElement(const std::string& selector) {
    const auto rect = elementRect(selector);
    const auto window = view_->window();
    // Without a window there is nothing to send the tap through.
    if (!rect || !window) {
        return false;
    }
    const gfx::Point inWindow = view_->convertPointToView(rect->center(), nullptr);
    return ui::Driver(window).tapPoint(inWindow);
}

void PageDriver::typeText(const std::string& text) {
    view_->insertText(text);
}

} // namespace web
