/*
 * Declares a table row with a second label and value below the inherited line, and serves in turn
 * as the base of a three-line row. The second pair is private, so a subclass reaches it through
 * the public accessors.
 */
#pragma once

#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"

// A label/value row with a second line of label and value.
class SXTwoLabelValueTableCell : public SXLabelValueTableCell {
public:
    SXTwoLabelValueTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                             const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                             const gfx::Color& valueSelectedColor, std::string reuseIdentifier);
    ~SXTwoLabelValueTableCell() override;

    static std::shared_ptr<SXTwoLabelValueTableCell>
    initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                  const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                  const gfx::Color& valueSelectedColor, std::string reuseIdentifier = {});

    std::string className() const override;

    void setSelected(bool selected, bool animated) override;

    const std::shared_ptr<ui::Label>& secondLabel() const { return secondLabel_; }
    // Changes which label setSelected will recolour from now on; it does not itself colour the new
    // label or put it into the cell.
    void setSecondLabel(std::shared_ptr<ui::Label> label) { secondLabel_ = std::move(label); }
    const std::shared_ptr<ui::Label>& secondValue() const { return secondValue_; }
    void setSecondValue(std::shared_ptr<ui::Label> value) { secondValue_ = std::move(value); }

    // The constructor applies this height; a subclass that needs more room has to set its own
    // height afterwards.
    static constexpr double kRowHeight = 58;

private:
    std::shared_ptr<ui::Label> secondLabel_;
    std::shared_ptr<ui::Label> secondValue_;
};
