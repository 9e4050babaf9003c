#pragma once

#include <memory>
#include <string>

#include "platform/maps/Annotation.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}

namespace maps {

// The view that marks an annotation on a map. The map view places it so
// that its centre, moved by centerOffset, lies on the annotation's
// coordinate, and keeps it there as the map moves; views the map no longer
// shows wait in the map's reuse queue under their reuse identifier.
//
// Selection is the map's: it calls setSelected(selected, animated) when the
// user taps the view or code selects its annotation; subclasses override it
// to look selected, or to refuse a change. A view that is not enabled
// cannot be selected by a tap.
//
// Main thread only.
class AnnotationView : public ui::View {
public:
    AnnotationView(fnd::Passkey, std::shared_ptr<Annotation> annotation, std::string reuseIdentifier);
    ~AnnotationView() override;

    std::string className() const override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<Annotation> annotation() const { return annotation_; }
    // Also makes the annotation's title the view's accessibility label,
    // unless the view was given another one.
    virtual void setAnnotation(std::shared_ptr<Annotation> annotation);

    // Drawn to fill the view; setting one makes the view as large as the
    // image, keeping its centre.
    const std::shared_ptr<gfx::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<gfx::Image> image);

    // Where the view's centre stands, in points, from the annotation's point
    // (negative y is above it).
    gfx::Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(gfx::Point offset);
    // Moves the map's own callout from the top centre of the view.
    gfx::Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(gfx::Point offset) { calloutOffset_ = offset; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);

    // The map's own callout (title, subtitle and two accessory views) shows
    // for a selected view that allows it and whose annotation has a title.
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool shows) { canShowCallout_ = shows; }
    const std::shared_ptr<ui::View>& leftCalloutAccessoryView() const { return leftAccessory_; }
    void setLeftCalloutAccessoryView(std::shared_ptr<ui::View> view) { leftAccessory_ = std::move(view); }
    const std::shared_ptr<ui::View>& rightCalloutAccessoryView() const { return rightAccessory_; }
    void setRightCalloutAccessoryView(std::shared_ptr<ui::View> view) { rightAccessory_ = std::move(view); }

    // Called when the map takes the view from its reuse queue, before it is
    // handed out again: the selection and highlight go.
    virtual void prepareForReuse();

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

private:
    void labelWithAnnotationTitle();

    std::shared_ptr<Annotation> annotation_;
    // The label taken from the annotation's title, told apart from one set
    // by the view's owner.
    std::string titleLabel_;
    std::string reuseIdentifier_;
    std::shared_ptr<gfx::Image> image_;
    gfx::Point centerOffset_;
    gfx::Point calloutOffset_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool canShowCallout_ = false;
    std::shared_ptr<ui::View> leftAccessory_;
    std::shared_ptr<ui::View> rightAccessory_;
};

} // namespace maps
