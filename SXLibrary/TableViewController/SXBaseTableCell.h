#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXTableViewRow.h"
#include "platform/graphics/Color.h"

namespace ui {
class Label;
}

// A row with a main label in a normal and a selected colour, a mark for
// option lists and a numeric identity (an option's index).
class SXBaseTableCell : public SXTableViewRow {
public:
    SXBaseTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                    const gfx::Color& labelSelectedColor, std::string reuseIdentifier);
    ~SXBaseTableCell() override;

    static std::shared_ptr<SXBaseTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                          const gfx::Color& labelColor,
                                                          const gfx::Color& labelSelectedColor,
                                                          std::string reuseIdentifier = {});

    std::string className() const override;

    // The label takes the selected colour only where selection shows.
    void setSelected(bool selected, bool animated) override;
    // The base row only remembers the mark; subclasses show it.
    virtual void setMarked(bool marked, bool animated);
    bool isMarked() const { return marked_; }

    std::int64_t cellID() const { return cellID_; }
    void setCellID(std::int64_t cellID) { cellID_ = cellID; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    void setLabel(std::shared_ptr<ui::Label> label) { label_ = std::move(label); }
    const gfx::Color& labelColor() const { return labelColor_; }
    void setLabelColor(const gfx::Color& color) { labelColor_ = color; }
    const gfx::Color& labelSelectedColor() const { return labelSelectedColor_; }
    void setLabelSelectedColor(const gfx::Color& color) { labelSelectedColor_ = color; }

protected:
    static constexpr ui::AutoresizingMask kCentredMask =
        ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin;

    // The small bold title at the left that rows with a control or value
    // on the right share.
    void styleLabelAsLeftTitle();
    // A row that reads as a button: no highlight, no accessory, and the label
    // a larger bold title centred in `labelFrame`.
    void styleAsButton(const gfx::Rect& labelFrame);
    // Whether a row in this selection state shows its selected colours.
    bool showsSelectedColours(bool selected) const;
    const gfx::Color& labelColorFor(bool selected) const {
        return showsSelectedColours(selected) ? labelSelectedColor_ : labelColor_;
    }
    // Row geometry is laid out against the content view's width at the
    // time the row is made, before any table resizes it.
    double contentWidth() const;

private:
    std::shared_ptr<ui::Label> label_;
    gfx::Color labelColor_;
    gfx::Color labelSelectedColor_;
    bool marked_ = false;
    std::int64_t cellID_ = 0;
};
