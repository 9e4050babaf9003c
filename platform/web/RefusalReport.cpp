/*
 * Counts refusals under a lock and folds those that come too soon into the next warning, logged
 * once the lock is released.
 */
#include "platform/web/RefusalReport.h"

#include "platform/foundation/Log.h"

namespace web {

void RefusalReport::note(std::string_view detail) {
    std::string line;
    {
        std::scoped_lock lock(mutex_);
        ++sinceLine_;
        const auto now = std::chrono::steady_clock::now();
        if (lastLine_ && now - *lastLine_ < interval_) {
            return;
        }
        line = what_;
        if (!detail.empty()) {
            line += ": ";
            line += detail;
        }
        // The count includes this refusal: four silent ones and this make "(5 since the last
        // report)".
        if (sinceLine_ > 1) {
            line += " (" + std::to_string(sinceLine_) + " since the last report)";
        }
        lastLine_ = now;
        sinceLine_ = 0;
    }
    fnd::Log::warning(line);
}

} // namespace web
