#include "platform/foundation/PrivateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"

namespace fnd {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kGroupAndOthers = 0077;
constexpr mode_t kWritableByGroupOrOthers = 0022;

std::string lastError() {
    return std::strerror(errno);
}

// Opened for fstat() and fchmod(), so that what is checked is what is
// changed. O_NOFOLLOW makes a link fail with ELOOP; O_NONBLOCK keeps a FIFO
// from blocking the open.
int openWithoutFollowing(const std::filesystem::path& path, int flags) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags);
}

// Takes the group's and others' rights from the open file; true when it did.
bool narrowOpen(int descriptor, const struct stat& status, const std::filesystem::path& path) {
    const mode_t rights = status.st_mode & 07777;
    if ((rights & kGroupAndOthers) == 0) {
        return false;
    }
    if (::fchmod(descriptor, rights & ~kGroupAndOthers) != 0) {
        Log::error("cannot narrow the rights of " + path.string() + ": " + lastError());
        return false;
    }
    return true;
}

// A plain file of this user's at `path`, opened read-only without
// following a link, and its status; -1 with the reason otherwise (empty
// when there is no file). A file another user put there, or a link to
// anywhere, could hand the application data that is not its own.
int openOwnPlainFile(const std::filesystem::path& path, struct stat& status, std::string& problem) {
    FileDescriptor opened(openWithoutFollowing(path, 0));
    if (!opened.valid() || ::fstat(opened.get(), &status) != 0) {
        problem = errno == ENOENT  ? std::string()
                  : errno == ELOOP ? std::string("it is a link")
                                   : lastError();
        return -1;
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        problem = "it is not a file of this user's";
        return -1;
    }
    return opened.release();
}

// The verdict on one folder above a private one, walking upwards.
enum class AncestorStep { Continue, Safe, Unsafe };

AncestorStep judgeAncestor(const struct stat& status, std::string& problem, const std::filesystem::path& at) {
    const bool openForWriting = (status.st_mode & kWritableByGroupOrOthers) != 0;
    const bool sticky = (status.st_mode & S_ISVTX) != 0;
    if (status.st_uid == ::geteuid()) {
        if (openForWriting && !sticky) {
            problem = "other users may write in the folder " + at.string() + " above it";
            return AncestorStep::Unsafe;
        }
        return AncestorStep::Safe;
    }
    if (status.st_uid == 0) {
        if (!openForWriting) {
            return AncestorStep::Continue;
        }
        if (sticky) {
            return AncestorStep::Safe;
        }
        problem = "other users may write in the folder " + at.string() + " above it";
        return AncestorStep::Unsafe;
    }
    problem = "the folder " + at.string() + " above it belongs to another user (uid " +
              std::to_string(status.st_uid) + ")";
    return AncestorStep::Unsafe;
}

// Walks up from `start`, which holds no links (a canonical path).
std::optional<std::string> problemAbove(const std::filesystem::path& start) {
    for (std::filesystem::path at = start;; at = at.parent_path()) {
        struct stat status {};
        if (::stat(at.c_str(), &status) != 0) {
            return "the folder " + at.string() + " above it cannot be looked at: " + lastError();
        }
        std::string problem;
        switch (judgeAncestor(status, problem, at)) {
        case AncestorStep::Safe:
            return std::nullopt;
        case AncestorStep::Unsafe:
            return problem;
        case AncestorStep::Continue:
            break;
        }
        if (at == at.root_path() || !at.has_relative_path()) {
            return std::nullopt;
        }
    }
}

