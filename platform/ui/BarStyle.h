#pragma once

namespace ui {

// The look of a navigation bar or toolbar when no drawing hook replaces it.
enum class BarStyle { Default, Black, BlackTranslucent };

} // namespace ui
