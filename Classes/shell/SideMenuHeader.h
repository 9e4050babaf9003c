#pragma once

#include <functional>
#include <memory>
#include <string>

namespace net {
class ImageDownload;
}
namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

// The side menu's title view: the signed-in user's picture and name, or the
// guest's placeholder picture with the sign-up and sign-in buttons, and the
// gear to the settings. Main thread only.
class SideMenuHeader {
public:
    struct Actions {
        // The gear and the sign-up button.
        std::function<void()> settings;
        std::function<void()> signIn;
    };
    // A header `width` wide.
    SideMenuHeader(double width, const Actions& actions);
    ~SideMenuHeader();

    SideMenuHeader(const SideMenuHeader&) = delete;
    SideMenuHeader& operator=(const SideMenuHeader&) = delete;

    // Shows the guest or the signed-in user; a picture still on its way for
    // the user shown before is dropped.
    void updateUserInfo();

    // The picture service's key for an address.
    static std::string md5(const std::string& text);

    const std::shared_ptr<ui::View>& view() const { return view_; }
    const std::shared_ptr<ui::ImageView>& userImage() const { return userImage_; }
    const std::shared_ptr<ui::Label>& userName() const { return userName_; }
    const std::shared_ptr<ui::Button>& signInButton() const { return signInButton_; }
    const std::shared_ptr<ui::Button>& signUpButton() const { return signUpButton_; }
    const std::shared_ptr<ui::Button>& gearButton() const { return gearButton_; }

private:
    void buildPicture();
    void buildName();
    void buildButtons(const Actions& actions);
    void showGuest();
    void showAccount();
    // Asks the picture service for the address's picture; the placeholder
    // stays until a picture comes.
    void loadPicture(const std::string& email);

    std::shared_ptr<ui::View> view_;
    std::shared_ptr<ui::ImageView> userImage_;
    std::shared_ptr<ui::Label> userName_;
    std::shared_ptr<ui::Button> signInButton_;
    std::shared_ptr<ui::Button> signUpButton_;
    std::shared_ptr<ui::Button> gearButton_;
    std::shared_ptr<net::ImageDownload> avatarDownload_;
};
