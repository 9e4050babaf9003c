/*
 * Gives the screen rectangle for the current orientation, swapping width and height itself on
 * systems older than 8.
 */
#include "Classes/server/Utils.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/Device.h"

namespace {
bool systemVersionIsBelow8() {
    // strtod() stops at the second dot, so "7.1.2" compares as 7.1, and "10.3" compares as a
    // number, above 8.
    return std::strtod(fnd::Device::systemVersion().c_str(), nullptr) < 8.0;
}
} // namespace

gfx::Rect Utils::getCurrentScreenBoundsDependOnOrientation() {
    if (!systemVersionIsBelow8()) {
        const fnd::ScreenSize oriented = fnd::Device::orientedScreenSize();
        return gfx::Rect(0, 0, oriented.width, oriented.height);
    }
    const fnd::ScreenSize portrait = fnd::Device::screenSize();
    const gfx::Rect bounds(0, 0, portrait.width, portrait.height);
    // In landscape, 320 by 480 becomes 480 by 320.
    switch (fnd::Device::statusBarOrientation()) {
    case fnd::InterfaceOrientation::LandscapeLeft:
    case fnd::InterfaceOrientation::LandscapeRight:
        return gfx::Rect{bounds.origin, {bounds.size.height, bounds.size.width}};
    default:
        return bounds;
    }
}
