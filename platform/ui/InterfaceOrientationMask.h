/*
 * Represents sets of interface orientations as bits, so that a screen's supported set can be
 * tested against one orientation. supportsOrientation turns the orientation into its single bit
 * with maskForOrientation and checks whether the mask contains it.
 */
#pragma once

#include "platform/foundation/Device.h"

namespace ui {

// Sets of interface orientations, as screens report what they support.
enum class InterfaceOrientationMask : unsigned {
    None = 0,
    Portrait = 1u << 1,
    PortraitUpsideDown = 1u << 2,
    LandscapeRight = 1u << 3,
    LandscapeLeft = 1u << 4,
    // The combined values must repeat the shifts of the single ones: Landscape is 8 | 16 = 24.
    Landscape = (1u << 3) | (1u << 4),
    AllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
    All = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

constexpr InterfaceOrientationMask operator|(InterfaceOrientationMask a, InterfaceOrientationMask b) {
    return static_cast<InterfaceOrientationMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr InterfaceOrientationMask maskForOrientation(fnd::InterfaceOrientation orientation) {
    switch (orientation) {
    case fnd::InterfaceOrientation::Portrait:
        return InterfaceOrientationMask::Portrait;
    case fnd::InterfaceOrientation::PortraitUpsideDown:
        return InterfaceOrientationMask::PortraitUpsideDown;
    case fnd::InterfaceOrientation::LandscapeLeft:
        return InterfaceOrientationMask::LandscapeLeft;
    case fnd::InterfaceOrientation::LandscapeRight:
        return InterfaceOrientationMask::LandscapeRight;
    case fnd::InterfaceOrientation::Unknown:
        break;
    }
    // Unknown maps to no bit, so supportsOrientation is false for it whatever the mask, even All.
    return InterfaceOrientationMask::None;
}

constexpr bool supportsOrientation(InterfaceOrientationMask mask, fnd::InterfaceOrientation orientation) {
    // AllButUpsideDown is 2 + 8 + 16 = 26; PortraitUpsideDown is 4, and 26 & 4 is 0, so it is not
    // supported.
    return (static_cast<unsigned>(mask) & static_cast<unsigned>(maskForOrientation(orientation))) != 0;
}

} // namespace ui
