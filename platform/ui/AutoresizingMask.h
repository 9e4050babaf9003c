#pragma once

namespace ui {

// Which parts of a view's frame follow its superview when the superview's
// size changes. The flags combine with | and are read with hasFlag().
enum class AutoresizingMask : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return static_cast<AutoresizingMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr AutoresizingMask operator&(AutoresizingMask a, AutoresizingMask b) {
    return static_cast<AutoresizingMask>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool hasFlag(AutoresizingMask mask, AutoresizingMask flag) {
    return (mask & flag) != AutoresizingMask::None;
}

} // namespace ui
