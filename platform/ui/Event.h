#pragma once

namespace ui {

enum class EventType { Touches, Motion, RemoteControl };
// Only motion events have a subtype; this platform delivers none of them
// (it has no sensors to shake).
enum class EventSubtype { None, MotionShake };

// An event as views are told of it, beside the touches themselves.
struct Event {
    EventType type = EventType::Touches;
    EventSubtype subtype = EventSubtype::None;
};

} // namespace ui
