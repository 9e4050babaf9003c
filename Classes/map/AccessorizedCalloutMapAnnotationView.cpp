/*
 * Turns a touch on the callout into a tap on its parent marker while holding the map's selection
 * still. hitTest routes the touch to the accessory button and, on the way, freezes the parent and
 * disables annotation views that share the callout's superview. Tasks posted to the main loop undo
 * both after kSelectionLockSeconds. Separately, the button's event tells the map's delegate, so
 * the map and the parent must be set for a tap to arrive.
 */
#include "Classes/map/AccessorizedCalloutMapAnnotationView.h"

#include "Classes/map/GenericAnnotationView.h"
#include "Classes/map/KRSpotView.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/MapView.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/ui/Button.h"

namespace {

// The parents of callouts are spot markers and onsite-report pins; both
// can have their selection frozen.
void setCalloutParentFrozen(maps::AnnotationView* parent, bool frozen) {
    // A null parent fails both casts, as does a view of another class, and nothing happens.
    if (auto* marker = dynamic_cast<KRSpotView*>(parent)) {
        marker->setPreventSelectionChange(frozen);
    } else if (auto* pin = dynamic_cast<GenericAnnotationView*>(parent)) {
        pin->setPreventSelectionChange(frozen);
    }
}

} // namespace

AccessorizedCalloutMapAnnotationView::AccessorizedCalloutMapAnnotationView(
    fnd::Passkey key, std::shared_ptr<maps::Annotation> annotation, std::string reuseIdentifier)
    : CalloutMapAnnotationView(key, std::move(annotation), std::move(reuseIdentifier)) {}

AccessorizedCalloutMapAnnotationView::~AccessorizedCalloutMapAnnotationView() = default;

std::shared_ptr<AccessorizedCalloutMapAnnotationView>
AccessorizedCalloutMapAnnotationView::initWithAnnotation(std::shared_ptr<maps::Annotation> annotation,
                                                         std::string reuseIdentifier) {
    auto view = fnd::make<AccessorizedCalloutMapAnnotationView>(annotation, std::move(reuseIdentifier));
    // Runs after construction because it calls shared_from_this, which needs an owning pointer.
    // The layout in setAnnotation likewise has to reach this class's override of
    // prepareContentFrame.
    view->setUpCallout();
    view->setAnnotation(std::move(annotation));
    return view;
}

std::string AccessorizedCalloutMapAnnotationView::className() const {
    return "AccessorizedCalloutMapAnnotationView";
}

void AccessorizedCalloutMapAnnotationView::setUpCallout() {
    CalloutMapAnnotationView::setUpCallout();
    accessory_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    accessory_->setEnabled(true);
    // The view owns the button and the button its handler; a strong pointer here would close a
    // cycle.
    std::weak_ptr<AccessorizedCalloutMapAnnotationView> weakSelf =
        std::static_pointer_cast<AccessorizedCalloutMapAnnotationView>(shared_from_this());
    // A cancelled touch reports a tap just as a lift inside does.
    accessory_->addTarget(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) {
                self->calloutAccessoryTapped();
            }
        },
        ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchCancel);
    addSubview(accessory_);
    setUserInteractionEnabled(true);
}

void AccessorizedCalloutMapAnnotationView::prepareContentFrame() {
    const gfx::Rect area = bounds();
    contentView()->setFrame({area.minX(), area.minY() + 3, kCalloutWidth, contentHeight()});
}

void AccessorizedCalloutMapAnnotationView::prepareAccessoryFrame() {
    if (!accessory_) {
        return;
    }
    // A content height of 200 gives a tap area 125 points high. Sent to the back, it leaves the
    // content's own buttons on top.
    accessory_->setFrame({0, 0, frame().width(), contentHeight() - kUntappableHeight});
    sendSubviewToBack(accessory_);
}

// setAnnotation lays out the frame and the content but not the button, which gets its size here.
void AccessorizedCalloutMapAnnotationView::didMoveToSuperview() {
    CalloutMapAnnotationView::didMoveToSuperview();
    prepareAccessoryFrame();
}

void AccessorizedCalloutMapAnnotationView::calloutAccessoryTapped() {
    const auto map = mapView();
    const auto delegate = map ? map->delegate() : nullptr;
    if (!delegate || !parentAnnotationView() || !accessory_) {
        return;
    }
    delegate->mapViewAnnotationViewCalloutAccessoryControlTapped(*map, *parentAnnotationView(), *accessory_);
}

void AccessorizedCalloutMapAnnotationView::preventParentSelectionChange() {
    setCalloutParentFrozen(parentAnnotationView().get(), true);
}

void AccessorizedCalloutMapAnnotationView::allowParentSelectionChange() {
    const auto& parent = parentAnnotationView();
    if (!parent) {
        return;
    }
    // The map selects while the parent is still frozen; the freeze is lifted last.
    if (const auto map = mapView(); map && parent->annotation()) {
        map->selectAnnotation(parent->annotation(), false);
    }
    setCalloutParentFrozen(parent.get(), false);
}

void AccessorizedCalloutMapAnnotationView::enableSibling(
    const std::shared_ptr<maps::AnnotationView>& sibling) {
    if (sibling) {
        sibling->setEnabled(true);
    }
}

// Does more than find a view: each call that ends at the accessory freezes the parent and posts a
// new set of delayed tasks.
std::shared_ptr<ui::View> AccessorizedCalloutMapAnnotationView::hitTest(gfx::Point point) {
    auto hit = CalloutMapAnnotationView::hitTest(point);
    // The content lies over the tap area; what it shows there other than its
    // buttons is the tap area's.
    if (hit && accessory_ && hit != accessory_ && !dynamic_cast<ui::Control*>(hit.get()) &&
        !accessory_->isHidden() && accessory_->frame().contains(point)) {
        // With a content height of 200, a label touched at y 100 counts as the accessory, while
        // one at y 150 keeps its own hit.
        hit = accessory_;
    }
    // Without an accessory a missed hit would equal it, both being null, so null is tested first.
    if (!hit || hit != accessory_) {
        return hit;
    }
    auto self = std::static_pointer_cast<AccessorizedCalloutMapAnnotationView>(shared_from_this());
    std::weak_ptr<AccessorizedCalloutMapAnnotationView> weakSelf = self;
    preventParentSelectionChange();
    fnd::MainLoop::main().postAfter(kSelectionLockSeconds, [weakSelf] {
        if (auto callout = weakSelf.lock()) {
            callout->allowParentSelectionChange();
        }
    });
    if (const auto container = superview()) {
        const auto parent = parentAnnotationView();
        for (const auto& subview : container->subviews()) {
            auto sibling = std::dynamic_pointer_cast<maps::AnnotationView>(subview);
            // The parent is left enabled; its selection is held by the freeze instead.
            if (!sibling || sibling == parent) {
                continue;
            }
            sibling->setEnabled(false);
            std::weak_ptr<maps::AnnotationView> weakSibling = sibling;
            fnd::MainLoop::main().postAfter(kSelectionLockSeconds, [weakSelf, weakSibling] {
                auto sibling = weakSibling.lock();
                if (!sibling) {
                    return;
                }
                // The sibling is enabled even when the callout has gone meanwhile, or it would
                // stay disabled.
                if (auto callout = weakSelf.lock()) {
                    callout->enableSibling(sibling);
                } else {
                    sibling->setEnabled(true);
                }
            });
        }
    }
    return hit;
}
