/*
 * Builds a row with a title on the left and an editable, right-aligned text field beside it. The
 * constructor makes the field and connects it to a small delegate object, which passes the Return
 * key back to the row's textFieldShouldReturn. Both initWithStyle overloads end in the same
 * constructor; the one with a label only adds the text afterwards.
 */
#include "SXLibrary/TableViewController/SXTextFieldTableCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

SXTextFieldTableCell::SXTextFieldTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                           const gfx::Color& labelColor, const gfx::Color& labelSelectedColor,
                                           const gfx::Color& valueColor, const gfx::Color& valueSelectedColor,
                                           std::string reuseIdentifier)
    : SXBaseTableCell(key, style, labelColor, labelSelectedColor, std::move(reuseIdentifier)),
      valueColor_(valueColor), valueSelectedColor_(valueSelectedColor),
      fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    styleLabelAsLeftTitle();

    const double width = contentWidth();
    // The two halves always end 25 points short of the content's right edge, as (width - 50) / 2 +
    // width / 2 = width - 25. A width of 320 gives x = 135 and a field 160 wide, ending at 295.
    textField_ = fnd::make<ui::TextField>(gfx::Rect((width - 50) / 2, 12, width / 2, 25));
    textField_->setAutoresizingMask(kCentredMask);
    textField_->setTextAlignment(gfx::TextAlignment::Right);
    textField_->setFont(gfx::Font::systemFont(13));
    textField_->setTextColor(valueColor_);
    textField_->setBackgroundColor(gfx::Color::clearColor());
    // The field does not keep its delegate alive; the fieldDelegate_ member does, so it has to
    // exist before this call and stay for as long as the row.
    textField_->setDelegate(fieldDelegate_);
    contentView()->addSubview(textField_);
}

SXTextFieldTableCell::~SXTextFieldTableCell() = default;

std::shared_ptr<SXTextFieldTableCell>
SXTextFieldTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                    const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                    const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    return fnd::make<SXTextFieldTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                           valueSelectedColor, std::move(reuseIdentifier));
}

std::shared_ptr<SXTextFieldTableCell>
SXTextFieldTableCell::initWithStyle(ui::TableViewCellStyle style, std::string label,
                                    const gfx::Color& labelColor, const gfx::Color& labelSelectedColor,
                                    const gfx::Color& valueColor, const gfx::Color& valueSelectedColor,
                                    std::string reuseIdentifier) {
    // The second argument is a colour here, which selects the overload without a label text.
    auto row = initWithStyle(style, labelColor, labelSelectedColor, valueColor, valueSelectedColor,
                             std::move(reuseIdentifier));
    row->label()->setText(std::move(label));
    return row;
}

std::string SXTextFieldTableCell::className() const {
    return "SXTextFieldTableCell";
}

bool SXTextFieldTableCell::textFieldShouldReturn(ui::TextField& textField) {
    // Giving up first responder status is what ends the editing.
    textField.resignFirstResponder();
    return true;
}
