/*
 * Makes uniquely named temporary folders and, for an object's life, points fnd::AppDirectories at
 * one.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/AppDirectories.h"

namespace velmora::test {

std::filesystem::path TempHome::makeTemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp() writes the final name over the six X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder for " + prefix);
    }
    return std::filesystem::path(buffer.data());
}

TempHome::TempHome() : path_(makeTemporaryFolder("velmora-home")), previous_(fnd::AppDirectories::home()) {
    fnd::AppDirectories::setHome(path_);
}

TempHome::~TempHome() {
    // The home is switched back first, so it never names a deleted folder.
    fnd::AppDirectories::setHome(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace velmora::test
