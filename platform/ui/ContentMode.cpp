#include "platform/ui/ContentMode.h"

#include <algorithm>

namespace ui {

namespace {

gfx::Rect scaledAndCentred(gfx::Size content, const gfx::Rect& bounds, double scale) {
    const gfx::Size size = content.scaledBy(scale);
    return {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
}

} // namespace

gfx::Rect rectForContentMode(ContentMode mode, gfx::Size content, const gfx::Rect& bounds) {
    if (content.isEmpty()) {
        return bounds;
    }
    const double widthScale = bounds.width() / content.width;
    const double heightScale = bounds.height() / content.height;
    const double left = bounds.minX();
    const double top = bounds.minY();
    const double right = bounds.maxX() - content.width;
    const double bottom = bounds.maxY() - content.height;
    const double middleX = bounds.midX() - content.width / 2;
    const double middleY = bounds.midY() - content.height / 2;
    auto placed = [&](double x, double y) { return gfx::Rect(x, y, content.width, content.height); };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
        return scaledAndCentred(content, bounds, std::min(widthScale, heightScale));
    case ContentMode::ScaleAspectFill:
        return scaledAndCentred(content, bounds, std::max(widthScale, heightScale));
    case ContentMode::Center:
        return placed(middleX, middleY);
    case ContentMode::Top:
        return placed(middleX, top);
    case ContentMode::Bottom:
        return placed(middleX, bottom);
    case ContentMode::Left:
        return placed(left, middleY);
    case ContentMode::Right:
        return placed(right, middleY);
    case ContentMode::TopLeft:
        return placed(left, top);
    case ContentMode::TopRight:
        return placed(right, top);
    case ContentMode::BottomLeft:
        return placed(left, bottom);
    case ContentMode::BottomRight:
        return placed(right, bottom);
    }
    return bounds;
}

} // namespace ui
