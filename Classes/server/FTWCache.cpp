/*
 * Keeps blobs of data as one file per key in a folder under the application's caches. Reading,
 * storing and resetting each get the folder through checkedCacheDirectory() first and do nothing
 * without it, and reading and storing share fileNameForKey(), so a key leads back to its own file.
 * The file's modification date is the sole record of an entry's age.
 */
#include "Classes/server/FTWCache.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"

namespace {
// One week in seconds: 7 * 24 * 3600 = 604800.
constexpr double kMaximumAgeSeconds = 604800;

// The cast to unsigned char matters: std::isalnum is undefined for negative char values, which
// bytes outside ASCII can be. "map_1.png" passes; "a/b" and the empty key do not and get hashed.
bool isPlainFileName(std::string_view key) {
    const bool allowedCharacters = std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
    return !key.empty() && allowedCharacters && key.find("..") == std::string_view::npos;
}

} // namespace

std::filesystem::path FTWCache::cacheDirectory() {
    const auto directory = fnd::AppDirectories::caches() / "FTWCaches";
    if (fnd::Log::minimumLevel() <= fnd::LogLevel::Debug) {
        fnd::Log::debug(fnd::format("cache directory: %@", directory.string()));
    }
    return directory;
}

std::optional<std::filesystem::path> FTWCache::checkedCacheDirectory() {
    return fnd::AppDirectories::cachesFolder(cacheDirectory().filename());
}

std::string FTWCache::fileNameForKey(std::string_view key) {
    return isPlainFileName(key) ? std::string(key) : fnd::Md5::hexDigest(key);
}

std::optional<std::string> FTWCache::objectForKey(std::string_view key) {
    const auto directory = checkedCacheDirectory();
    if (!directory) {
        return std::nullopt;
    }
    const auto file = *directory / fileNameForKey(key);
    const auto modified = fnd::AtomicFile::modificationDate(file);
    if (!modified) {
        return std::nullopt;
    }
    // An entry exactly 604800 seconds old is still served; a failed removal is ignored, since the
    // caller gets nothing either way.
    if (fnd::Clock::now() - *modified > kMaximumAgeSeconds) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return std::nullopt;
    }
    return fnd::AtomicFile::readPrivate(file);
}

void FTWCache::setObject(std::string_view data, std::string_view key) {
    const auto directory = checkedCacheDirectory();
    if (!directory) {
        return;
    }
    const auto file = *directory / fileNameForKey(key);
    // Entries age on the application's clock, so the file's date comes from it.
    if (!fnd::AtomicFile::write(file, data)) {
        fnd::Log::warning("cache: cannot store " + file.string());
        return;
    }
    // Without its date the entry ages from the file system's clock instead.
    if (!fnd::AtomicFile::setModificationDate(file, fnd::Clock::now())) {
        fnd::Log::warning("cache: cannot date " + file.string());
    }
}

// Removes the folder along with its entries, so later calls depend on checkedCacheDirectory()
// making it again.
void FTWCache::resetCache() {
    if (const auto directory = checkedCacheDirectory()) {
        std::error_code ignored;
        std::filesystem::remove_all(*directory, ignored);
    }
}
