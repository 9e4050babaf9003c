/*
 * Ties a folder from TempHome to an object's life; removal errors are ignored, as a destructor
 * should not throw.
 */
#include "support/ScratchFolder.h"

#include <system_error>

#include "support/TempHome.h"

namespace velmora::test {

ScratchFolder::ScratchFolder(const std::string& prefix) : path_(TempHome::makeTemporaryFolder(prefix)) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace velmora::test
