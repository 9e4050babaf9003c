#include "platform/web/LoadWindow.h"

#include <cmath>

namespace web {

void LoadWindow::add(std::uint64_t bytes, double now) {
    const double second = std::floor(now);
    if (!amounts_.empty() && amounts_.back().second == second) {
        amounts_.back().bytes += bytes;
    } else {
        amounts_.push_back({second, bytes});
    }
    total_ += bytes;
}

std::uint64_t LoadWindow::total(double now, double seconds) {
    // An amount counts while any part of its second lies within the window.
    while (!amounts_.empty() && amounts_.front().second + 1 <= now - seconds) {
        total_ -= amounts_.front().bytes;
        amounts_.pop_front();
    }
    return total_;
}

} // namespace web
