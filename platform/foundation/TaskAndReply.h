#pragma once

#include <type_traits>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ReplyScope.h"

namespace fnd {

// Runs `work` on `queue`, then `reply` with its result on the main loop,
// unless `scope` has renewed or died in between: the one shape of work off
// the main thread whose answer belongs to a screen. The main loop counts the
// pair as work in flight from now until the reply has run or been dropped
// (MainLoop::workInFlight), so tests and the host wait for it without
// knowing it. When `work` throws, the queue reports it and no reply runs.
//
// `work` takes nothing; `reply` takes what `work` returns (nothing when it
// returns void). The result must be copyable.
template <class Work, class Reply>
void postTaskAndReply(DispatchQueue& queue, Work work, Reply reply, const ReplyScope& scope) {
    auto inFlight = MainLoop::main().beginWork();
    auto scopedReply = scope.bind(std::move(reply));
    queue.async([work = std::move(work), scopedReply = std::move(scopedReply), inFlight]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            MainLoop::main().post([scopedReply = std::move(scopedReply), inFlight]() mutable { scopedReply(); });
        } else {
            auto result = work();
            MainLoop::main().post(
                [scopedReply = std::move(scopedReply), result = std::move(result), inFlight]() mutable {
                    scopedReply(std::move(result));
                });
        }
    });
}

} // namespace fnd
