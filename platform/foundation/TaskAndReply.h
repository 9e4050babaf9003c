#pragma once

#include <type_traits>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ReplyScope.h"

namespace fnd {

// Runs `work` on `queue`, then `reply` with its result on the main loop. The
// main loop counts the pair as work in flight from now until the reply has
// run or been dropped (MainLoop::workInFlight), so tests and the host wait
// for it without knowing it. When `work` throws, the queue reports it and no
// reply runs.
//
// `work` takes nothing; `reply` takes what `work` returns (nothing when it
// returns void). The result must be copyable.
//
// This form always replies: for answers that must land whoever is left to
// see them (a progress overlay to take down, a failure to log). Answers that
// belong to a screen take the form with a scope below.
template <class Work, class Reply> void postTaskAndReply(DispatchQueue& queue, Work work, Reply reply) {
    auto inFlight = MainLoop::main().beginWork();
    queue.async([work = std::move(work), reply = std::move(reply), inFlight]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            MainLoop::main().post([reply = std::move(reply), inFlight]() mutable { reply(); });
        } else {
            auto result = work();
            MainLoop::main().post([reply = std::move(reply), result = std::move(result), inFlight]() mutable {
                reply(std::move(result));
            });
        }
    });
}

// As above, unless `scope` has renewed or died in between: the one shape of
// work off the main thread whose answer belongs to a screen. A dropped reply
// still ends the work in flight.
template <class Work, class Reply>
void postTaskAndReply(DispatchQueue& queue, Work work, Reply reply, const ReplyScope& scope) {
    postTaskAndReply(queue, std::move(work), scope.bind(std::move(reply)));
}

} // namespace fnd
