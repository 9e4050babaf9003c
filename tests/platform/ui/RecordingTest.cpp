/*
 * Runs three kinds of recorded action, table reloads, animations and opened URLs, through one loop
 * that measures how many records each leaves. Every kind is repeated well past the limit, first
 * with recording off, when nothing may be kept, and then with it on, when exactly the limit may
 * be. The recording switch is global, so the value found at the start is put back at the end.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Recording.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "support/ui/UiTestSupport.h"

namespace recording_test {

class RecordingTest : public velmora::test::UiTest {};

// A running application repeats these for as long as it runs: what they
// leave behind must not grow with them.
TEST_F(RecordingTest, LongRunsKeepNothingWhenOffAndOnlyTheNewestWhenOn) {
    auto table = fnd::make<ui::TableView>(gfx::Rect(0, 0, 320, 480));
    auto view = fnd::make<ui::View>(gfx::Rect(0, 0, 10, 10));
    auto& application = ui::Application::shared();
    // The loop passes act the repetition index, reads the number of records through kept, and
    // calls clear first so that earlier records do not count.
    struct Recorder {
        const char* name;
        std::function<void(int)> act;
        std::function<size_t()> kept;
        std::function<void()> clear;
    };
    const Recorder recorders[] = {
        {"table reloads", [&](int) { table->reloadData(); }, [&] { return table->updates().size(); },
         [&] { table->clearUpdates(); }},
        {"animations",
         [&](int i) {
             // The alpha alternates between 0 and 1, so within a run each animation asks for a
             // different value from the one before.
             ui::View::animate(
                 0.1, [&] { view->setAlpha(i % 2); }, nullptr);
         },
         [] { return ui::Animator::shared().records().size(); },
         [] { ui::Animator::shared().clearRecords(); }},
        {"opened URLs", [&](int i) { application.openURL("https://example.org/" + std::to_string(i)); },
         [&] { return application.openedURLs().size(); }, [&] { application.clearOpenedURLs(); }},
    };
    const int kRepetitions = static_cast<int>(ui::Recording::kLimit) * 3;
    const bool wasOn = ui::Recording::isOn();
    // The guard restores the switch even if the test leaves early.
    fnd::ScopeGuard restore([wasOn] { ui::Recording::setOn(wasOn); });
    for (const Recorder& r : recorders) {
        SCOPED_TRACE(r.name);
        r.clear();
        ui::Recording::setOn(false);
        for (int i = 0; i < kRepetitions; ++i) {
            r.act(i);
        }
        EXPECT_EQ(r.kept(), 0u) << "recording is off";

        ui::Recording::setOn(true);
        for (int i = 0; i < kRepetitions; ++i) {
            r.act(i);
        }
        EXPECT_EQ(r.kept(), ui::Recording::kLimit) << "recording is on";
        fnd::MainLoop::main().reset();
    }
    // URLs are the last kind run and are not cleared afterwards. The run with recording off kept
    // none, so this entry comes from the final repetition.
    EXPECT_EQ(application.openedURLs().back(), "https://example.org/" + std::to_string(kRepetitions - 1))
        << "the newest entry is kept";
}

} // namespace recording_test
