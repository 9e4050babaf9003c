/*
 * Scans a /proc file for the first line that starts with the name.
 */
#include "support/ProcessField.h"

#include <fstream>

namespace velmora::test {

std::string processField(const std::string& process, const std::string& file, const std::string& name) {
    std::ifstream in("/proc/" + process + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        // With the colon in the match, "Vm" does not take the line "VmRSS: 12 kB".
        if (line.rfind(name + ":", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

} // namespace velmora::test