// `path` or the nearest folder above it that exists.
std::filesystem::path nearestExisting(std::filesystem::path path) {
    std::error_code error;
    while (!std::filesystem::exists(path, error) && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

// Why one entry below a folder could lead a writer elsewhere; none when it
// cannot.
std::optional<std::string> entryProblem(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return path.string() + " cannot be looked at: " + lastError();
    }
    if (S_ISLNK(status.st_mode)) {
        return path.string() + " is a link";
    }
    if (status.st_uid != ::geteuid()) {
        return path.string() + " belongs to another user (uid " + std::to_string(status.st_uid) + ")";
    }
    if (S_ISDIR(status.st_mode)) {
        if ((status.st_mode & kWritableByGroupOrOthers) != 0) {
            return "other users may write in " + path.string();
        }
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        return path.string() + " is neither a folder nor a plain file";
    }
    if (status.st_nlink > 1) {
        return path.string() + " has another name (a hard link)";
    }
    return std::nullopt;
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
    struct stat status {};
    std::string problem;
    const FileDescriptor existing(openOwnPlainFile(path, status, problem));
    if (!existing.valid()) {
        Log::error("cannot use " + path.string() + ": " + (problem.empty() ? "it is gone" : problem));
        return false;
    }
    narrowOpen(existing.get(), status, path);
    return true;
}

PrivateFiles::OpenedFile PrivateFiles::openOwnFile(const std::filesystem::path& path) {
    OpenedFile opened;
    struct stat status {};
    std::string problem;
    opened.descriptor = openOwnPlainFile(path, status, problem);
    if (!problem.empty()) {
        opened.problem = std::move(problem);
    }
    return opened;
}

bool PrivateFiles::narrow(const std::filesystem::path& path) {
    const FileDescriptor opened(openWithoutFollowing(path, 0));
    struct stat status {};
    if (!opened.valid() || ::fstat(opened.get(), &status) != 0) {
        return false;
    }
    return narrowOpen(opened.get(), status, path);
}

PrivateFiles::FolderClaim PrivateFiles::claimFolder(const std::filesystem::path& folder, Links links) {
    FolderClaim claim;
    const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC |
                                                       (links == Links::Refuse ? O_NOFOLLOW : 0)));
    struct stat status {};
    if (!opened.valid() || ::fstat(opened.get(), &status) != 0) {
        claim.problem =
            errno == ELOOP || errno == ENOTDIR ? std::string("it is a link or not a folder") : lastError();
        return claim;
    }
    if (status.st_uid != ::geteuid()) {
        claim.problem = "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
        return claim;
    }
    if ((status.st_mode & kWritableByGroupOrOthers) != 0) {
        claim.problem = "other users may write in it";
        return claim;
    }
    claim.narrowed = narrowOpen(opened.get(), status, folder);
    return claim;
}

std::optional<std::string> PrivateFiles::treeProblem(const std::filesystem::path& folder) {
    std::error_code error;
    // Links are not followed: each is found as an entry of its own.
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (auto problem = entryProblem(entry->path())) {
            return problem;
        }
    }
    if (error) {
        return "what " + folder.string() + " holds cannot be looked at: " + error.message();
    }
    return std::nullopt;
}

std::optional<std::string> PrivateFiles::ancestorProblem(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path named = std::filesystem::absolute(folder, error).lexically_normal();
    if (error) {
        return "its place cannot be told: " + error.message();
    }
    if (!named.has_filename()) {
        named = named.parent_path();
    }
    // The link itself (when the folder is one) lives in the folder above
    // it as named; what it leads to, in the folder above its target. Folders
    // still to be made on the way would be the user's own, so the walk
    // starts at the nearest one there is.
    std::vector<std::filesystem::path> aboves{nearestExisting(named.parent_path())};
    if (const auto target = std::filesystem::canonical(named, error); !error) {
        aboves.push_back(target.parent_path());
    }
    std::vector<std::filesystem::path> starts;
    for (const auto& above : aboves) {
        const auto resolved = std::filesystem::canonical(above, error);
        if (error) {
            return "the folder " + above.string() + " above it cannot be looked at: " + error.message();
        }
        if (std::find(starts.begin(), starts.end(), resolved) == starts.end()) {
            starts.push_back(resolved);
        }
    }
    for (const auto& start : starts) {
        if (auto problem = problemAbove(start)) {
            return problem;
        }
    }
    return std::nullopt;
}

} // namespace fnd
