/*
 * Replaces files as a whole and reads them back. write() fills a temporary file in the target's
 * folder, syncs it and renames it over the target, so a reader finds either the old contents or
 * the new ones. An interrupted write can leave its temporary file behind; removeLeftovers() finds
 * such files by the name pattern that write() uses. Both readers share readAll() and differ in how
 * the file is opened. Failures come back as false or as no value, not as exceptions of their own.
 */
#include "platform/foundation/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

namespace fnd {

namespace {

// A temporary file is named "<file>.tmp-" and eight of these characters.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::string_view kSuffixAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
// Used with the alphabet both to make names and to recognise them: after a change to either,
// removeLeftovers() would no longer know files left under the old pattern.
constexpr std::size_t kSuffixLength = 8;

// Each thread has its own generator, so no lock is needed. The upper bound of the distribution is
// included, hence the size minus one: indexes run from 0 to 35.
std::string randomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix) {
        c = kSuffixAlphabet[pick(generator)];
    }
    return suffix;
}

// Whether `candidate` names a temporary file of write() for the file `fileName`.
bool isTemporaryOf(std::string_view candidate, std::string_view fileName) {
    // For "a.json", the name "a.json.tmp-k3x9q0ab" matches, while "a.json.bak" and
    // "a.json.tmp-k3x" do not. The exact length and alphabet keep the sweep off files that merely
    // begin alike.
    if (!candidate.starts_with(fileName)) {
        return false;
    }
    candidate.remove_prefix(fileName.size());
    if (!candidate.starts_with(kTemporaryMark)) {
        return false;
    }
    candidate.remove_prefix(kTemporaryMark.size());
    return candidate.size() == kSuffixLength &&
           candidate.find_first_not_of(kSuffixAlphabet) == std::string_view::npos;
}

// A new temporary file beside `path`; O_EXCL makes two writers never share one.
int createTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temporary) {
    // Only a name already taken is worth another try; any other error, such as a missing folder,
    // returns at once with errno still set for fail() to report.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = path;
        // Appended to the file name itself, so the temporary file lies in the same folder;
        // rename() cannot move a file to another file system.
        temporary += std::string(kTemporaryMark) + randomSuffix();
        const int descriptor = PrivateFiles::createFile(temporary);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// write() may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the other
// 6. A call interrupted by a signal is repeated with the same bytes.
bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; without it a power cut may bring back the
// old directory entry.
void syncFolder(const std::filesystem::path& folder) {
    // A failure here is ignored: the rename has already happened, so the new contents are in place
    // and write() still reports success.
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.valid()) {
        ::fsync(descriptor.get());
    }
}

bool fail(const std::filesystem::path& path, const std::filesystem::path& temporary, const char* step) {
    // Saved first, because building the message and logging it may change errno. An empty
    // `temporary` means there is no file to remove.
    const int error = errno;
    Log::error("cannot write " + path.string() + " (" + step + "): " + std::strerror(error));
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
    }
    return false;
}

// The rest of the open file, read in one go where its size is known (the
// extra byte shows the end without a second buffer); a file that grows, or
// one without a size, makes the buffer grow. A folder reads as none.
std::optional<std::string> readAll(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    const auto known = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
    // A 100-byte file gets 101 bytes: the first read can fill 100, and the next one, offered the
    // last byte, returns 0 for the end.
    std::string contents(known + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        // The buffer must have room before each read, since a read of length 0 also returns 0 and
        // would pass for the end of the file. A source without a size starts at 1 byte and grows
        // to 64 KiB, then 128 KiB.
        if (filled == contents.size()) {
            contents.resize(std::max<std::size_t>(2 * contents.size(), 64 * 1024));
        }
        const ssize_t got = ::read(descriptor, contents.data() + filled, contents.size() - filled);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(got);
    }
    contents.resize(filled);
    return contents;
}

} // namespace

bool AtomicFile::write(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // The result is not checked: if the folder is still missing, creating the temporary file fails
    // and is reported there.
    PrivateFiles::createFolders(folder);
    std::filesystem::path temporary;
    FileDescriptor descriptor(createTemporaryBeside(path, temporary));
    if (!descriptor.valid()) {
        return fail(path, {}, "create");
    }
    if (!writeAll(descriptor.get(), bytes)) {
        return fail(path, temporary, "write");
    }
    // Must come before the rename; otherwise a power cut could leave the final name pointing at
    // contents that never reached the disk.
    if (::fsync(descriptor.get()) != 0) {
        return fail(path, temporary, "fsync");
    }
    // Closed by hand, because some file systems report a failed write only at this point, when the
    // old file can still be kept.
    if (!descriptor.close()) {
        return fail(path, temporary, "close");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(path, temporary, "rename");
    }
    syncFolder(folder);
    return true;
}

// Must not run while another writer is busy with the same path: its live temporary file has the
// same kind of name, and once that is gone its rename fails. Returns how many files were removed;
// a folder that cannot be opened gives 0.
int AtomicFile::removeLeftovers(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string fileName = path.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    int removed = 0;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& leftover = entries->path();
        // Kept apart from `error`, so an entry whose status cannot be read does not end the loop.
        // symlink_status() looks at a link itself, so a link to a folder is removed like a file.
        std::error_code statusError;
        // A folder of that name is nobody's interrupted write.
        if (!isTemporaryOf(leftover.filename().string(), fileName) ||
            std::filesystem::is_directory(entries->symlink_status(statusError))) {
            continue;
        }
        if (::unlink(leftover.c_str()) != 0) {
            Log::error("cannot remove " + leftover.string() +
                       ", left by an interrupted write: " + std::strerror(errno));
            continue;
        }
        Log::info("removed " + leftover.string() + ", left by an interrupted write");
        ++removed;
    }
    return removed;
}

// Follows links and does not check the owner, unlike readPrivate(), so it suits files such as
// config.json that come with the application.
std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
    const FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return opened.valid() ? readAll(opened.get()) : std::nullopt;
}

std::optional<std::string> AtomicFile::readPrivate(const std::filesystem::path& path) {
    auto opened = PrivateFiles::openOwnFile(path);
    // Takes ownership at once, so the descriptor is closed on every way out.
    const FileDescriptor descriptor(opened.descriptor);
    if (opened.problem) {
        Log::warning("not reading " + path.string() + ": " + *opened.problem);
    }
    return descriptor.valid() ? readAll(descriptor.get()) : std::nullopt;
}

std::optional<double> AtomicFile::modificationDate(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // A double near 1.7e9 seconds has steps of about 0.24 microseconds, so the nanoseconds are not
    // kept exactly; compare such times with a tolerance.
    return static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) * 1e-9;
}

bool AtomicFile::setModificationDate(const std::filesystem::path& path, double secondsSince1970) {
    // Rounds down, not towards zero, so the nanoseconds are never negative: -1.25 becomes -2
    // seconds and 750000000 nanoseconds.
    const double whole = std::floor(secondsSince1970);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; the seconds beside it are then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(whole);
    times[1].tv_nsec = static_cast<long>((secondsSince1970 - whole) * 1e9);
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace fnd
