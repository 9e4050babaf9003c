/*
 * Shows one wrapped text with a disclosure indicator, both rebuilt on each fill. The text is
 * measured beforehand with calculateHeightOfTextFromWidth and the result handed to setTableCell,
 * which does no measuring itself. The background is set once in the constructor and stays across
 * fills, since setTableCell empties only the content view.
 */
#include "Classes/station/StationGenericTextTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/station/StationCellSupport.h"
#include "Classes/station/StationGeneralInfoTableCell.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

StationGenericTextTableCell::StationGenericTextTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    contentView()->setBackgroundColor(gfx::Color::clearColor());
    setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame({}));
}

std::shared_ptr<StationGenericTextTableCell>
StationGenericTextTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return fnd::make<StationGenericTextTableCell>(style, std::move(reuseIdentifier));
}

std::string StationGenericTextTableCell::className() const {
    return "StationGenericTextTableCell";
}

double StationGenericTextTableCell::calculateHeightOfTextFromWidth(const std::string& text,
                                                                   const gfx::Font& font, float width,
                                                                   gfx::LineBreakMode lineBreakMode) {
    // To match what setTableCell draws, measure with the bold system font of size 13, word
    // wrapping and the frame's width less 10. For a row 320 wide that is 310.
    return StationGeneralInfoTableCell::calculateHeightOfTextFromWidth(text, font, width, lineBreakMode);
}

void StationGenericTextTableCell::setTableCell(const std::string& text, const gfx::Rect& frame,
                                               double height) {
    StationCellSupport::purgeContentView(*contentView());
    label1_ = fnd::make<ui::Label>(gfx::Rect(10, 10, frame.size.width - 10, height));
    label1_->setNumberOfLines(0);
    label1_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label1_->setTextAlignment(gfx::TextAlignment::Left);
    label1_->setTextColor(gfx::Color::whiteColor());
    label1_->setFont(gfx::Font::boldSystemFont(13));
    label1_->setBackgroundColor(gfx::Color::clearColor());
    label1_->setText(text);
    contentView()->addSubview(label1_);
    // The indicator is placed from the frame's right edge and the text height: a right edge of 320
    // and a height of 40 give x 305 and y 12.5.
    contentView()->addSubview(KRRowStyle::makeTableIndicator(frame.maxX() - 15, height * 0.5 - 7.5));
}
