/*
 * Declares a row whose look is settled while it is constructed, adding no state and no selection
 * handling to its base.
 */
#pragma once

#include "SXLibrary/TableViewController/SXBaseTableCell.h"

// A row that reads as a button: its label centred across the row.
class SXButtonTableCell : public SXBaseTableCell {
public:
    SXButtonTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                      const gfx::Color& labelSelectedColor, std::string reuseIdentifier);

    static std::shared_ptr<SXButtonTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                            const gfx::Color& labelColor,
                                                            const gfx::Color& labelSelectedColor,
                                                            std::string reuseIdentifier = {});

    std::string className() const override;

    // The constructor puts this tag on the label, so that it can be looked up among the row's
    // views.
    static constexpr int kLabelTag = 1;
};
