#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRAPIJSONRequest.h"

namespace gfx {
class Image;
}
class KRAPIAdGetBannerAdRequest;

class KRAPIAdGetBannerAdRequestDelegate {
public:
    virtual ~KRAPIAdGetBannerAdRequestDelegate() = default;
    virtual void kestalAdsGetBannerReady(KRAPIAdGetBannerAdRequest&) {}
};

// Fetches a banner advertisement for the user's primary activity: the image
// is downloaded on the request's thread before the delegate hears of it.
class KRAPIAdGetBannerAdRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIAdGetBannerAdRequest>
    requestWithDelegate(const std::shared_ptr<KRAPIAdGetBannerAdRequestDelegate>& delegate);

    // Both set only by a reply that carried a banner whose image loaded.
    const std::shared_ptr<gfx::Image>& adImage() const { return adImage_; }
    const std::optional<std::string>& adClickURL() const { return adClickURL_; }

    // The "what" value for a primary activity.
    static std::string bannerKindForActivity(const std::optional<std::string>& activity);

protected:
    void main() override;
    void requestFinished() override;

private:
    void loadBanner(const std::string& imageAddress, const std::string& clickAddress);

    std::shared_ptr<gfx::Image> adImage_;
    std::optional<std::string> adClickURL_;
};
