/*
 * Captures debug reports by installing an observer in the shared DebugOutput for as long as the
 * object lives. Reports may come from any thread, so the list is touched only under the mutex.
 */
#include "support/app/ReportRecorder.h"

#include "Classes/server/DebugOutput.h"

namespace velmora::test {

ReportRecorder::ReportRecorder() {
    DebugOutput::sharedDebug()->setReportObserver(
        [this](const std::string& title, const std::string& report) {
            std::scoped_lock guard(lock_);
            reports_.push_back({title, report});
        });
}

ReportRecorder::~ReportRecorder() {
    // The observer holds a raw `this`, so it has to be removed before the members go.
    DebugOutput::sharedDebug()->setReportObserver(nullptr);
}

std::vector<ReportRecorder::Report> ReportRecorder::reports() const {
    std::scoped_lock guard(lock_);
    // The copy is made under the lock, so the caller can walk it while new reports arrive.
    return reports_;
}

std::size_t ReportRecorder::count() const {
    std::scoped_lock guard(lock_);
    return reports_.size();
}

std::size_t ReportRecorder::countContaining(const std::string& fragment) const {
    std::scoped_lock guard(lock_);
    std::size_t matches = 0;
    for (const auto& report : reports_) {
        // A report counts once, however often it holds the fragment.
        matches += report.report.find(fragment) != std::string::npos ? 1 : 0;
    }
    return matches;
}

void ReportRecorder::clear() {
    std::scoped_lock guard(lock_);
    reports_.clear();
}

} // namespace velmora::test
