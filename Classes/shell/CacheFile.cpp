/*
 * Reads, replaces, sets aside and deletes archive files by path, with no state kept between calls.
 * pathNamed builds the path the other functions take, and failure comes back as none or false.
 */
#include "Classes/shell/CacheFile.h"

#include <chrono>
#include <system_error>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"

std::filesystem::path CacheFile::pathNamed(std::string_view name) {
    return fnd::AppDirectories::documents() / std::string(name);
}

std::optional<std::string> CacheFile::read(const std::filesystem::path& path) {
    return fnd::AtomicFile::readPrivate(path);
}

bool CacheFile::write(const std::filesystem::path& path, const std::shared_ptr<const fnd::Archivable>& root) {
    const std::string data = fnd::KeyedArchiver::archivedData(root);
    // Empty data counts as a failed archive, and returning here leaves the existing file
    // untouched.
    if (data.empty()) {
        return false;
    }
    return fnd::AtomicFile::write(path, data);
}

std::optional<std::filesystem::path> CacheFile::moveAside(const std::filesystem::path& path) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path aside = path;
    aside += ".corrupt-" + std::to_string(seconds);
    // A second file set aside within the same second gets a counter: after ".corrupt-1700000000"
    // comes ".corrupt-1700000000-1".
    for (int counter = 1; std::filesystem::exists(aside); ++counter) {
        aside = path;
        aside += ".corrupt-" + std::to_string(seconds) + "-" + std::to_string(counter);
    }
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (!error) {
        return aside;
    }
    fnd::Log::error("could not move " + path.string() + " aside: " + error.message());
    // A file that cannot be renamed is deleted instead, so that the next launch does not meet it
    // again. This call reuses `error`, so the rename's message has to be logged first.
    std::filesystem::remove(path, error);
    return std::nullopt;
}

bool CacheFile::remove(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return !error;
}
