/*
 * Applies animated changes at once and keeps only their timing and a record of them. While a block
 * runs, views report their changes through noteChange, which files them under the innermost block;
 * animate then turns that list into a record and schedules the completion on the main loop. The
 * stack of lists is what lets blocks nest.
 */
#include "platform/ui/Animator.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Recording.h"
#include "platform/ui/View.h"

namespace ui {

bool AnimationRecord::involves(const View& view) const {
    // A view that has gone locks to null and so matches no live view.
    return std::any_of(views.begin(), views.end(),
                       [&](const std::weak_ptr<View>& v) { return v.lock().get() == &view; });
}

Animator& Animator::shared() {
    static Animator animator;
    return animator;
}

std::vector<AnimationRecord> Animator::recordsFor(const View& view) const {
    std::vector<AnimationRecord> found;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(found),
                 [&](const AnimationRecord& r) { return r.involves(view); });
    return found;
}

void Animator::animate(double duration, const AnimationOptions& options,
                       const std::function<void()>& animations, std::function<void(bool)> completion) {
    duration = std::max(duration, 0.0);
    const double delay = std::max(options.delay, 0.0);
    // A nested animate call pushes a list of its own, so its changes are not counted for the outer
    // block.
    collecting_.emplace_back();
    if (animations) {
        animations();
    }
    // Moved out before the pop, which destroys the entry.
    std::vector<std::weak_ptr<View>> changed = std::move(collecting_.back());
    collecting_.pop_back();

    // The completion is still posted, not called here, so callers see it run after animate returns
    // in either mode.
    if (!enabled_) {
        if (completion) {
            runAfter(0, [completion = std::move(completion)] { completion(true); });
        }
        return;
    }
    AnimationRecord made{
        options.label.empty() ? "animation" : options.label, duration, delay, std::move(changed), {}};
    // Skips record(), which would set an end time for an animation that has none.
    if (options.repeat) {
        Recording::append(records_, std::move(made));
    } else {
        record(std::move(made));
    }
    if (completion && !options.repeat) {
        runAfter(delay + duration, [completion = std::move(completion)] { completion(true); });
    }
}

void Animator::noteChange(View& view) {
    if (collecting_.empty()) {
        return;
    }
    auto& views = collecting_.back();
    const bool known = std::any_of(views.begin(), views.end(),
                                   [&](const std::weak_ptr<View>& v) { return v.lock().get() == &view; });
    if (!known) {
        views.push_back(view.weak_from_this());
    }
}

void Animator::record(AnimationRecord record) {
    // Animations take their time whether or not anyone keeps their records.
    runningUntil_ = std::max(runningUntil_, fnd::Clock::monotonic() + record.delay + record.duration);
    Recording::append(records_, std::move(record));
}

void Animator::resetForTests() {
    records_.clear();
    collecting_.clear();
    enabled_ = true;
    runningUntil_ = 0;
}

bool Animator::isAnimating() const {
    return fnd::Clock::monotonic() < runningUntil_;
}

void Animator::runAfter(double seconds, std::function<void()> task) {
    if (seconds <= 0) {
        fnd::MainLoop::main().post(std::move(task));
    } else {
        fnd::MainLoop::main().postAfter(seconds, std::move(task));
    }
}

} // namespace ui
