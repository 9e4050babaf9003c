#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace kit {

// How a form's table and cells look before the style provider's hooks run.
// Unset colours leave the table's and cells' own.
struct FormAppearance {
    std::optional<gfx::Color> tableBackgroundColor;
    // Instead of tableBackgroundColor for a grouped form, when set.
    std::optional<gfx::Color> tableGroupedBackgroundColor;
    std::optional<gfx::Color> separatorColor;

    gfx::Font labelFont = gfx::Font::boldSystemFont(15);
    gfx::Color labelColorEnabled = gfx::Color::blackColor();
    gfx::Color labelColorDisabled = gfx::Color::grayColor();

    // The values: a label's value, a choice's selected item, entry text.
    gfx::Font valueFont = gfx::Font::systemFont(15);
    gfx::Color valueColorEnabled = gfx::Color::withRGB255(56, 84, 135);
    gfx::Color valueColorDisabled = gfx::Color::grayColor();

    std::optional<gfx::Color> cellBackgroundColorEnabled;
    std::optional<gfx::Color> cellBackgroundColorDisabled;
};

} // namespace kit
