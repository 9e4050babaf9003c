/*
 * Measures from the neighbour's laid-out letters, not its frame, so that label needs its text and
 * its final frame before the width is asked for.
 */
#include "Classes/lists/RowLineRoom.h"

#include <algorithm>

#include "platform/ui/Label.h"

double RowLineRoom::widthBefore(const ui::Label& neighbour, const ui::View& holder, double left, double width,
                                double gap) {
    const gfx::Rect text = neighbour.textRect();
    if (text.isNull()) {
        return std::max(0.0, width);
    }
    const double textLeft = neighbour.convertRectToView(text, &holder).minX();
    return std::max(0.0, std::min(width, textLeft - gap - left));
}
