/*
 * Runs a search screen whose text field, Go button and location button all end in doSearch, which
 * either shows an alert or hands the term to the side menu controller. viewDidLoad builds the
 * views once; layOutViews then places them again whenever the root view asks for it. The hint in
 * the search field is ordinary text, so the editing callbacks and doSearch recognise it by
 * comparing with getPlaceholderText. The field being edited is kept in activeTextField_, which the
 * keyboard handling uses to scroll to the field and to dismiss the keyboard.
 */
#include "Classes/shell/HomeViewController.h"

#include <algorithm>
#include <cctype>

#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MenuButton.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/TextLength.h"
#include "platform/graphics/Image.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/Location.h"
#include "platform/maps/LocationError.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NotificationNames.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

namespace {

// Shared by the search field and both buttons, so the three rows stay equally high.
constexpr double kHomeRowHeight = 37;

} // namespace

HomeViewController::HomeViewController(fnd::Passkey passkey) : ui::ViewController(passkey) {}

// The keyboard observers are registered under the raw `this`, so they have to be removed before
// that address stops being valid.
HomeViewController::~HomeViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    positionFinder_.stop();
}

std::shared_ptr<HomeViewController> HomeViewController::init() {
    return fnd::make<HomeViewController>();
}

std::string HomeViewController::className() const {
    return "HomeViewController";
}

// Besides being shown, this text marks a field nobody has filled in. It has to come out the same
// on each call, since other methods compare the field's text with it.
std::string HomeViewController::getPlaceholderText() {
    return fnd::localized("City, Zip, Postal Code, Lat/Lon, Beach...");
}

void HomeViewController::loadView() {
    // The controller holds the root view and the view holds this callback, so a strong pointer
    // here would form a cycle and keep both alive.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto root = fnd::make<ui::ContainerView>(
        ui::Application::shared().applicationFrame(), [weakSelf](ui::ContainerView&) {
            if (const auto self = std::static_pointer_cast<HomeViewController>(weakSelf.lock())) {
                self->layOutViews();
            }
        });
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(std::move(root));
}

void HomeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // setupViews needs the root view that loadView made, which is why the building waits until
    // here.
    setHeader();
    setupViews();
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->dfpGetAdBanner();
    }
}

void HomeViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (const auto app = AppDelegate::sharedDelegate(); app && app->tracker()) {
        // The path sent is "/velmora/lead_search", once for each appearance of the screen rather
        // than once per load.
        app->tracker()->sendView(fnd::format("/%@/lead_search", std::string("velmora")));
    }
}

void HomeViewController::setHeader() {
    // The button belongs to this screen's navigation item, so its callback holds the screen weakly
    // to avoid a cycle.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(MenuButton::make([weakSelf] {
        if (const auto self = std::static_pointer_cast<HomeViewController>(weakSelf.lock())) {
            self->showMenu();
        }
    })));
    setTitle(fnd::localized("Search"));
}

