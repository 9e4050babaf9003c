/*
 * Loads one image at a time and shows it in an image view that fills the bounds.
 * loadImageFromURL() drops any download under way and starts another, whose callback either
 * reports failure or hands over the bytes and then finishes. connection_ and data_ are cleared at
 * both ends. The previous picture stays until a new download finishes, so a failed one leaves it
 * in place.
 */
#include "Classes/controls/AsyncImageView.h"

#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/ImageView.h"

AsyncImageView::AsyncImageView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {}

AsyncImageView::~AsyncImageView() {
    cancelConnection();
}

std::shared_ptr<AsyncImageView> AsyncImageView::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<AsyncImageView>(frame);
}

std::string AsyncImageView::className() const {
    return "AsyncImageView";
}

void AsyncImageView::cancelConnection() {
    if (connection_) {
        connection_->cancel();
        connection_.reset();
    }
}

void AsyncImageView::loadImageFromURL(const std::string& url) {
    cancelConnection();
    data_.reset();
    net::ImageDownloader::Options options;
    options.timeoutSeconds = kTimeoutSeconds;
    options.useCache = true;
    // The callback holds the view weakly, so a pending download does not keep it alive; once the
    // view is gone, the result is dropped.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    connection_ = net::ImageDownloader::shared()->download(
        url,
        [weakSelf](const net::ImageDownloader::Result& result) {
            auto self = std::static_pointer_cast<AsyncImageView>(weakSelf.lock());
            if (!self) {
                return;
            }
            if (result.error) {
                self->connectionDidFailWithError();
                return;
            }
            if (!result.data.empty()) {
                self->connectionDidReceiveData(result.data);
            }
            self->connectionDidFinishLoading(result.image);
        },
        options);
}

void AsyncImageView::connectionDidReceiveData(std::string_view chunk) {
    if (!data_) {
        data_.emplace();
        data_->reserve(kInitialDataCapacity);
    }
    data_->append(chunk);
}

void AsyncImageView::connectionDidFinishLoading(std::shared_ptr<gfx::Image> image) {
    connection_.reset();
    if (!subviews().empty()) {
        const auto previous = subviews().front();
        previous->removeFromSuperview();
    }
    // The received bytes are decoded only when the downloader gave no image of its own. An image
    // view is added even if neither source yields one.
    if (!image && data_) {
        image = gfx::Image::fromData(*data_);
    }
    auto imageView = fnd::make<ui::ImageView>(bounds());
    imageView->setImage(std::move(image));
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                   ui::AutoresizingMask::FlexibleHeight);
    addSubview(imageView);
    setNeedsLayout();
    layoutIfNeeded();
    data_.reset();
}

void AsyncImageView::connectionDidFailWithError() {
    connection_.reset();
    data_.reset();
}

// Relies on the image view being the first subview, which is also the one the next finished load
// replaces. Before a first load has finished there is none, and the result is null.
std::shared_ptr<const gfx::Image> AsyncImageView::image() const {
    if (subviews().empty()) {
        return nullptr;
    }
    const auto imageView = std::dynamic_pointer_cast<ui::ImageView>(subviews().front());
    return imageView ? imageView->image() : nullptr;
}
