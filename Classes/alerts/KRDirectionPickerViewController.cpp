/*
 * Shows a wind rose over a satellite map and carries the chosen sectors between the rose and the
 * alert. Before each appearance the alert's sectors are copied into the rose, and taps then change
 * the rose alone. Once the screen has disappeared, the rose's sectors are copied back, provided at
 * least one is on; otherwise a warning is shown and the alert keeps what it had. The alert is held
 * weakly, so both copies first check that it still exists. The hint is placed anew whenever the
 * root view is laid out.
 */
#include "Classes/alerts/KRDirectionPickerViewController.h"

#include <algorithm>
#include <cmath>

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
#include "platform/ui/ContainerView.h"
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
    // This is a starting size. On a phone 480 points high it gives 480 - 112 = 368, which is just
    // enough for layOutHint to keep the hint at its usual place.
    const gfx::Rect frame =
        tablet ? gfx::Rect(0, 0, 768, 967) : gfx::Rect(0, 0, screen.width(), screen.height() - 112);
    // Laid out whenever its size changes: opened sideways, the screen takes
    // its size from its navigation controller after it has been made.
    std::weak_ptr<KRDirectionPickerViewController> weak =
        std::static_pointer_cast<KRDirectionPickerViewController>(shared_from_this());
    // The controller owns this view and the view owns the callback, so a strong pointer captured
    // here would keep both alive for good.
    auto root = fnd::make<ui::ContainerView>(frame, [weak](ui::ContainerView&) {
        if (const auto self = weak.lock()) {
            self->layOutHint();
        }
    });
    root->setBackgroundColor(KRRowStyle::backgroundTile());
    root->setMultipleTouchEnabled(false);
    root->setUserInteractionEnabled(true);

    // The map and the rose fill the screen, whatever its size and however
    // it is turned.
    const auto filling = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;
    mapView_ = fnd::make<maps::MapView>(frame);
    mapView_->setMapType(maps::MapType::Satellite);
    mapView_->setAutoresizingMask(filling);
    root->addSubview(mapView_);

    windRoseView_ = KRWindroseView::initWithFrame(frame, true);
    windRoseView_->setAutoresizingMask(filling);
    // Added after the map, so that the rose is drawn over it.
    root->addSubview(windRoseView_);

    hint_ = fnd::make<ui::Label>(
        gfx::Rect(kHintLeft, tablet ? kTabletHintTop : kPhoneHintTop, kHintWidth, kHintHeight));
    hint_->setText(fnd::LocalizedStrings::localizedString("Select/Unselect a direction by tapping."));
    hint_->setTextColor(gfx::Color::withWhite(193 / 255.0));
    hint_->setFont(gfx::Font::systemFont(12));
    hint_->setTextAlignment(gfx::TextAlignment::Center);
    hint_->setBackgroundColor(gfx::Color::clearColor());
    root->addSubview(hint_);
    setView(std::move(root));
}

// Below the rose where the screen is tall enough; turned sideways, where the
// rose takes the whole height, in the bottom corner beside it, over as many
// lines as that narrower room needs.
void KRDirectionPickerViewController::layOutHint() {
    // A layout pass can come before loadView has made the hint and the rose; there is nothing to
    // place then.
    if (!hint_ || !windRoseView_) {
        return;
    }
    const bool tablet = fnd::Device::isTablet();
    const double below = tablet ? kTabletHintTop : kPhoneHintTop;
    const gfx::Size room = viewIfLoaded()->bounds().size;
    // On a phone the hint needs 335 + 20 + 10 = 365 points: a view 368 high keeps it at the fixed
    // place, one 208 high goes on to the corner layout. Both branches set the line count, because
    // the view may be turned back and forth.
    if (below + kHintHeight + kHintBottomMargin <= room.height) {
        hint_->setNumberOfLines(1);
        hint_->setFrame({kHintLeft, below, kHintWidth, kHintHeight});
        return;
    }
    // The circle is given in the rose's own coordinates, while the hint is placed in those of the
    // root view.
    const gfx::Rect circle =
        windRoseView_->convertRectToView(windRoseView_->circleRect(), viewIfLoaded().get());
    // Leaves 10 points on either side of the hint. With the circle starting at 120 the width is
    // 120 - 20 = 100; a circle starting at 20 or less gives 0 instead of a negative width.
    const double width = std::max(0.0, std::min(kHintWidth, circle.minX() - 2 * kHintLeft));
    hint_->setNumberOfLines(0);
    const double height = std::ceil(hint_->sizeThatFits({width, room.height}).height);
    hint_->setFrame({kHintLeft, room.height - height - kHintBottomMargin, width, height});
}

void KRDirectionPickerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    KRPickerScreenStyle::styleNavigationBar(*this, 150, "Alert directions", false);
}

void KRDirectionPickerViewController::setMapCenter(const maps::Coordinate& center) {
    // Called for its effect: it loads the view if need be, so that mapView_ exists even when the
    // centre is set before the screen is shown.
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
    // Overwrites whatever the rose still holds, so a selection refused on an earlier visit is
    // replaced by the alert's own sectors.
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
    // The whole rose is checked before anything is written, so a refused selection can't leave the
    // alert partly changed.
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
