#pragma once

#include "SXLibrary/TableViewController/SXBaseTableCell.h"

// A button-like row with room for a longer, centred message.
class SXMessageButtonTableCell : public SXBaseTableCell {
public:
    SXMessageButtonTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                             const gfx::Color& labelSelectedColor, std::string reuseIdentifier);

    static std::shared_ptr<SXMessageButtonTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                   const gfx::Color& labelColor,
                                                                   const gfx::Color& labelSelectedColor,
                                                                   std::string reuseIdentifier = {});

    std::string className() const override;
    // The message spans the row less its margins, however wide the row is
    // now (a phone either way up, a tablet).
    void layoutSubviews() override;

    static constexpr double kRightMargin = 50;
};
