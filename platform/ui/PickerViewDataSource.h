#pragma once

namespace ui {

class PickerView;

// Where a picker wheel gets its components and their rows. Both answers
// are required; they are asked again whenever the picker draws or moves.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;

    virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual long pickerViewNumberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

} // namespace ui
