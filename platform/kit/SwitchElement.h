#pragma once

#include <functional>
#include <string>

#include "platform/kit/LabelElement.h"

namespace kit {

// A title with an on/off switch.
class SwitchElement : public LabelElement {
public:
    explicit SwitchElement(fnd::Passkey key, std::string title = {}, bool on = false);

    std::string className() const override;

    bool boolValue() const { return on_; }
    // From code: no handler runs; a shown switch follows at the next reload.
    void setBoolValue(bool on) { on_ = on; }
    // After the user flipped the switch.
    void setOnValueChanged(std::function<void(SwitchElement&)> handler) {
        setValueChangedHandler(typed(std::move(handler)));
    }

    fnd::Value value() const override;
    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;

private:
    bool on_;
};

} // namespace kit