// The views are made once; their frames come from layOutViews, which the
// screen's view runs whenever its size changes.
void HomeViewController::setupViews() {
    const auto root = view();
    // shared_from_this works only on an object already owned by a shared_ptr, so this setup cannot
    // move into the constructor.
    const auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());

    background_ = fnd::make<ui::ImageView>();
    background_->setImage(gfx::Image::named("home-bg"));
    background_->setContentMode(ui::ContentMode::ScaleToFill);
    root->addSubview(background_);
    root->sendSubviewToBack(background_);

    scrollView_ = fnd::make<ui::ScrollView>();
    root->addSubview(scrollView_);
    content_ = fnd::make<ui::View>();
    scrollView_->addSubview(content_);
    // A tap on the scroll view dismisses the keyboard. The recognizer is owned by a view of this
    // screen, hence the weak pointer.
    std::weak_ptr<HomeViewController> weakSelf = self;
    scrollView_->addGestureRecognizer(fnd::make<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer&) {
        if (const auto strong = weakSelf.lock()) {
            strong->hideKeyboard();
        }
    }));

    logo_ = fnd::make<ui::ImageView>();
    logo_->setImage(gfx::Image::named("home-logo"));
    content_->addSubview(logo_);

    searchText_ = fnd::make<ui::TextField>();
    // Set as real text, not as a separate placeholder property, so text() returns it until editing
    // starts.
    searchText_->setText(getPlaceholderText());
    searchText_->setTextAlignment(gfx::TextAlignment::Center);
    searchText_->setBackgroundColor(gfx::Color::withWhite(1, 0.5));
    searchText_->setTextColor(gfx::Color::blackColor());
    searchText_->setFont(gfx::Font::named("ProximaNova-Light", 15));
    searchText_->layer().setCornerRadius(5);
    searchText_->layer().setBorderColor(gfx::Color::blackColor());
    searchText_->layer().setBorderWidth(1);
    searchText_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    content_->addSubview(searchText_);

    goButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    goButton_->setBackgroundColor(gfx::Color::withRGB255(55, 216, 108));
    goButton_->layer().setCornerRadius(5);
    goButton_->setTitleColor(gfx::Color::whiteColor());
    goButton_->titleLabel()->setFont(gfx::Font::named("ProximaNova-Extrabld", 14));
    goButton_->setTitle(fnd::TextCase::upper(fnd::localized("Go")));
    goButton_->addTarget(self, &HomeViewController::searchButtonClicked, ui::ControlEvent::TouchUpInside);
    content_->addSubview(goButton_);

    divider_ = fnd::make<ui::View>();
    orLabel_ = fnd::make<ui::Label>();
    orLabel_->setText("OR");
    orLabel_->setTextColor(gfx::Color::blackColor());
    orLabel_->setTextAlignment(gfx::TextAlignment::Center);
    orLabel_->setFont(gfx::Font::named("ProximaNova-Extrabld", 18));
    // A stand-in font wider than the named one would otherwise cut the word.
    orLabel_->setAdjustsFontSizeToFitWidth(true);
    orLabel_->setMinimumScaleFactor(0.6);
    divider_->addSubview(orLabel_);
    leftLine_ = fnd::make<ui::View>();
    leftLine_->setBackgroundColor(gfx::Color::blackColor());
    divider_->addSubview(leftLine_);
    rightLine_ = fnd::make<ui::View>();
    rightLine_->setBackgroundColor(gfx::Color::blackColor());
    divider_->addSubview(rightLine_);
    content_->addSubview(divider_);

    locationButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    locationButton_->setBackgroundColor(gfx::Color::withRGB255(247, 228, 22));
    locationButton_->layer().setCornerRadius(5);
    locationButton_->setTitleColor(gfx::Color::blackColor());
    locationButton_->titleLabel()->setFont(gfx::Font::named("ProximaNova-Light", 14));
    locationButton_->setTitle("Use my location");
    locationButton_->setImage(gfx::Image::named("home-loc-btn"));
    locationButton_->setImageEdgeInsets({0, 0, 0, 20});
    locationButton_->addTarget(self, &HomeViewController::locButtonClicked, ui::ControlEvent::TouchUpInside);
    content_->addSubview(locationButton_);

    // Has to follow the creation of the last view: layOutViews checks only the root and content_
    // and then uses the others directly.
    layOutViews();
    registerForKeyboardNotifications();
}

