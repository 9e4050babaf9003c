/*
 * Offers a suggested map name as the field's placeholder and reads the choice back; blanks alone
 * count as nothing typed.
 */
#include "Classes/shell/MapNameField.h"

#include "platform/foundation/TextTrim.h"
#include "platform/ui/TextField.h"

void MapNameField::offer(ui::TextField& field, const std::string& suggestion) {
    field.setText("");
    field.setPlaceholder(suggestion);
}

std::string MapNameField::chosenName(const ui::TextField& field) {
    std::string typed = fnd::TextTrim::trimmed(field.text());
    return typed.empty() ? field.placeholder() : typed;
}
