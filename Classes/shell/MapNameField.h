#pragma once

#include <string>

namespace ui {
class TextField;
}

// The name field of the prompts that save a map. The next free map name
// stands in it as a suggestion only (its placeholder): what the user types
// is the whole name, never an addition to the suggestion. Main thread only.
class MapNameField {
public:
    // Empties `field` and shows `suggestion` in it.
    static void offer(ui::TextField& field, const std::string& suggestion);
    // The typed name without the blanks at its ends; the suggestion when
    // nothing else was typed.
    static std::string chosenName(const ui::TextField& field);
};
