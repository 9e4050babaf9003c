#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"

namespace ui {

class PickerView;

// What a picker wheel shows on its rows and whom it tells about a user's
// choice. Every callback is optional: a row without a title stays blank.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;

    // Asked first; a row with an attributed title takes no plain one.
    virtual std::optional<gfx::AttributedString>
    pickerViewAttributedTitleForRowForComponent([[maybe_unused]] PickerView& pickerView,
                                                [[maybe_unused]] long row, [[maybe_unused]] long component) {
        return std::nullopt;
    }
    virtual std::optional<std::string>
    pickerViewTitleForRowForComponent([[maybe_unused]] PickerView& pickerView, [[maybe_unused]] long row,
                                      [[maybe_unused]] long component) {
        return std::nullopt;
    }
    // Non-positive: the components share the picker's width equally.
    virtual double pickerViewWidthForComponent([[maybe_unused]] PickerView& pickerView,
                                               [[maybe_unused]] long component) {
        return 0;
    }
    // Non-positive: the picker's standard row height.
    virtual double pickerViewRowHeightForComponent([[maybe_unused]] PickerView& pickerView,
                                                   [[maybe_unused]] long component) {
        return 0;
    }
    // A user's spin came to rest on `row`.
    virtual void pickerViewDidSelectRowInComponent([[maybe_unused]] PickerView& pickerView,
                                                   [[maybe_unused]] long row,
                                                   [[maybe_unused]] long component) {}
};

} // namespace ui
