#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/View.h"

namespace gfx {
class Image;
}
namespace net {
class ImageDownload;
}

// Shows one image loaded from an address, scaled to fit inside the view
// with its aspect kept. Cached copies answer first; a load gives up after
// 60 s. A newer address replaces a load still running, whose bytes then
// never show. A failed load leaves what was shown; a reply that is not an
// image (an error page) shows nothing in its place.
class AsyncImageView : public ui::View {
public:
    explicit AsyncImageView(fnd::Passkey, const gfx::Rect& frame = {});
    ~AsyncImageView() override;

    static std::shared_ptr<AsyncImageView> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    void loadImageFromURL(const std::string& url);

    // The bytes of the load so far.
    void connectionDidReceiveData(std::string_view chunk);
    // Replaces the image shown by `image`, or by the received bytes decoded
    // when the load brought no decoded image.
    void connectionDidFinishLoading(std::shared_ptr<gfx::Image> image);
    void connectionDidFailWithError();

    // The image a finished load placed; none before.
    std::shared_ptr<const gfx::Image> image() const;

    // The load in progress, or none.
    const std::shared_ptr<net::ImageDownload>& connection() const { return connection_; }
    const std::optional<std::string>& data() const { return data_; }

    static constexpr double kTimeoutSeconds = 60;
    static constexpr std::size_t kInitialDataCapacity = 2048;

private:
    void cancelConnection();

    std::shared_ptr<net::ImageDownload> connection_;
    std::optional<std::string> data_;
};
