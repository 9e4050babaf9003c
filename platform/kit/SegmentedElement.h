#pragma once

#include <string>
#include <vector>

#include "platform/kit/RadioElement.h"

namespace kit {

// The items of a radio element as a segmented control across the row: a tap
// on a segment chooses it at once. A kind of radio element, as the style
// hooks see it.
class SegmentedElement : public RadioElement {
public:
    explicit SegmentedElement(fnd::Passkey key, std::vector<std::string> items = {},
                              long selected = kNoSelection, std::string title = {});

    std::string className() const override;

    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;
    void rowTapped(FormViewController& controller, FormCell* cell, const ui::IndexPath& indexPath) override;
    bool isSelectable() const override;
};

} // namespace kit
