/*
 * Declares a table row that puts a third label and value under the two pairs it inherits. It holds
 * shared pointers to that third pair alone. The overridden setSelected lets a table that knows the
 * row by a base type still reach this version.
 */
#pragma once

#include "SXLibrary/TableViewController/SXTwoLabelValueTableCell.h"

// A label/value row with two further lines of label and value.
class SXThreeLabelValueTableCell : public SXTwoLabelValueTableCell {
public:
    SXThreeLabelValueTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                               const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                               const gfx::Color& valueSelectedColor, std::string reuseIdentifier);
    ~SXThreeLabelValueTableCell() override;

    static std::shared_ptr<SXThreeLabelValueTableCell>
    initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                  const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                  const gfx::Color& valueSelectedColor, std::string reuseIdentifier = {});

    std::string className() const override;

    void setSelected(bool selected, bool animated) override;

    const std::shared_ptr<ui::Label>& thirdLabel() const { return thirdLabel_; }
    // Replaces the pointer kept here and nothing else: neither the former label nor the new one is
    // moved in or out of the cell.
    void setThirdLabel(std::shared_ptr<ui::Label> label) { thirdLabel_ = std::move(label); }
    const std::shared_ptr<ui::Label>& thirdValue() const { return thirdValue_; }
    void setThirdValue(std::shared_ptr<ui::Label> value) { thirdValue_ = std::move(value); }

    // Hides the two-line cell's constant of 58, leaving 19 more for the third line. Constants are
    // not virtual, so naming the base class still gives 58.
    static constexpr double kRowHeight = 77;

private:
    std::shared_ptr<ui::Label> thirdLabel_;
    std::shared_ptr<ui::Label> thirdValue_;
};
