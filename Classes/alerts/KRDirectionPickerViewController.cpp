#include "Classes/alerts/KRDirectionPickerViewController.h"

#include "Classes/alerts/KRPickerScreenStyle.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAlert.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Font.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

KRDirectionPickerViewController::KRDirectionPickerViewController(fnd::Passkey key)
    : ui::ViewController(key) {}

KRDirectionPickerViewController::~KRDirectionPickerViewController() = default;

std::shared_ptr<KRDirectionPickerViewController> KRDirectionPickerViewController::init() {
    return fnd::make<KRDirectionPickerViewController>();
}

std::string KRDirectionPickerViewController::className() const {
    return "KRDirectionPickerViewController";
}

void KRDirectionPickerViewController::loadView() {
    const bool tablet = fnd::Device::isTablet();
    const gfx::Rect screen = ui::Window::screenBounds();
    const gfx::Rect frame =
        tablet ? gfx::Rect(0, 0, 768, 967) : gfx::Rect(0, 0, screen.width(), screen.height() - 112);
    auto root = fnd::make<ui::View>(frame);
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    root->setMultipleTouchEnabled(false);
    root->setUserInteractionEnabled(true);

    mapView_ = fnd::make<maps::MapView>(frame);
    mapView_->setMapType(maps::MapType::Satellite);
    root->addSubview(mapView_);

    windRoseView_ = KRWindroseView::initWithFrame(frame, true);
    root->addSubview(windRoseView_);

    auto note = fnd::make<ui::Label>(gfx::Rect(10, tablet ? 815 : 335, 300, 20));
    note->setText(fnd::LocalizedStrings::localizedString("Select/Unselect a direction by tapping."));
    note->setTextColor(gfx::Color::withWhite(193 / 255.0));
    note->setFont(gfx::Font::systemFont(12));
    note->setTextAlignment(gfx::TextAlignment::Center);
    note->setBackgroundColor(gfx::Color::clearColor());
    root->addSubview(note);
    setView(std::move(root));
}

void KRDirectionPickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    KRPickerScreenStyle::styleNavigationBar(*this, 150, "Alert directions", false);
}

void KRDirectionPickerViewController::setMapCenter(const maps::Coordinate& center) {
    view();
    try {
        mapView_->setRegion(maps::coordinateRegionWithDistance(center, kMapSpanMetres, kMapSpanMetres),
                            false);
    } catch (const maps::InvalidRegionError& error) {
        // A spot off the globe leaves the map where it was.
        KR_REPORT_ERROR("Invalid spot coordinate for the direction map: %@", std::string(error.what()));
    }
}

void KRDirectionPickerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    const auto working = alert();
    if (!working) {
        KR_REPORT_ASSERT("The direction picker has no alert.");
        return;
    }
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        windRoseView_->setDirection(index, working->direction(index));
    }
    windRoseView_->setNeedsDisplay();
}

void KRDirectionPickerViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    const auto working = alert();
    if (!working) {
        return;
    }
    bool anyOn = false;
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        anyOn = anyOn || windRoseView_->direction(index);
    }
    if (!anyOn) {
        KRPickerScreenStyle::showWarning(kNoDirectionMessage);
        return;
    }
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        working->setDirection(index, windRoseView_->direction(index));
    }
}

bool KRDirectionPickerViewController::shouldAutorotateToInterfaceOrientation(
    fnd::InterfaceOrientation) const {
    return true;
}
