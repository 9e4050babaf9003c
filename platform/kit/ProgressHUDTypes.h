#pragma once

#include <string>

namespace kit {

// What the progress overlay does with the rest of the window. The numbers
// are the ones screens pass: None (1) is what a plain show uses.
enum class ProgressHUDMaskType {
    // Touches reach the screens beneath; nothing is dimmed.
    None = 1,
    // Touches are swallowed; nothing is dimmed.
    Clear = 2,
    // Touches are swallowed and the window dimmed.
    Black = 3,
    // As Black, darker towards the edges.
    Gradient = 4,
};

// What the overlay shows.
enum class ProgressHUDDisplay { Hidden, Progress, Success, Error, Image };

// One state of the overlay, as tests read it back.
struct ProgressHUDRecord {
    ProgressHUDDisplay display = ProgressHUDDisplay::Hidden;
    std::string status;
    ProgressHUDMaskType maskType = ProgressHUDMaskType::None;
    // Clock::monotonic() when it began.
    double time = 0;
};

} // namespace kit
