/*
 * Builds a settings row with its list of choices and later marks the stored one. make() comes
 * first, since markStored() works on the list that make() filled.
 */
#include "Classes/settings/ChoiceRow.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "Classes/controls/KRLabelTableCell.h"
#include "Classes/controls/KRLabelValueTableCell.h"
#include "Classes/server/KRAPI.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Label.h"

std::shared_ptr<KRLabelValueTableCell> ChoiceRow::make(const std::string& label,
                                                       const std::vector<std::string>& choices,
                                                       std::string reuseIdentifier) {
    auto row = KRLabelValueTableCell::initWithDisclosureIndicator(true, true, true, std::move(reuseIdentifier));
    row->label()->setText(label);
    row->setWillSelectRow(&SXTableViewController::selectCellInRow);
    row->subCellListViewController()->addStrings<KRLabelTableCell>(choices);
    return row;
}

void ChoiceRow::markStored(KRLabelValueTableCell& row, std::string_view key) {
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    const std::int64_t index = stored ? fnd::integerValue(*stored) : 0;
    const auto& list = row.subCellListViewController();
    // The old mark goes first, so that an index that marks nothing does not leave the previous
    // choice showing.
    list->clearSubCellMarker();
    // A negative index must not reach the cast: -1 would become a huge unsigned number.
    if (index >= 0) {
        list->markSubCellExclusivelyWithID(static_cast<std::size_t>(index));
    }
    // The row's value is taken from the marked choice, so this has to follow the marking.
    row.retrieveValueFromSelectedSubCells();
}
