#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Whole-file reads and crash-safe writes.
class AtomicFile {
public:
    // Writes to a temporary file beside `path`, flushes it to disk and renames
    // it over `path`, so that a crash leaves either the old or the new file.
    // The file is readable by its owner alone (0600), and missing parent
    // folders are made 0700 (see PrivateFiles), whatever the umask. Returns
    // false (and leaves the old file) on any failure.
    [[nodiscard]] static bool write(const std::filesystem::path& path, std::string_view bytes);

    // Removes the temporary files that write() left beside `path` when it was
    // interrupted (the process killed, the power cut) before its rename: they
    // would keep an old copy of the file's contents for good. Only while no
    // write to `path` is under way, such as before the first one of a run.
    // Gives how many it removed; each has a console line.
    static int removeLeftovers(const std::filesystem::path& path);

    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> read(const std::filesystem::path& path);
    // As read(), for a file that the data home keeps: one that is a link, or
    // not a plain file of this user's, is not read (with a console line; see
    // PrivateFiles::openOwnFile()).
    static std::optional<std::string> readPrivate(const std::filesystem::path& path);

    // The file's last modification, seconds since 1970, or nothing.
    static std::optional<double> modificationDate(const std::filesystem::path& path);
    // Sets the file's modification date (seconds since 1970); false on failure.
    [[nodiscard]] static bool setModificationDate(const std::filesystem::path& path, double secondsSince1970);
};

} // namespace fnd
