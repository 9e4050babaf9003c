#pragma once

#include <string>

namespace ui {
class ViewController;
}

// What the alert's picker screens share: their dark navigation bar with a
// title view, and the warning that refuses a value when a picker is left.
class KRPickerScreenStyle {
public:
    // White bar items (black before system 7) on a black bar, and the title
    // in a KRNavigationItemBackground of `titleWidth` by 44 points.
    static void styleNavigationBar(ui::ViewController& screen, double titleWidth, const std::string& title,
                                   bool hugeFont);
    // The alert titled "Warning" with `message` and the button "OK".
    static void showWarning(const std::string& message);

    static constexpr const char* kWarningTitle = "Warning";
    static constexpr const char* kWarningButton = "OK";
};
