/*
 * Swaps the process-wide umask for a scope, and reads permission bits back for checks.
 */
#include "support/ScopedUmask.h"

#include <sys/stat.h>

namespace velmora::test {

ScopedUmask::ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}

ScopedUmask::~ScopedUmask() {
    ::umask(previous_);
}

int permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return -1;
    }
    // Drops the file type: 0100644 becomes 0644.
    return static_cast<int>(status.st_mode & 07777);
}

} // namespace velmora::test
