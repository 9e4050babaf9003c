#include "Classes/server/UIImageView.h"

#include <map>

#include "Classes/server/FTWCache.h"
#include "Classes/server/UIImage.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ImageView.h"

namespace {

// The address each view waits for, keyed by the view's identity. An entry
// whose view has gone is stale: another view may since live at that address.
struct RememberedURL {
    std::weak_ptr<ui::ImageView> view;
    std::string url;
};

std::map<const ui::ImageView*, RememberedURL>& rememberedURLs() {
    static std::map<const ui::ImageView*, RememberedURL> urls;
    return urls;
}

void forgetDeadViews() {
    std::erase_if(rememberedURLs(), [](const auto& entry) { return entry.second.view.expired(); });
}

void forgetURLIfStill(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    if (UIImageView::imageURL(*view) == url) {
        UIImageView::setImageURL(view, std::nullopt);
    }
}

// Runs on a background queue: the transfer blocks.
void loadInBackground(std::weak_ptr<ui::ImageView> weakView, std::string url, std::string cachingKey) {
    const net::HttpResult result = net::HttpClient::get(url);
    std::shared_ptr<gfx::Image> image;
    if (result.receivedReply()) {
        image = UIImage::imageWithScaledData(result.body);
        // An error page kept under the key would stand in for the picture
        // for a week.
        if (image) {
            FTWCache::setObject(result.body, cachingKey);
        }
    }
    fnd::MainLoop::main().performOnMainAndWait([&] {
        const auto view = weakView.lock();
        if (!view) {
            return;
        }
        if (image && UIImageView::imageURL(*view) == url) {
            view->setImage(image);
        }
        forgetURLIfStill(view, url);
    });
}

} // namespace

void UIImageView::loadImageFromURL(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                   std::shared_ptr<const gfx::Image> placeholderImage,
                                   const std::string& cachingKey) {
    if (!view) {
        return;
    }
    setImageURL(view, url);
    view->setImage(std::move(placeholderImage));
    if (const auto cached = FTWCache::objectForKey(cachingKey)) {
        // A cache entry that does not decode leaves the placeholder showing.
        if (auto image = UIImage::imageWithScaledData(*cached)) {
            view->setImage(std::move(image));
        }
        setImageURL(view, std::nullopt);
        return;
    }
    fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High)
        .async([weakView = std::weak_ptr<ui::ImageView>(view), url, cachingKey] {
            loadInBackground(weakView, url, cachingKey);
        });
}

std::optional<std::string> UIImageView::imageURL(const ui::ImageView& view) {
    const auto& urls = rememberedURLs();
    const auto found = urls.find(&view);
    if (found == urls.end() || found->second.view.expired()) {
        return std::nullopt;
    }
    return found->second.url;
}

void UIImageView::setImageURL(const std::shared_ptr<ui::ImageView>& view, std::optional<std::string> url) {
    if (!view) {
        return;
    }
    forgetDeadViews();
    if (url) {
        rememberedURLs()[view.get()] = RememberedURL{view, std::move(*url)};
    } else {
        rememberedURLs().erase(view.get());
    }
}
