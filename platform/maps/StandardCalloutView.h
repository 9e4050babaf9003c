#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Label;
}

namespace maps {

class AnnotationView;

// The map's own callout: a white bubble above a selected annotation view
// with the annotation's title and subtitle between the view's left and right
// callout accessory views. The map places it and wires the accessories.
class StandardCalloutView : public ui::View {
public:
    explicit StandardCalloutView(fnd::Passkey);

    std::string className() const override;

    // Fills the bubble from the annotation view and sizes it, at most
    // `maximumWidth` points wide.
    void showFor(const AnnotationView& view, double maximumWidth);
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitle_; }
    const std::shared_ptr<ui::View>& leftAccessory() const { return left_; }
    const std::shared_ptr<ui::View>& rightAccessory() const { return right_; }

    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    // The pointer below the bubble, whose tip the map puts on the anchor.
    static constexpr double kPointerHeight = 10;

private:
    void replaceAccessory(std::shared_ptr<ui::View>& slot, const std::shared_ptr<ui::View>& view);

    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Label> subtitle_;
    std::shared_ptr<ui::View> left_;
    std::shared_ptr<ui::View> right_;
};

} // namespace maps
