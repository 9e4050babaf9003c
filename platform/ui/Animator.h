#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AnimationOptions.h"

namespace ui {

class View;

// What an animation did, for tests: every block animation, layer animation
// and animated transition (push, pop, present, dismiss, scroll) leaves one
// while ui::Recording is on.
struct AnimationRecord {
    std::string label;
    double duration = 0;
    double delay = 0;
    // The views whose animatable properties the animation changed, or the
    // view that a layer animation or a transition ran on.
    std::vector<std::weak_ptr<View>> views;
    // The animated property of a layer animation ("opacity",
    // "transform.rotation"); empty otherwise.
    std::string keyPath;

    bool involves(const View& view) const;
};

// Animations on this platform end in their final state at once: the model
// never passes through intermediate values. What remains of the animation is
// its timing, kept on the main loop's clock (a completion runs after the
// duration, so that code waiting for it behaves as it would on a device),
// and its record.
//
// Main thread only.
class Animator {
public:
    static Animator& shared();

    const std::vector<AnimationRecord>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    // The records that changed `view` or ran on it.
    std::vector<AnimationRecord> recordsFor(const View& view) const;

    // Runs `animations` now, recording the views whose properties it changed,
    // and `completion(true)` after delay + duration (never when repeating).
    void animate(double duration, const AnimationOptions& options, const std::function<void()>& animations,
                 std::function<void(bool)> completion);

    // Called by views when an animatable property changes.
    void noteChange(View& view);

    // Also notes how long the animation runs, for isAnimating().
    void record(AnimationRecord record);
    // Whether a recorded animation or transition is still running on the
    // main loop's clock: its delay and duration are not over yet. Not kept
    // for animations that repeat, which never end.
    bool isAnimating() const;
    // Runs `task` on the main loop after `seconds` (at the next turn for 0).
    static void runAfter(double seconds, std::function<void()> task);

    // With animations disabled, block animations still apply their changes
    // and complete, but leave no record and take no time.
    void setAnimationsEnabled(bool enabled) { enabled_ = enabled; }
    bool areAnimationsEnabled() const { return enabled_; }

    // Tests, between cases (after the main loop dropped its work): no
    // records, nothing running, animations enabled.
    void resetForTests();

private:
    Animator() = default;

    std::vector<AnimationRecord> records_;
    // One entry per block animation being run, innermost last.
    std::vector<std::vector<std::weak_ptr<View>>> collecting_;
    bool enabled_ = true;
    // On fnd::Clock::monotonic(): when the last running animation ends.
    double runningUntil_ = 0;
};

} // namespace ui
