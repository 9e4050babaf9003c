#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRAPIAdGetBannerAdRequest.h"
#include "platform/ui/Button.h"

namespace gfx {
class Image;
}

// An image ad: shows the image a banner-ad request brought (else the
// default "banner.png") and opens the ad's address outside the application
// when tapped.
class KRAdvertismentButton : public ui::Button, public KRAPIAdGetBannerAdRequestDelegate {
public:
    explicit KRAdvertismentButton(fnd::Passkey key, const gfx::Rect& frame = {});
    ~KRAdvertismentButton() override;

    // As an interface file places it: a tap opens the ad.
    static std::shared_ptr<KRAdvertismentButton> fromInterfaceFile(const gfx::Rect& frame);

    std::string className() const override;

    void setDefault();
    void kestalAdsGetBannerReady(KRAPIAdGetBannerAdRequest& request) override;
    // Hands the kept click address, when it is a web address, to the system.
    void openURL();

    const std::optional<std::string>& adClickURL() const { return adClickURL_; }
    const std::shared_ptr<gfx::Image>& adImage() const { return adImage_; }

    static constexpr const char* kDefaultImageName = "banner.png";

private:
    std::optional<std::string> adClickURL_;
    std::shared_ptr<gfx::Image> adImage_;
};
