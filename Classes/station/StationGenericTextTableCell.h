#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextStyle.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// A row of wrapped white text with a disclosure arrow.
class StationGenericTextTableCell : public ui::TableViewCell {
public:
    StationGenericTextTableCell(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<StationGenericTextTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                      std::string reuseIdentifier);
    std::string className() const override;

    // `height` is the text's height; the arrow sits at its middle.
    void setTableCell(const std::string& text, const gfx::Rect& frame, double height);

    static double calculateHeightOfTextFromWidth(const std::string& text, const gfx::Font& font, float width,
                                                 gfx::LineBreakMode lineBreakMode);

    const std::shared_ptr<ui::Label>& label1() const { return label1_; }

private:
    std::shared_ptr<ui::Label> label1_;
};
