#pragma once

#include <memory>
#include <string>

#include "platform/maps/AnnotationView.h"

namespace maps {
class MapView;
}

// The container of the map screen's callout: an annotation view 180 points
// wide that stands 85 points above its anchor and holds a content view in
// its content area. The map never selects it.
//
// Main thread only.
class CalloutMapAnnotationView : public maps::AnnotationView {
public:
    CalloutMapAnnotationView(fnd::Passkey key, std::shared_ptr<maps::Annotation> annotation,
                             std::string reuseIdentifier);
    ~CalloutMapAnnotationView() override;

    static std::shared_ptr<CalloutMapAnnotationView>
    initWithAnnotation(std::shared_ptr<maps::Annotation> annotation, std::string reuseIdentifier);

    std::string className() const override;

    // Lays the container out again for the content height.
    void setAnnotation(std::shared_ptr<maps::Annotation> annotation) override;
    void prepareFrameSize();
    virtual void prepareContentFrame();

    // Created on first use.
    const std::shared_ptr<ui::View>& contentView();

    const std::shared_ptr<maps::AnnotationView>& parentAnnotationView() const {
        return parentAnnotationView_;
    }
    void setParentAnnotationView(std::shared_ptr<maps::AnnotationView> view) {
        parentAnnotationView_ = std::move(view);
    }
    // Held weakly: the map holds the container among its views, and a strong
    // link back would keep both alive for good.
    std::shared_ptr<maps::MapView> mapView() const { return mapView_.lock(); }
    void setMapView(const std::shared_ptr<maps::MapView>& mapView) { mapView_ = mapView; }
    double contentHeight() const { return contentHeight_; }
    // Takes effect with the next annotation assignment.
    void setContentHeight(double height) { contentHeight_ = height; }
    gfx::Point offsetFromParent() const { return offsetFromParent_; }
    void setOffsetFromParent(gfx::Point offset) { offsetFromParent_ = offset; }

    static constexpr double kCalloutWidth = 180;
    static constexpr double kAnchorDistance = 85;

protected:
    // The steps of creation after the base initialiser.
    virtual void setUpCallout();

private:
    std::shared_ptr<maps::AnnotationView> parentAnnotationView_;
    std::weak_ptr<maps::MapView> mapView_;
    std::shared_ptr<ui::View> contentView_;
    gfx::Point offsetFromParent_;
    double contentHeight_ = 0;
};
