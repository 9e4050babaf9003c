/*
 * Gives a row a place to keep the controller of its selection list and a way to tell a delegate
 * that the choice among its sub-cells has changed. The operation to call is stored as a callable
 * and run against the delegate, with exceptions reported here instead of reaching the caller.
 */
#include "SXLibrary/TableViewController/SXContainerTableCell.h"

#include <exception>

#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/foundation/ExceptionName.h"
#include "platform/foundation/FaultReporter.h"

SXContainerTableCell::SXContainerTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                           const gfx::Color& labelColor, const gfx::Color& labelSelectedColor,
                                           std::string reuseIdentifier)
    : SXBaseTableCell(key, style, labelColor, labelSelectedColor, std::move(reuseIdentifier)) {}

SXContainerTableCell::~SXContainerTableCell() = default;

std::shared_ptr<SXContainerTableCell>
SXContainerTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                    const gfx::Color& labelSelectedColor, std::string reuseIdentifier) {
    return fnd::make<SXContainerTableCell>(style, labelColor, labelSelectedColor, std::move(reuseIdentifier));
}

std::string SXContainerTableCell::className() const {
    return "SXContainerTableCell";
}

void SXContainerTableCell::retrieveValueFromSelectedSubCells() {}

void SXContainerTableCell::setSubCellListViewController(
    std::shared_ptr<SXMultiSelectionListViewController> list) {
    subCellListViewController_ = std::move(list);
}

void SXContainerTableCell::performSubCellSelectionChanged() {
    const auto delegate = subCellSelectionChangedDelegate();
    // Does nothing unless both the delegate and the operation are set; calling an empty
    // std::function would throw.
    if (!delegate || !subCellSelectionChanged_) {
        return;
    }
    // A copy: the delegate may well replace the selector while it runs.
    const auto selector = subCellSelectionChanged_;
    // What the delegate throws stops here, so the code that changed the selection carries on. A
    // standard exception is reported with its name and text, while any other type has neither to
    // offer and gets the bare message.
    try {
        selector(delegate, *this);
    } catch (const std::exception& exception) {
        FND_REPORT_ERROR("Exception in a selection-changed operation. Caught %@: %@",
                         fnd::ExceptionName::of(exception), exception.what());
    } catch (...) {
        FND_REPORT_ERROR("Exception in a selection-changed operation.");
    }
}

void SXContainerTableCell::reportMismatchedSelector() {
    FND_REPORT_ASSERT("");
}
