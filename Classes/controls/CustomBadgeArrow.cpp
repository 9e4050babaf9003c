/*
 * Turns the base badge into an arrow by reserving room at the right and replacing the outline,
 * which the inherited fill, clip and shadow then follow. The reserved room comes from the inner
 * padding, so each resize widens the frame beyond the label, and the label is centred again
 * afterwards.
 */
#include "Classes/controls/CustomBadgeArrow.h"

#include <numbers>

#include "platform/ui/Label.h"

CustomBadgeArrow::CustomBadgeArrow(fnd::Passkey key, const gfx::Rect& frame) : CustomBadge(key, frame) {
    initializeArrow();
}

std::shared_ptr<CustomBadgeArrow> CustomBadgeArrow::init() {
    return fnd::make<CustomBadgeArrow>();
}

std::shared_ptr<CustomBadgeArrow> CustomBadgeArrow::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<CustomBadgeArrow>(frame);
}

std::string CustomBadgeArrow::className() const {
    return "CustomBadgeArrow";
}

void CustomBadgeArrow::initialize() {
    CustomBadge::initialize();
    initializeArrow();
}

void CustomBadgeArrow::initializeArrow() {
    setBadgeInnerPadding({kPointLength, 0});
}

std::optional<gfx::Path> CustomBadgeArrow::accessoryPathInRect(const gfx::Rect& rect) const {
    const double radius = cornerRadius();
    gfx::Path path;
    // For a 47 by 22 rectangle and radius 4, the path runs from (4, 0) to (37, 0), the tip (47,
    // 11) and (37, 22). The arcs round the two left corners and end at the start.
    path.moveTo({rect.minX() + radius, rect.minY()});
    path.lineTo({rect.maxX() - kPointLength, rect.minY()});
    path.lineTo({rect.maxX(), rect.midY()});
    path.lineTo({rect.maxX() - kPointLength, rect.maxY()});
    path.addArc({rect.minX() + radius, rect.maxY() - radius}, radius, std::numbers::pi / 2, std::numbers::pi,
                true);
    path.addArc({rect.minX() + radius, rect.minY() + radius}, radius, std::numbers::pi,
                3 * std::numbers::pi / 2, true);
    path.closePath();
    return path;
}

void CustomBadgeArrow::resizeFrame() {
    CustomBadge::resizeFrame();
    if (const auto label = textLabel()) {
        // The base has put the label at the left, so this must come after it. In a frame 47 wide
        // the centre moves from 23.5 to 21.
        const gfx::Point middle = bounds().center();
        label->setCenter({middle.x - kTextShift, middle.y});
    }
    setShadow();
}
