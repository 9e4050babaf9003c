#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kit/EntryElement.h"

namespace kit {

// A title and the chosen one of a list of items: a tap on the row pushes the
// list of choices (ChoiceListViewController) onto the form's navigation
// controller; choosing there selects the item, runs the handler and goes
// back. A kind of entry element, as the style hooks see it, though it shows
// no text field.
class RadioElement : public EntryElement {
public:
    explicit RadioElement(fnd::Passkey key, std::vector<std::string> items = {}, long selected = kNoSelection,
                          std::string title = {});

    std::string className() const override;

    const std::vector<std::string>& items() const { return items_; }
    // Keeps the selection when it is still an item, else selects none.
    void setItems(std::vector<std::string> items);
    // kNoSelection when none is selected.
    long selected() const { return selected_; }
    // From code: no handler runs. An index that is not an item selects none.
    void setSelected(long index);
    // Empty when none is selected.
    std::string selectedItem() const;
    void setOnValueChanged(std::function<void(RadioElement&)> handler) {
        setValueChangedHandler(typed(std::move(handler)));
    }

    // What the user's choice does: select, then the handler and action.
    void selectByUser(long index);

    fnd::Value value() const override;
    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;
    void rowTapped(FormViewController& controller, FormCell* cell, const ui::IndexPath& indexPath) override;

    static constexpr long kNoSelection = -1;

private:
    std::vector<std::string> items_;
    long selected_ = kNoSelection;
};

} // namespace kit
