#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"

namespace ui {

// A row of segments with titles, at most one of them selected. A tap on a
// segment selects it and sends ValueChanged (a momentary control highlights
// the segment only while the finger is on it, selecting nothing); a tap on
// the selected segment changes nothing. Selecting from code sends nothing.
// Segments share the width equally.
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(fnd::Passkey key, std::vector<std::string> titles = {},
                              const gfx::Rect& frame = {});

    std::string className() const override;

    long numberOfSegments() const { return static_cast<long>(titles_.size()); }
    // Empty text for an index out of range.
    std::string titleForSegmentAtIndex(long index) const;
    void setTitleForSegmentAtIndex(std::string title, long index);
    // At `index` (clamped to the segments); the selection stays on its segment.
    void insertSegmentWithTitle(std::string title, long index);
    void removeSegmentAtIndex(long index);
    void removeAllSegments();

    // kNoSegment when none is selected.
    long selectedSegmentIndex() const { return selected_; }
    // An index out of range selects none.
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    // The selected segment's fill and the border; a blue while unset.
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);

    // The segment's area in the control's coordinates; null out of range.
    gfx::Rect rectForSegmentAtIndex(long index) const;
    // The segment under `point`, or kNoSegment.
    long segmentAtPoint(gfx::Point point) const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    bool beginTracking(gfx::Point point) override;
    bool continueTracking(gfx::Point point) override;
    void endTracking(gfx::Point point, bool inside) override;
    void cancelTracking() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;
    std::string displayedText() const override;

    static constexpr long kNoSegment = -1;
    static constexpr double kDefaultHeight = 29;

private:
    gfx::Color tint() const;

    std::vector<std::string> titles_;
    long selected_ = kNoSegment;
    long highlightedSegment_ = kNoSegment;
    bool momentary_ = false;
    std::optional<gfx::Color> tintColor_;
    gfx::Font font_ = gfx::Font::systemFont(13);
};

} // namespace ui
