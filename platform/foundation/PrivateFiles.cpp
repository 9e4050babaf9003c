#include "platform/foundation/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kGroupAndOthers = 0077;

std::string lastError() {
    return std::strerror(errno);
}

} // namespace

// mkdir() applies the umask, which may take the owner's own rights away as
// well as leave others theirs; chmod() afterwards sets exactly 0700.
bool PrivateFiles::createFolders(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) {
        return true;
    }
    std::filesystem::path partial;
    for (const auto& part : folder.lexically_normal()) {
        partial /= part;
        if (part.empty()) {
            continue;
        }
        if (::mkdir(partial.c_str(), kPrivateFolderMode) == 0) {
            if (::chmod(partial.c_str(), kPrivateFolderMode) != 0) {
                Log::error("cannot set the rights of the folder " + partial.string() + ": " + lastError());
                return false;
            }
        } else if (errno != EEXIST) {
            Log::error("cannot create the folder " + partial.string() + ": " + lastError());
            return false;
        }
    }
    if (!std::filesystem::is_directory(folder, error)) {
        Log::error("cannot create the folder " + folder.string() + ": a file of that name is in the way");
        return false;
    }
    return true;
}

int PrivateFiles::createFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (descriptor < 0) {
        return -1;
    }
    if (::fchmod(descriptor, kPrivateFileMode) != 0) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(path.c_str());
        errno = error;
        return -1;
    }
    return descriptor;
}

bool PrivateFiles::prepareFile(const std::filesystem::path& path) {
    if (path.has_parent_path() && !createFolders(path.parent_path())) {
        return false;
    }
    const int descriptor = createFile(path);
    if (descriptor >= 0) {
        ::close(descriptor);
        return true;
    }
    if (errno != EEXIST) {
        Log::error("cannot create " + path.string() + ": " + lastError());
        return false;
    }
    narrow(path);
    return true;
}

bool PrivateFiles::narrow(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    const mode_t rights = status.st_mode & 07777;
    if ((rights & kGroupAndOthers) == 0) {
        return false;
    }
    if (::chmod(path.c_str(), rights & ~kGroupAndOthers) != 0) {
        Log::error("cannot narrow the rights of " + path.string() + ": " + lastError());
        return false;
    }
    return true;
}

} // namespace fnd
