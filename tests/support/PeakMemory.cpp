#include "support/PeakMemory.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/ProcessField.h"

namespace velmora::test {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::optional<std::size_t> statusBytes(const std::string& name) {
    std::istringstream fields(processField("self", "status", name));
    std::size_t kilobytes = 0;
    if (fields >> kilobytes) {
        return kilobytes * 1024;
    }
    return std::nullopt;
}

} // namespace

PeakMemory::PeakMemory() {
    // "5" sets the peak resident set back to the present one.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    const auto resident = statusBytes("VmRSS");
    const auto peak = statusBytes("VmHWM");
    available_ = clear.good() && resident && peak;
    startBytes_ = resident.value_or(0);
}

std::size_t PeakMemory::riseBytes() const {
    const auto peak = statusBytes("VmHWM");
    return available_ && peak && *peak > startBytes_ ? *peak - startBytes_ : 0;
}

} // namespace velmora::test
