/*
 * Builds the strip at the top of the side menu and switches it between guest and account. The
 * constructor lays the views out once, picture first, since the name and the text buttons are
 * placed from its right edge. After that updateUserInfo only changes texts, pictures and
 * visibility: it cancels a running download and then shows one of the two states. For an account
 * the picture arrives later through a callback that holds the image view weakly.
 */
#include "Classes/shell/SideMenuHeader.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace {

constexpr double kHeaderViewHeight = 45;
constexpr const char* kHeaderFont = "ProximaNova-Bold";
constexpr const char* kGuestPicture = "user-selected";

std::shared_ptr<ui::Button> makeHeaderTextButton(const std::string& title, gfx::Rect frame,
                                                 const std::function<void()>& action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title);
    button->titleLabel()->setFont(gfx::Font::named(kHeaderFont, 14));
    // A longer translated title shrinks to fit its fixed frame, down to 0.6 of the font size,
    // which is 14 * 0.6 = 8.4 points.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.6);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setFrame(frame);
    button->addTarget([action](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

// The address as the picture service keys it: without surrounding blanks,
// in lower case.
std::string headerPictureAddress(std::string email) {
    const auto first = email.find_first_not_of(" \t");
    const auto last = email.find_last_not_of(" \t");
    // A text of blanks only has no first character to start from, and substr would throw on npos,
    // so it becomes empty. For " Ab " first is 1 and last is 2, which gives substr(1, 2) = "Ab"
    // and then "ab".
    email = first == std::string::npos ? std::string() : email.substr(first, last - first + 1);
    return fnd::TextCase::lower(std::move(email));
}

} // namespace

SideMenuHeader::SideMenuHeader(double width, const Actions& actions) {
    view_ = fnd::make<ui::View>(gfx::Rect{0, 0, width, kHeaderViewHeight});
    view_->setBackgroundColor(gfx::Color::clearColor());
    // Must run before the other two builders, which read the frame of userImage_.
    buildPicture();
    buildName();
    buildButtons(actions);
}

SideMenuHeader::~SideMenuHeader() = default;

void SideMenuHeader::buildPicture() {
    const auto placeholder = gfx::Image::named(kGuestPicture);
    // Without the image resource a size of 30 by 30 keeps the layout intact; the picture then sits
    // at y = (45 - 30) / 2 = 7.5.
    const gfx::Size pictureSize = placeholder ? placeholder->size() : gfx::Size{30, 30};
    userImage_ = fnd::make<ui::ImageView>(
        gfx::Rect{0, (kHeaderViewHeight - pictureSize.height) / 2, pictureSize.width, pictureSize.height});
    userImage_->setImage(placeholder);
    userImage_->layer().setCornerRadius(2);
    // The corner radius alone does not cut the image; clipping makes the rounded corners show.
    userImage_->setClipsToBounds(true);
    view_->addSubview(userImage_);
}

void SideMenuHeader::buildName() {
    // Beside a picture 30 wide the label runs from x = 40 to 220 and ends just before the gear at
    // 225.
    userName_ = fnd::make<ui::Label>(gfx::Rect{userImage_->frame().maxX() + 10, 5, 180, 15});
    userName_->setTextColor(gfx::Color::whiteColor());
    userName_->setBackgroundColor(gfx::Color::clearColor());
    userName_->setTextAlignment(gfx::TextAlignment::Left);
    userName_->setFont(gfx::Font::named(kHeaderFont, 14));
    view_->addSubview(userName_);
}

void SideMenuHeader::buildButtons(const Actions& actions) {
    // The buttons may outlive the header in a view hierarchy: they hold the
    // actions themselves.
    const auto settings = [action = actions.settings] {
        // Calling an empty std::function throws, so an action left unset makes its buttons do
        // nothing.
        if (action) {
            action();
        }
    };
    gearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const auto gear = gfx::Image::named("gear-selected");
    const gfx::Size gearSize = gear ? gear->size() : gfx::Size{30, 30};
    gearButton_->setImage(gear);
    gearButton_->setFrame({225, (kHeaderViewHeight - gearSize.height) / 2, gearSize.width, gearSize.height});
    gearButton_->addTarget([settings](ui::Control&) { settings(); }, ui::ControlEvent::TouchUpInside);
    view_->addSubview(gearButton_);

    const double pictureRight = userImage_->frame().maxX();
    // Beside a picture 30 wide this button covers x = 65 to 125 and the sign-in button 140 to 200.
    // Both lie over the place of the name label, so the two show* methods never leave a name and
    // the buttons visible together.
    signUpButton_ = makeHeaderTextButton(fnd::localized("Sign Up"),
                                         {pictureRight + 35, 0, 60, kHeaderViewHeight}, settings);
    view_->addSubview(signUpButton_);
    signInButton_ = makeHeaderTextButton(fnd::localized("Sign In"),
                                         {signUpButton_->frame().maxX() + 15, 0, 60, kHeaderViewHeight},
                                         [action = actions.signIn] {
                                             if (action) {
                                                 action();
                                             }
                                         });
    view_->addSubview(signInButton_);
}

void SideMenuHeader::updateUserInfo() {
    // A picture still on its way belongs to the user shown before.
    if (avatarDownload_) {
        avatarDownload_->cancel();
        avatarDownload_.reset();
    }
    if (AppDelegate::userIsSignedIn()) {
        showAccount();
    } else {
        showGuest();
    }
}

void SideMenuHeader::showGuest() {
    userImage_->setImage(gfx::Image::named(kGuestPicture));
    // Emptied rather than hidden, because the text buttons take the label's place.
    userName_->setText("");
    signInButton_->setHidden(false);
    signUpButton_->setHidden(false);
}

void SideMenuHeader::showAccount() {
    const auto api = KRAPI::sharedKRAPI();
    const auto stored = api->settingsValueForKey("credentials_username");
    // A missing value or one that is not text counts as no name, and so as a device account below.
    const std::string username = stored && stored->is_string() ? stored->get<std::string>() : std::string();
    const std::string domain = fnd::AppConfig::text("device_account_domain");
    // An empty domain has to be ruled out first: find returns 0 for an empty string, and every
    // user name would then pass for a device account.
    const bool deviceAccount =
        username.empty() || (!domain.empty() && username.find(domain) != std::string::npos);
    userName_->setText(deviceAccount ? std::string("Not Set") : username);
    loadPicture(headerPictureAddress(api->emailAddress()));
    auto frame = userName_->frame();
    // Centres the label now that it stands alone: (45 - 15) / 2 = 15. It was built at y = 5 and
    // keeps the new place from here on, which does not show for a guest, whose label is empty.
    frame.origin.y = 15;
    userName_->setFrame(frame);
    signInButton_->setHidden(true);
    signUpButton_->setHidden(true);
}

void SideMenuHeader::loadPicture(const std::string& email) {
    const std::string avatarHost = fnd::AppConfig::text("avatar_host");
    // Without an address or a configured host there is no picture to ask for, and no download is
    // started.
    if (email.empty() || avatarHost.empty()) {
        return;
    }
    // The address is hashed as it comes, so it must already be trimmed and in lower case. The
    // d=404 parameter asks for an error reply instead of a stock picture when the address has
    // none, which the status check in the callback relies on.
    const std::string address = fnd::format("http://%@/avatar/%@?s=80&d=404", avatarHost, md5(email));
    // Set before the download starts, so that a picture delivered quickly is not covered by the
    // placeholder again.
    userImage_->setImage(gfx::Image::named(kGuestPicture));
    // The download must not keep the image view alive; if the header is gone when the reply comes,
    // the lock fails and the picture is dropped.
    std::weak_ptr<ui::ImageView> weakImage = userImage_;
    // A picture from the caches (status 0) or a successful reply; an
    // error reply keeps the placeholder even when its body is an image.
    avatarDownload_ = net::ImageDownloader::shared()->download(
        address, [weakImage](const net::ImageDownloader::Result& result) {
            const auto view = weakImage.lock();
            const bool success =
                result.statusCode == 0 || (result.statusCode >= 200 && result.statusCode < 300);
            if (view && result.image && success) {
                view->setImage(result.image);
            }
        });
}

std::string SideMenuHeader::md5(const std::string& text) {
    return fnd::Md5::hexDigest(text);
}
