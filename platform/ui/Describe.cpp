/*
 * Formats numbers, rectangles and texts for dumps, so that equal screens give equal lines.
 */
#include "platform/ui/Describe.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string describeNumber(double number) {
    // Turns rounding noise and negative zero into plain 0, which would otherwise print as "-0" or
    // "3e-17".
    if (std::abs(number) < 5e-7) {
        number = 0;
    }
    char buffer[32];
    // Six significant digits: 0.5 stays "0.5", 1234567 becomes "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%.6g", number);
    return buffer;
}

std::string describeRect(const gfx::Rect& rect) {
    return "(" + describeNumber(rect.origin.x) + "," + describeNumber(rect.origin.y) + "," +
           describeNumber(rect.size.width) + "," + describeNumber(rect.size.height) + ")";
}

std::string describeText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace ui
