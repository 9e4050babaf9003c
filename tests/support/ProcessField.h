#pragma once

#include <string>

namespace velmora::test {

// The text after "NAME:" on the line of /proc/PROCESS/FILE that starts so
// ("1234" or "self"; "status", say), its spaces kept; empty when the
// process or the line is not there.
std::string processField(const std::string& process, const std::string& file, const std::string& name);

} // namespace velmora::test
