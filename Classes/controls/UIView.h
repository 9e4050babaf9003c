#pragma once

namespace ui {
class View;
struct Event;
enum class EventSubtype;
} // namespace ui

// What the application adds to every view.
class UIView {
public:
    // The end of a device motion (a shake) on `view`; nothing happens.
    static void motionEnded(ui::View& view, ui::EventSubtype motion, const ui::Event& event);
};
