/*
 * Serves map tiles from memory, then from PNG files, then by drawing them. A request records its
 * key in loading_ and queues load, which reads or draws the picture, puts it in memory and posts
 * the waiting callbacks to the main loop before a newly drawn tile is written to disk. memory_,
 * ages_ and bytes_ describe the same set of tiles and change together under mutex_, which is not
 * held while load reads, draws or writes.
 */
#include "platform/maps/BaseMapTiles.h"

#include <cstdio>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/maps/BaseMapTileRenderer.h"
#include "platform/maps/TileWorkQueue.h"

namespace maps {

namespace {

// Changes whenever the drawing of the tiles changes, so that tiles drawn by
// an older version are not shown.
constexpr const char* kTileStyleVersion = "v2";

} // namespace

BaseMapTiles& BaseMapTiles::shared() {
    // Never destroyed: drawing threads may still deliver while the process exits.
    static BaseMapTiles* tiles = new BaseMapTiles;
    return *tiles;
}

std::shared_ptr<gfx::Image> BaseMapTiles::cachedTile(const TileKey& requested) {
    const TileKey key = requested.wrapped();
    std::scoped_lock lock(mutex_);
    auto found = memory_.find(key);
    if (found == memory_.end()) {
        return nullptr;
    }
    // Moves the key to the back, the most recently used end. splice relinks the existing node, so
    // the iterator kept in the entry stays valid.
    ages_.splice(ages_.end(), ages_, found->second.age);
    return found->second.image;
}

void BaseMapTiles::requestTile(const TileKey& requested, std::function<void()> ready) {
    const TileKey key = requested.wrapped();
    {
        std::scoped_lock lock(mutex_);
        if (memory_.contains(key)) {
            return;
        }
        auto loading = loading_.find(key);
        if (loading != loading_.end()) {
            if (ready) {
                loading->second.push_back(std::move(ready));
            }
            return;
        }
        // The list is created even without a callback: the key's presence marks the tile as on its
        // way, so later requests join it instead of queueing a second load.
        auto& waiting = loading_[key];
        if (ready) {
            waiting.push_back(std::move(ready));
        }
    }
    TileWorkQueue::shared().submit([this, key] { load(key); });
}

bool BaseMapTiles::isLoading(const TileKey& key) const {
    std::scoped_lock lock(mutex_);
    return loading_.contains(key.wrapped());
}

void BaseMapTiles::load(const TileKey& key) {
    bool useDisk = false;
    {
        std::scoped_lock lock(mutex_);
        useDisk = diskEnabled_;
    }
    const auto path = useDisk ? diskPath(key) : std::nullopt;
    std::shared_ptr<gfx::Image> image;
    if (path) {
        if (auto bytes = fnd::AtomicFile::readPrivate(*path)) {
            image = gfx::Image::fromData(*bytes, key.scale);
        }
    }
    // With the disk cache off, no folder, no file read or no picture decoded, the image is still
    // null here and the tile is drawn.
    const bool drawn = !image;
    if (drawn) {
        image = BaseMapTileRenderer::render(key);
    }
    // Must come before the loading_ entry is removed. In the other order, a request arriving
    // between the two steps would find the key in neither map and start another load.
    insert(key, image);
    std::vector<std::function<void()>> callbacks;
    {
        std::scoped_lock lock(mutex_);
        auto loading = loading_.find(key);
        if (loading != loading_.end()) {
            callbacks = std::move(loading->second);
            loading_.erase(loading);
        }
    }
    if (!callbacks.empty()) {
        fnd::MainLoop::main().post([callbacks = std::move(callbacks)] {
            for (const auto& callback : callbacks) {
                callback();
            }
        });
    }
    // Stored after the map has its tile: the file is for the next launch.
    // A tile that cannot be stored is drawn again next time.
    if (drawn && path && !fnd::AtomicFile::write(*path, image->pngData())) {
        fnd::Log::warning("base map: cannot store the tile " + path->string());
    }
}

void BaseMapTiles::insert(const TileKey& key, const std::shared_ptr<gfx::Image>& image) {
    const std::size_t bytes = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight() * 4;
    std::scoped_lock lock(mutex_);
    if (auto existing = memory_.find(key); existing != memory_.end()) {
        bytes_ -= existing->second.bytes;
        ages_.erase(existing->second.age);
        memory_.erase(existing);
    }
    ages_.push_back(key);
    memory_[key] = Entry{image, std::prev(ages_.end()), bytes};
    bytes_ += bytes;
    // At the default limit of 96 MiB, tiles of 512 by 512 pixels count 1 MiB each, so the 97th
    // pushes out the least recently used. The newest tile stays even when it alone exceeds the
    // limit.
    while (bytes_ > byteLimit_ && ages_.size() > 1) {
        auto oldest = memory_.find(ages_.front());
        bytes_ -= oldest->second.bytes;
        memory_.erase(oldest);
        ages_.pop_front();
    }
}

void BaseMapTiles::clearMemory() {
    std::scoped_lock lock(mutex_);
    memory_.clear();
    ages_.clear();
    bytes_ = 0;
}

void BaseMapTiles::setDiskCacheEnabled(bool enabled) {
    std::scoped_lock lock(mutex_);
    diskEnabled_ = enabled;
}

void BaseMapTiles::setMemoryByteLimit(std::size_t bytes) {
    std::scoped_lock lock(mutex_);
    // Evicts nothing by itself; a lower limit takes effect at the next insert.
    byteLimit_ = bytes;
}

std::optional<std::filesystem::path> BaseMapTiles::diskPath(const TileKey& requested) {
    const TileKey key = requested.wrapped();
    char style[64];
    // %g drops trailing zeros: scale 2.0 ends the folder name in "@2x", 1.5 in "@1.5x".
    std::snprintf(style, sizeof style, "%s@%gx", std::string(mapTypeName(key.type)).c_str(), key.scale);
    const auto folder =
        fnd::AppDirectories::cachesFolder(std::filesystem::path("BaseMapTiles") / kTileStyleVersion / style /
                                          std::to_string(key.zoom) / std::to_string(key.x));
    if (!folder) {
        return std::nullopt;
    }
    return *folder / (std::to_string(key.y) + ".png");
}

} // namespace maps
