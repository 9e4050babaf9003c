#pragma once

#include <utility>

#include "SXLibrary/TableViewController/SXContainerTableCell.h"

// A label on the left and a value on the right, usually the choice made in
// the row's option list.
class SXLabelValueTableCell : public SXContainerTableCell {
public:
    SXLabelValueTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                          const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                          const gfx::Color& valueSelectedColor, std::string reuseIdentifier);
    ~SXLabelValueTableCell() override;

    static std::shared_ptr<SXLabelValueTableCell>
    initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                  const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                  const gfx::Color& valueSelectedColor, std::string reuseIdentifier = {});

    std::string className() const override;

    void setSelected(bool selected, bool animated) override;
    // The labels of the marked options, joined by ", "; empty without a list.
    void retrieveValueFromSelectedSubCells() override;

    const std::shared_ptr<ui::Label>& value() const { return value_; }
    void setValue(std::shared_ptr<ui::Label> value) { value_ = std::move(value); }
    const gfx::Color& valueColor() const { return valueColor_; }
    void setValueColor(const gfx::Color& color) { valueColor_ = color; }
    const gfx::Color& valueSelectedColor() const { return valueSelectedColor_; }
    void setValueSelectedColor(const gfx::Color& color) { valueSelectedColor_ = color; }

    static constexpr int kValueTag = 2;

protected:
    // A further label and value at `y`, styled like the first line, which
    // moves up to make room; returns the label and the value.
    std::pair<std::shared_ptr<ui::Label>, std::shared_ptr<ui::Label>> addLine(double y);
    // Either view may be missing: a screen can replace or drop them.
    void colourLine(const std::shared_ptr<ui::Label>& label, const std::shared_ptr<ui::Label>& value,
                    bool selected) const;

private:
    static constexpr double kFirstLineTopWithFurtherLines = 5;

    static std::shared_ptr<ui::Label> labelStyledLike(const ui::Label& model, const gfx::Rect& frame);
    void colourValue(const std::shared_ptr<ui::Label>& value, bool selected) const;

    std::shared_ptr<ui::Label> value_;
    gfx::Color valueColor_;
    gfx::Color valueSelectedColor_;
};
