#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A file cache of data blobs by key under Caches/"FTWCaches". An entry older
// than a week is dropped when read.
class FTWCache {
public:
    static std::filesystem::path cacheDirectory();
    static std::optional<std::string> objectForKey(std::string_view key);
    static void setObject(std::string_view data, std::string_view key);
    static void resetCache();

    // The entry's file name: the key itself when it is a plain file name
    // (letters, digits, ".", "_", "-", no ".."), else the key's MD5 digest,
    // so that no key can reach outside the cache folder.
    static std::string fileNameForKey(std::string_view key);

private:
    // cacheDirectory(), made and checked as the home's own folders are; none
    // when it is refused (a link, another user's), and then nothing is kept.
    static std::optional<std::filesystem::path> checkedCacheDirectory();
};
