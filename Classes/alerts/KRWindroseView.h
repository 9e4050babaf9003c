#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace gfx {
class DrawingContext;
}

// The sixteen compass sectors an alert listens to, drawn as a circle of
// wedges: sector 0 is north (straight up), then clockwise in steps of 22.5
// degrees. In picker mode the rose fills a screen, lets the map below show
// through the switched-on sectors and switches a sector over when a finger
// enters it; otherwise it is a small read-only badge of the sectors that
// are on.
class KRWindroseView : public ui::View {
public:
    static constexpr std::size_t kSectorCount = 16;
    static constexpr float kSectorDegrees = 22.5f;
    static constexpr const char* kNoDirectionImageName = "nodirection.png";

    KRWindroseView(fnd::Passkey, const gfx::Rect& frame, bool pickerMode);
    ~KRWindroseView() override;

    static std::shared_ptr<KRWindroseView> initWithFrame(const gfx::Rect& frame, bool pickerMode);

    std::string className() const override;

    // An index above 15 is reported and changes nothing (reads as off). The
    // caller redraws after a batch of changes.
    void setDirection(std::size_t index, bool enabled);
    bool direction(std::size_t index) const;

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    // Fills, together, every sector whose flag equals `value`.
    void drawEnabledSlices(bool value, gfx::DrawingContext& context) const;
    // The "no direction" mark on each switched-off sector.
    void drawDisabledSliceIcons(gfx::DrawingContext& context) const;

    void touchesBegan(const ui::Touch& touch) override;
    void touchesMoved(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;

    bool pickerMode() const { return pickerMode_; }
    const gfx::Rect& circleRect() const { return circleRect_; }
    gfx::Point circleCenter() const { return circleCenter_; }
    float circleRadius() const { return circleRadius_; }
    std::int32_t lastChangedSector() const { return lastChangedSector_; }

    // The screen angle of a sector's start and end, in degrees clockwise
    // from the view's +x axis.
    static float sectorStartAngle(std::size_t index);
    static float sectorEndAngle(std::size_t index);

protected:
    // A rose that changes size (a picker's screen turned) lays its circle
    // out again.
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    // The circle for the present size: square in the shorter side less the
    // margin, at the top of a tall view, centred across a wide one.
    void layOutCircle();
    // Switches over the sector under the point's angle, unless it is the one
    // this touch switched last.
    void toggleSectorAt(gfx::Point point);
    void drawCompassLetters(gfx::DrawingContext& context) const;

    std::array<bool, kSectorCount> directions_{};
    bool pickerMode_ = false;
    gfx::Rect circleRect_;
    gfx::Point circleCenter_;
    float circleRadius_ = 0;
    std::int32_t lastChangedSector_ = -1;
};
