#pragma once

#include <functional>
#include <string>

#include "platform/kit/LabelElement.h"

namespace kit {

// A row that acts when tapped: its title centred, its selected handler and
// controller action run on a tap.
class ButtonElement : public LabelElement {
public:
    explicit ButtonElement(fnd::Passkey key, std::string title = {});

    std::string className() const override;

    void setOnSelected(std::function<void(ButtonElement&)> handler) {
        FormElement::setOnSelected(typed(std::move(handler)));
    }

    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;
    bool isSelectable() const override;
};

} // namespace kit
