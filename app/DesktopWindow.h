#pragma once

#include <functional>
#include <memory>
#include <string>

namespace host {

// The application on a desktop: an SDL window showing the key window, drawn
// with ui::Renderer whenever something may have changed. The pointer is a
// finger (with Ctrl held, a second finger mirrored about the middle of the
// screen joins it, for pinches), typed text goes to the first responder,
// and a window resized to the other orientation turns the device.
//
// Main thread only.
class DesktopWindow {
public:
    // Whether a display exists to open a window on.
    static bool displayPresent();

    // A window the size of the device's screen (fnd::Device) at its scale,
    // made smaller to fit the display; null, with the reason in `problem`,
    // when none can be opened.
    static std::unique_ptr<DesktopWindow> open(std::string* problem);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Runs the main loop with the window on screen until the window is
    // closed or `stop` answers true.
    void run(const std::function<bool()>& stop);

private:
    struct State;
    explicit DesktopWindow(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace host
