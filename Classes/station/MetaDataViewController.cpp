/*
 * Builds a full-screen read-only text page in code and keeps its text view as wide as the
 * advertising column allows. The root view's callback refits the text, viewDidLoad fills and
 * styles it, and viewDidAppear fits it again and asks for the banner. The text and the line height
 * flag are read once, in viewDidLoad, so setting them later does not change a page already loaded.
 */
#include "Classes/station/MetaDataViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/server/AdvertisingColumn.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/Utils.h"
#include "Classes/station/TideScreensHost.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"

namespace {

// The page and the text view share this dark grey, so no edge shows where the text view ends short
// of the screen.
gfx::Color metaDataBackground() {
    return gfx::Color::withRGB(41 / 255.0, 41 / 255.0, 41 / 255.0, 1);
}

} // namespace

MetaDataViewController::MetaDataViewController(fnd::Passkey key) : ui::ViewController(key) {}

std::shared_ptr<MetaDataViewController> MetaDataViewController::init() {
    return initWithNibName(kInterfaceFileName);
}

std::shared_ptr<MetaDataViewController> MetaDataViewController::initWithNibName(std::string nibName) {
    auto controller = fnd::make<MetaDataViewController>();
    // The name is only recorded here: loadView builds the view itself and reads no interface file.
    controller->setInterfaceFileName(std::move(nibName));
    return controller;
}

std::string MetaDataViewController::className() const {
    return "MetaDataViewController";
}

ui::InterfaceOrientationMask MetaDataViewController::supportedInterfaceOrientations() const {
    return ui::InterfaceOrientationMask::All;
}

void MetaDataViewController::loadView() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    // The text is fitted to the screen's size each time that changes: when
    // it is shown, turned, or the advertising column comes or goes.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The controller owns this root view, so the callback holds it weakly. A strong pointer would
    // form a cycle and neither would be freed.
    auto root = fnd::make<ui::ContainerView>(
        gfx::Rect(0, 0, screen.width(), screen.height()), [weakSelf](ui::ContainerView&) {
            if (const auto self = std::static_pointer_cast<MetaDataViewController>(weakSelf.lock())) {
                self->shrinkTableViewForAd();
            }
        });
    ownedTextView_ = fnd::make<ui::TextView>(gfx::Rect(0, 0, screen.width(), screen.height()));
    ownedTextView_->setEditable(false);
    root->addSubview(ownedTextView_);
    // metaDataView_ is weak and can be pointed elsewhere by its setter; ownedTextView_ is what
    // keeps this view alive for the controller.
    metaDataView_ = ownedTextView_;
    setView(root);
}

void MetaDataViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(metaDataBackground());
    if (const auto navigation = navigationController(); navigation && navigation->navigationBar()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    // Weak for the same reason as in loadView: the button belongs to this controller's navigation
    // item, and its handler must not keep the controller alive.
    std::weak_ptr<MetaDataViewController> weakSelf =
        std::static_pointer_cast<MetaDataViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, [weakSelf](ui::BarButtonItem&) {
            if (const auto self = weakSelf.lock()) {
                self->done();
            }
        }));
    // Empty if the setter was given a view that has since gone; there is then no text to fill, but
    // the bar and button are already set up.
    const auto textView = metaDataView();
    if (!textView) {
        return;
    }
    textView->setLineSpacing(adjustLineHeight_ ? kAdjustedLineSpacing : 0);
    textView->setText(metaDataValue_);
    textView->setFont(gfx::Font::named("ProximaNova-Bold", 14));
    textView->setBackgroundColor(metaDataBackground());
    textView->setTextColor(gfx::Color::whiteColor());
}

void MetaDataViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The width is fitted before the banner is requested, so the text has already made room for
    // the column.
    shrinkTableViewForAd();
    showBanner();
}

// The station page under this one asks for the banner after a turn too,
// and would take it where it cannot show: this page asks after it.
void MetaDataViewController::didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    showBanner();
}

void MetaDataViewController::showBanner() {
    // The request names this page as the one to show the banner, and the host's time stamp is
    // reset just before it.
    const auto host = TideScreensHost::current();
    host->setRefreshAdTimeStamp(0);
    host->dfpGetAdBanner(false, shared_from_this(), true);
}

void MetaDataViewController::done() {
    dismissViewController(true);
}

void MetaDataViewController::shrinkTableViewForAd() {
    const auto textView = metaDataView();
    // viewIfLoaded does not trigger loading, so a call made before the view exists simply returns.
    const auto root = viewIfLoaded();
    if (!textView || !root) {
        return;
    }
    // The origin stays as it is; the width comes from what the column leaves of the root, and the
    // height is the root's full height.
    textView->setFrame(
        {textView->frame().origin, {AdvertisingColumn::widthBesideIn(root.get()), root->bounds().height()}});
}
