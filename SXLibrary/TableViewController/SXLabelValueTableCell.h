#pragma once

#include <utility>
#include <vector>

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
    // A long value gives way to its label: it starts after the label's text
    // and ends in an ellipsis, rather than running over the label.
    void layoutSubviews() override;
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

    // The further lines' labels and values, as addLine made them.
    struct Line {
        std::weak_ptr<ui::Label> label;
        std::weak_ptr<ui::Label> value;
    };
    static void keepValueClearOfLabel(const ui::Label& label, ui::Label& value);

    std::shared_ptr<ui::Label> value_;
    std::vector<Line> lines_;
    gfx::Color valueColor_;
    gfx::Color valueSelectedColor_;
};
