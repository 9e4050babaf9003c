#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {
class Archivable;
}

// A keyed-archive file of the application's Documents folder, written whole
// and atomically. A file that cannot be decoded is moved aside (kept for a
// look later, never read again) so that the next launch starts clean.
class CacheFile {
public:
    // Documents/<name>.
    static std::filesystem::path pathNamed(std::string_view name);

    // The file's bytes; none when it is missing or unreadable.
    static std::optional<std::string> read(const std::filesystem::path& path);
    // Archives `root` and replaces the file with it; false when either
    // failed (the old file then stays).
    [[nodiscard]] static bool write(const std::filesystem::path& path,
                                    const std::shared_ptr<const fnd::Archivable>& root);
    // Renames the file to "<name>.corrupt-<seconds since 1970>"; the new
    // name, or none when it could not be moved (it is then removed).
    static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);
    // True also when there was no file.
    static bool remove(const std::filesystem::path& path);
};
