/*
 * Fills an ad button from a finished banner request and acts on a tap. kestalAdsGetBannerReady
 * keeps the request's click address and image, and openURL later reads that address when the
 * button is touched.
 */
#include "Classes/shell/KRAdvertismentButton.h"

#include "platform/foundation/WebAddress.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

KRAdvertismentButton::KRAdvertismentButton(fnd::Passkey key, const gfx::Rect& frame)
    : ui::Button(key, ui::ButtonType::Custom, frame) {}

KRAdvertismentButton::~KRAdvertismentButton() = default;

std::shared_ptr<KRAdvertismentButton> KRAdvertismentButton::fromInterfaceFile(const gfx::Rect& frame) {
    auto button = fnd::make<KRAdvertismentButton>(frame);
    // The button is its own target, so this is wired after construction, once a shared pointer to
    // it exists.
    button->addTarget(button, &KRAdvertismentButton::openURL, ui::ControlEvent::TouchUpInside);
    return button;
}

std::string KRAdvertismentButton::className() const {
    return "KRAdvertismentButton";
}

void KRAdvertismentButton::setDefault() {
    const auto image = gfx::Image::named(kDefaultImageName);
    setImage(image, ui::ControlState::Normal);
    setImage(image, ui::ControlState::Highlighted);
}

void KRAdvertismentButton::kestalAdsGetBannerReady(KRAPIAdGetBannerAdRequest& request) {
    adClickURL_ = request.adClickURL();
    adImage_ = request.adImage();
    // An image without area counts as none. The click address is kept either way, so the default
    // banner can still lead to the ad.
    if (adImage_ && adImage_->size().width > 0 && adImage_->size().height > 0) {
        setImage(adImage_, ui::ControlState::Normal);
        setImage(adImage_, ui::ControlState::Highlighted);
    } else {
        setDefault();
    }
}

void KRAdvertismentButton::openURL() {
    // With no address, or one that is not a web address, a tap does nothing.
    if (adClickURL_ && fnd::isWebAddress(*adClickURL_)) {
        ui::Application::shared().openURL(*adClickURL_);
    }
}
