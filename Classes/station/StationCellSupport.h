#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KRSpot;
namespace gfx {
struct Rect;
}
namespace ui {
class Label;
class TableViewCell;
class View;
} // namespace ui

// What the station page's cells share: emptying a content view for a new
// fill, the look of the information rows, the unit settings they read and
// the time line of a spot's latest reading. Main thread only.
class StationCellSupport {
public:
    // Removes every subview of `contentView` except spinners, which a fill
    // keeps turning while its images load.
    static void purgeContentView(ui::View& contentView);

    // The information rows (the station's and the model's): a dark grey row
    // and content view.
    static void paintInfoRow(ui::TableViewCell& cell);
    // Their labels: clear, white and left-aligned, in `fontName` at `size`.
    static std::shared_ptr<ui::Label> infoLabel(const gfx::Rect& frame, const char* fontName, double size);

    // A unit or display setting as an index; absent or not a number reads as 0.
    static std::int64_t settingIndex(std::string_view key);

    // The single-precision value the unit conversions take.
    static std::optional<float> asFloat(std::optional<double> value);

    // The nearest whole number, halves upward; none for what no 32-bit
    // integer holds, which the cells show as missing.
    static std::optional<std::int32_t> roundHalfUp(double value);

    // The time line of a reading: its time text when "time_display" is not
    // 0, otherwise its age ("5 min ago"); empty without a reading or time.
    static std::string timeLine(const KRSpot& spot);
};
