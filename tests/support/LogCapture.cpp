/*
 * Turns fnd::Log's capture on and off through static calls, so two LogCapture objects must not
 * overlap: the first to go ends capture for both.
 */
#include "support/LogCapture.h"

#include "platform/foundation/Log.h"

namespace velmora::test {

LogCapture::LogCapture() {
    fnd::Log::captureForTests(true);
    fnd::Log::clearCaptured();
}

LogCapture::~LogCapture() {
    fnd::Log::captureForTests(false);
    fnd::Log::clearCaptured();
}

std::vector<std::string> LogCapture::lines() const {
    return fnd::Log::capturedLines();
}

} // namespace velmora::test
