#pragma once

#include <memory>
#include <string>

#include "platform/maps/PositionFinder.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace fnd {
struct Notification;
}
namespace kit {
class SideMenuContainer;
}
namespace maps {
class LocationManager;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class TextField;
} // namespace ui

// The search screen: one field for a place, post code, coordinates or beach,
// GO, and "Use my location". It does not search itself: a usable term goes
// to the side menu, which shows the wind list searching for it.
// Main thread only.
class HomeViewController : public ui::ViewController,
                           public ui::TextFieldDelegate,
                           public ui::AlertViewDelegate {
public:
    explicit HomeViewController(fnd::Passkey);
    ~HomeViewController() override;

    static std::shared_ptr<HomeViewController> init();

    std::string className() const override;

    static std::string getPlaceholderText();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }

    void setHeader();
    void setupViews();
    void showMenu();
    void searchButtonClicked();
    void locButtonClicked();
    void doSearch(const std::string& term);
    void getLocationAndSearch();
    void showNoSearchTerm();
    void showLocationServiceError();
    void registerForKeyboardNotifications();
    void keyboardWasShown(const fnd::Notification& notification);
    void keyboardWillBeHidden(const fnd::Notification& notification);
    void hideKeyboard();

    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;

    // ---- fields -----------------------------------------------------------------------
    const std::shared_ptr<ui::TextField>& searchText() const { return searchText_; }
    void setSearchText(std::shared_ptr<ui::TextField> field) { searchText_ = std::move(field); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& goButton() const { return goButton_; }
    const std::shared_ptr<ui::Button>& locationButton() const { return locationButton_; }
    const std::shared_ptr<maps::LocationManager>& locationManager() const {
        return positionFinder_.manager();
    }

    // ---- text field -----------------------------------------------------------------------
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    static constexpr int kNoSearchTermAlertTag = 100;

private:
    // Places every view from the screen's bounds as they are now: after a
    // turn or any other change of the screen's size, as when it was made.
    void layOutViews();
    void searchAroundFix(const maps::Location& fix);
    void positionNotFound(const maps::LocationError& error);

    maps::PositionFinder positionFinder_;
    std::shared_ptr<ui::ImageView> background_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<ui::ImageView> logo_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Label> orLabel_;
    std::shared_ptr<ui::View> leftLine_;
    std::shared_ptr<ui::View> rightLine_;
    std::shared_ptr<ui::TextField> activeTextField_;
    std::shared_ptr<ui::TextField> searchText_;
    std::shared_ptr<ui::Button> goButton_;
    std::shared_ptr<ui::Button> locationButton_;
};