void HomeViewController::layOutViews() {
    const auto root = viewIfLoaded();
    // The root view may ask for a layout before setupViews has made content_; there is nothing to
    // place then.
    if (!root || !content_) {
        return;
    }
    const gfx::Rect bounds = root->bounds();
    // Leaves 10 points on either side, as content_ starts at x 10: a 320-point screen gives rows
    // 300 wide. The clamp keeps a very narrow view from producing a negative width.
    const double width = std::max(0.0, bounds.width() - 20);

    background_->setFrame({0, 0, bounds.width(), bounds.height()});
    scrollView_->setFrame({0, 0, bounds.width(), bounds.height()});

    const auto logoImage = logo_->image();
    // Without an image the logo takes no space, and the search field moves up to y 100. Each later
    // row is placed from the bottom of the one before, so a change in one shifts all that follow.
    const gfx::Size logoSize = logoImage ? logoImage->size() : gfx::Size{0, 0};
    logo_->setFrame({(width - logoSize.width) / 2, 50, logoSize.width, logoSize.height});
    searchText_->setFrame({0, logo_->frame().maxY() + 50, width, kHomeRowHeight});
    goButton_->setFrame({0, searchText_->frame().maxY() + 12, width, kHomeRowHeight});
    divider_->setFrame({0, goButton_->frame().maxY() + 15, width, 27});
    orLabel_->setFrame({width / 2 - 13.5, 0, 27, 16});
    const double lineWidth = std::max(0.0, width / 2 - 23.5);
    leftLine_->setFrame({5, 8, lineWidth, 1});
    rightLine_->setFrame({width / 2 + 23.5, 8, lineWidth, 1});
    locationButton_->setFrame({0, divider_->frame().maxY() + 10, width, kHomeRowHeight});

    // A screen too short for the rows (a phone held sideways) scrolls to the
    // last of them.
    const double height = std::max(bounds.height() - 20, locationButton_->frame().maxY() + 10);
    // The rows need 285 points plus the logo's height. With a 100-point logo that is 385: a view
    // 320 high scrolls, while one 568 high gets content of 548 and has no need to.
    content_->setFrame({10, 0, width, height});
    scrollView_->setContentSize(content_->frame().size);
}

std::shared_ptr<kit::SideMenuContainer> HomeViewController::menuContainerViewController() const {
    return kit::SideMenuContainer::containerOf(*this);
}

void HomeViewController::showMenu() {
    // Outside a side-menu container the button does nothing.
    if (const auto container = menuContainerViewController()) {
        container->toggleLeftSideMenu();
    }
}

void HomeViewController::searchButtonClicked() {
    // A missing field counts as an empty term, which doSearch answers with the alert.
    doSearch(searchText_ ? searchText_->text() : std::string());
}

void HomeViewController::locButtonClicked() {
    getLocationAndSearch();
}

void HomeViewController::doSearch(const std::string& term) {
    // The hint is long enough to pass the length check, so it has to be ruled out by comparison.
    // "LA" brings up the alert, "NYC" is searched.
    if (term == getPlaceholderText() || fnd::TextLength::characters(term) < 3) {
        showNoSearchTerm();
        return;
    }
    const auto app = AppDelegate::sharedDelegate();
    // Both the delegate and the menu controller may be absent; the term then goes nowhere.
    if (const auto menu = app ? app->leftSideMenuController() : nullptr) {
        menu->navigateToTheLead(term);
    }
}

void HomeViewController::getLocationAndSearch() {
    // The finder gets a weak pointer, so a pending request does not keep the screen alive. A fix
    // goes on to searchAroundFix and an error to positionNotFound.
    positionFinder_.find(
        std::weak_ptr<HomeViewController>(std::static_pointer_cast<HomeViewController>(shared_from_this())),
        &HomeViewController::searchAroundFix, &HomeViewController::positionNotFound);
}

void HomeViewController::searchAroundFix(const maps::Location& fix) {
    // Three decimals place the point to roughly a hundred metres: 51.50735 and -0.12776 become
    // "51.507,-0.128". Even "0.000,0.000" has 11 characters, so a fix passes the length check in
    // doSearch.
    doSearch(fnd::format("%.3f,%.3f", fix.coordinate.latitude, fix.coordinate.longitude));
}

// The kind of error makes no difference to the message shown.
void HomeViewController::positionNotFound([[maybe_unused]] const maps::LocationError& error) {
    showLocationServiceError();
}

void HomeViewController::showNoSearchTerm() {
    auto alert =
        fnd::make<ui::AlertView>(fnd::localized("Invalid Search"),
                                 fnd::localized("Please provide at least three characters for a search."),
                                 std::weak_ptr<ui::AlertViewDelegate>(
                                     std::static_pointer_cast<HomeViewController>(shared_from_this())),
                                 fnd::localized("Cancel"));
    // The screen is this alert's delegate, and the tag lets it tell which alert is answering.
    alert->setTag(kNoSearchTermAlertTag);
    alert->show();
}

