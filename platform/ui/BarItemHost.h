#pragma once

namespace ui {

// A bar that shows items (navigation items, bar button items) and rebuilds
// its views when one of them changes.
class BarItemHost {
public:
    virtual ~BarItemHost() = default;
    virtual void barItemsDidChange() = 0;
};

} // namespace ui
