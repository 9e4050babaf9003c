#pragma once

#include <memory>
#include <string>

#include "Classes/map/CalloutMapAnnotationView.h"

namespace ui {
class Button;
}

// The callout container the map screen uses: an invisible tap area over all
// but the lowest 75 points reports taps to the map's delegate as a tap on
// the parent marker's accessory. While it is touched, the parent marker
// keeps its selection and the other annotation views take no taps, for one
// second; then the map selects the parent's annotation again.
//
// Main thread only.
class AccessorizedCalloutMapAnnotationView : public CalloutMapAnnotationView {
public:
    AccessorizedCalloutMapAnnotationView(fnd::Passkey key, std::shared_ptr<maps::Annotation> annotation,
                                         std::string reuseIdentifier);
    ~AccessorizedCalloutMapAnnotationView() override;

    static std::shared_ptr<AccessorizedCalloutMapAnnotationView>
    initWithAnnotation(std::shared_ptr<maps::Annotation> annotation, std::string reuseIdentifier);

    std::string className() const override;

    void prepareContentFrame() override;
    void prepareAccessoryFrame();
    void calloutAccessoryTapped();
    void preventParentSelectionChange();
    void allowParentSelectionChange();
    void enableSibling(const std::shared_ptr<maps::AnnotationView>& sibling);

    const std::shared_ptr<ui::Button>& accessory() const { return accessory_; }
    void setAccessory(std::shared_ptr<ui::Button> accessory) { accessory_ = std::move(accessory); }

    void didMoveToSuperview() override;
    std::shared_ptr<ui::View> hitTest(gfx::Point point) override;

    static constexpr double kUntappableHeight = 75;
    static constexpr double kSelectionLockSeconds = 1.0;

protected:
    void setUpCallout() override;

private:
    std::shared_ptr<ui::Button> accessory_;
};