void HomeViewController::showLocationServiceError() {
    // No delegate is given, as nothing has to happen after "OK".
    auto alert =
        fnd::make<ui::AlertView>(fnd::localized(""), "Location service is unable to determine location.",
                                 std::weak_ptr<ui::AlertViewDelegate>(), "OK");
    alert->show();
}

bool HomeViewController::textFieldShouldBeginEditing(ui::TextField& field) {
    // Clears the hint before the cursor appears, so typing does not add to it. A term entered
    // earlier differs from the hint and stays for editing.
    if (field.text() == getPlaceholderText()) {
        field.setText("");
    }
    return true;
}

void HomeViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // Remembered for keyboardWasShown, which scrolls to this field, and for hideKeyboard, which
    // makes it give up the keyboard.
    activeTextField_ = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
}

void HomeViewController::textFieldDidEndEditing([[maybe_unused]] ui::TextField& field) {
    activeTextField_.reset();
    // Puts the hint back only when nothing was entered; a field holding just spaces keeps them.
    if (searchText_ && searchText_->text().empty()) {
        searchText_->setText(getPlaceholderText());
    }
}

bool HomeViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field != searchText_.get()) {
        return true;
    }
    // Return on an empty field does nothing: the keyboard stays up and no alert appears.
    if (field.text().empty()) {
        return false;
    }
    // Ending the editing first is harmless to the term: textFieldDidEndEditing replaces only empty
    // text, and the field is known to hold some here.
    hideKeyboard();
    doSearch(field.text());
    return false;
}

void HomeViewController::registerForKeyboardNotifications() {
    // `this` serves as the key for removal in the destructor, while the callbacks reach the screen
    // through the weak pointer and do nothing once it is gone.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto& centre = fnd::NotificationCenter::defaultCenter();
    centre.addObserver(this, ui::kKeyboardDidShowNotification, [weakSelf](const fnd::Notification& note) {
        if (const auto self = std::static_pointer_cast<HomeViewController>(weakSelf.lock())) {
            self->keyboardWasShown(note);
        }
    });
    centre.addObserver(this, ui::kKeyboardWillHideNotification, [weakSelf](const fnd::Notification& note) {
        if (const auto self = std::static_pointer_cast<HomeViewController>(weakSelf.lock())) {
            self->keyboardWillBeHidden(note);
        }
    });
}

void HomeViewController::keyboardWasShown(const fnd::Notification& notification) {
    const fnd::Value* frame = fnd::member(notification.userInfo, ui::kKeyboardFrameBeginUserInfoKey);
    // A notification without a frame counts as a keyboard of height 0, which leaves no bottom
    // inset.
    const double height = frame ? fnd::doubleForKey(*frame, "height") : 0;
    if (!scrollView_) {
        return;
    }
    auto insets = scrollView_->contentInset();
    // The inset lets the content scroll clear of the keyboard, so it has to be set before the
    // scroll below. Only the bottom changes; the other edges keep their values.
    insets.bottom = height;
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
    if (activeTextField_) {
        gfx::Rect visible = view()->frame();
        visible.size.height -= height;
        const gfx::Rect fieldFrame = activeTextField_->frame();
        // Only the field's top left corner is tested. With a view at the origin, 480 high, and a
        // keyboard of 216, the visible part is 264 high: a field at y 300 is scrolled to, one at y
        // 200 stays put.
        if (!visible.contains(fieldFrame.origin)) {
            scrollView_->scrollRectToVisible(fieldFrame, true);
        }
    }
}

void HomeViewController::keyboardWillBeHidden([[maybe_unused]] const fnd::Notification& notification) {
    if (!scrollView_) {
        return;
    }
    auto insets = scrollView_->contentInset();
    // Undoes what keyboardWasShown set; the scroll position itself is not restored here.
    insets.bottom = 0;
    scrollView_->setContentInset(insets);
    scrollView_->setScrollIndicatorInsets(insets);
}

void HomeViewController::hideKeyboard() {
    // With no field being edited this does nothing, so a tap on the background is harmless at any
    // time. Resigning leads to textFieldDidEndEditing, which clears activeTextField_.
    if (activeTextField_) {
        activeTextField_->resignFirstResponder();
    }
}
