/*
 * Stores ranked places as a header, a count and one record per place, and reads them back only
 * when each part fits. write and read must handle the same fields in the same order and types.
 * Numbers are raw bytes in the machine's own layout.
 */
#include "platform/maps/PlaceListCache.h"

#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "platform/foundation/AtomicFile.h"

namespace maps {

namespace {

// Starts the file, so changing this text makes read refuse lists written before.
constexpr const char* kMagic = "velmora ranked places 1\n";
// Longer names are not in the list; a record claiming one is damage.
constexpr std::uint32_t kLongestName = 4096;

template <typename T>
void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads a value from the bytes at `at`, or says the bytes ran out.
template <typename T>
bool take(const std::string& bytes, std::size_t& at, T& value) {
    // `at` stays within the size, so the subtraction cannot wrap.
    if (bytes.size() - at < sizeof value) {
        return false;
    }
    // Copied because a name of any length may leave the value unaligned.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

std::string header(const std::string& signature) {
    return std::string(kMagic) + signature + "\n";
}

} // namespace

std::optional<std::vector<RankedPlace>> PlaceListCache::read(const std::filesystem::path& path,
                                                             const std::string& signature) {
    const auto bytes = fnd::AtomicFile::read(path);
    const std::string expected = header(signature);
    // A file shorter than the header compares unequal too.
    if (!bytes || bytes->compare(0, expected.size(), expected) != 0) {
        return std::nullopt;
    }
    std::size_t at = expected.size();
    std::uint64_t count = 0;
    // Each record takes more than one byte, so a count above the file's size is damage; checking
    // first also bounds the allocation below.
    if (!take(*bytes, at, count) || count > bytes->size()) {
        return std::nullopt;
    }
    std::vector<RankedPlace> places(static_cast<std::size_t>(count));
    for (RankedPlace& place : places) {
        std::uint32_t length = 0;
        if (!take(*bytes, at, length) || length == 0 || length > kLongestName || bytes->size() - at < length) {
            return std::nullopt;
        }
        place.name.assign(*bytes, at, length);
        at += length;
        std::int32_t size = 0;
        if (!take(*bytes, at, place.point.x) || !take(*bytes, at, place.point.y) || !take(*bytes, at, place.width) ||
            !take(*bytes, at, place.height) || !take(*bytes, at, size)) {
            return std::nullopt;
        }
        place.size = size;
    }
    // Bytes left over after the last record mean the count and the contents disagree.
    if (at != bytes->size()) {
        return std::nullopt;
    }
    return places;
}

bool PlaceListCache::write(const std::filesystem::path& path, const std::string& signature,
                           const std::vector<RankedPlace>& places) {
    // An installed, read-only data folder simply keeps no list.
    if (::access(path.parent_path().c_str(), W_OK) != 0) {
        return false;
    }
    std::string out = header(signature);
    // A record has 40 fixed bytes, which leaves 16 for a name.
    out.reserve(out.size() + places.size() * 56);
    append(out, static_cast<std::uint64_t>(places.size()));
    for (const RankedPlace& place : places) {
        // The same limits as in read; one such name gives up the whole list before the file is
        // touched.
        if (place.name.empty() || place.name.size() > kLongestName) {
            return false;
        }
        append(out, static_cast<std::uint32_t>(place.name.size()));
        out += place.name;
        append(out, place.point.x);
        append(out, place.point.y);
        append(out, place.width);
        append(out, place.height);
        append(out, static_cast<std::int32_t>(place.size));
    }
    return fnd::AtomicFile::write(path, out);
}

} // namespace maps
