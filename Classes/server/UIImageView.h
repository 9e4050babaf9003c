#pragma once

#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
}

// Loading an image view's picture from an address through the file cache.
// The address being loaded is remembered on the view until the load ends;
// a later load on the same view takes over, and the earlier one then shows
// nothing. Main thread only.
class UIImageView {
public:
    // Shows the placeholder, then the cache entry for `cachingKey` at once
    // when there is one; otherwise loads the address on a background queue,
    // keeps the bytes in the cache when they form an image and shows it, if
    // the view still waits for that address.
    static void loadImageFromURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                 std::shared_ptr<const gfx::Image> placeholderImage,
                                 const std::string& cachingKey);

    static std::optional<std::string> imageURL(const ui::ImageView& view);
    static void setImageURL(const std::shared_ptr<ui::ImageView>& view, std::optional<std::string> url);
};
