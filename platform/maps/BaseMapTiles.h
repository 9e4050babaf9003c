#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/maps/TileKey.h"

namespace gfx {
class Image;
}

namespace maps {

// The offline base map's tiles for every map view of the process: kept in
// memory (least recently used go first past a byte budget) and as PNG files
// under Caches, drawn on the drawing threads when neither has them.
//
// Thread-safe; the ready callbacks run on the main thread.
class BaseMapTiles {
public:
    static BaseMapTiles& shared();

    // The tile if it is in memory; never waits.
    std::shared_ptr<gfx::Image> cachedTile(const TileKey& key);
    // Loads the tile (from the disk cache, or by drawing it) unless it is in
    // memory or already on its way; `ready` runs on the main thread once it
    // is in memory. Runs nothing when the tile was already in memory.
    void requestTile(const TileKey& key, std::function<void()> ready);
    bool isLoading(const TileKey& key) const;

    // Tests and benchmarks.
    void clearMemory();
    void setDiskCacheEnabled(bool enabled);
    void setMemoryByteLimit(std::size_t bytes);
    // Where the tile is kept on disk, its folders made and checked as the
    // home's own are; none when one of them is refused.
    static std::optional<std::filesystem::path> diskPath(const TileKey& key);

private:
    BaseMapTiles() = default;
    void load(const TileKey& key);
    void insert(const TileKey& key, const std::shared_ptr<gfx::Image>& image);

    struct Entry {
        std::shared_ptr<gfx::Image> image;
        std::list<TileKey>::iterator age;
        std::size_t bytes = 0;
    };

    mutable std::mutex mutex_;
    std::unordered_map<TileKey, Entry, TileKeyHash> memory_;
    std::list<TileKey> ages_;
    std::size_t bytes_ = 0;
    std::size_t byteLimit_ = 96u << 20;
    std::unordered_map<TileKey, std::vector<std::function<void()>>, TileKeyHash> loading_;
    bool diskEnabled_ = true;
};

} // namespace maps
