#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace ui {

// The switch for lists kept only so that tests and the host's scripts can
// read back what happened: a table's updates, the animation records, the
// URLs opened elsewhere. Off by default, so a running application keeps none
// of them; the UI test fixture turns it on, and a scripted run that reads
// them back does too. While on, each list keeps its newest kLimit entries,
// so a long scripted run stays bounded as well.
//
// Main thread only.
class Recording {
public:
    static bool isOn();
    static void setOn(bool on);

    static constexpr std::size_t kLimit = 1000;

    // Appends `entry` while recording is on, dropping the oldest entry once
    // the list is full.
    template <class T> static void append(std::vector<T>& list, T entry) {
        if (!isOn()) {
            return;
        }
        if (list.size() >= kLimit) {
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kLimit + 1));
        }
        list.push_back(std::move(entry));
    }
};

} // namespace ui
