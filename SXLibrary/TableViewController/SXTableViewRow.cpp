/*
 * Makes rows and their class name, and supplies the out-of-line report used by the action()
 * template when the screen or row has the wrong class.
 */
#include "SXLibrary/TableViewController/SXTableViewRow.h"

#include "platform/foundation/FaultReporter.h"

SXTableViewRow::SXTableViewRow(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {}

SXTableViewRow::~SXTableViewRow() = default;

std::shared_ptr<SXTableViewRow> SXTableViewRow::initWithStyle(ui::TableViewCellStyle style,
                                                              std::string reuseIdentifier) {
    return fnd::make<SXTableViewRow>(style, std::move(reuseIdentifier));
}

std::string SXTableViewRow::className() const {
    return "SXTableViewRow";
}

// Defined here so that the header's template needs no fault reporter include.
void SXTableViewRow::reportMismatchedAction() {
    FND_REPORT_ASSERT("");
}
