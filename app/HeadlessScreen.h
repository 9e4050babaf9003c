#pragma once

namespace host {

// The screen when there is no window: it draws nothing anyone sees, but
// it draws the key window whenever a view marked for display waits on
// being drawn to go on (a web page's engine renders its next frame only
// after the last one was shown). Other changes need no drawing until a
// screenshot, which draws the window afresh anyway.
//
// Main thread only. One at a time: it installs itself as the windows'
// display handler while it lives.
class HeadlessScreen {
public:
    HeadlessScreen();
    ~HeadlessScreen();
    HeadlessScreen(const HeadlessScreen&) = delete;
    HeadlessScreen& operator=(const HeadlessScreen&) = delete;

    // Draws the key window now if a view waits for it; what the posted
    // display does.
    static void displayIfNeeded();
};

} // namespace host
