#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"

#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/ui/Label.h"

namespace {
constexpr auto kCentred =
    ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin;
} // namespace

SXLabelValueTableCell::SXLabelValueTableCell(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                             const gfx::Color& labelSelectedColor,
                                             const gfx::Color& valueColor,
                                             const gfx::Color& valueSelectedColor,
                                             std::string reuseIdentifier)
    : SXContainerTableCell(style, labelColor, labelSelectedColor, std::move(reuseIdentifier)),
      valueColor_(valueColor), valueSelectedColor_(valueSelectedColor) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    const auto& title = label();
    title->setFrame({10, 7, 150, 25});
    title->setFont(gfx::Font::boldSystemFont(13));
    title->setTextAlignment(gfx::TextAlignment::Left);
    title->setBackgroundColor(gfx::Color::clearColor());
    title->setAutoresizingMask(kCentred);

    value_ = std::make_shared<ui::Label>(gfx::Rect(10, 7, contentWidth() - 55, 25));
    value_->setTag(kValueTag);
    value_->setTextAlignment(gfx::TextAlignment::Right);
    value_->setFont(gfx::Font::systemFont(13));
    value_->setTextColor(valueColor_);
    value_->setBackgroundColor(gfx::Color::clearColor());
    value_->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    contentView()->addSubview(value_);
}

SXLabelValueTableCell::~SXLabelValueTableCell() = default;

std::shared_ptr<SXLabelValueTableCell>
SXLabelValueTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                     const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                                     const gfx::Color& valueSelectedColor, std::string reuseIdentifier) {
    return std::make_shared<SXLabelValueTableCell>(style, labelColor, labelSelectedColor, valueColor,
                                                   valueSelectedColor, std::move(reuseIdentifier));
}

std::string SXLabelValueTableCell::className() const {
    return "SXLabelValueTableCell";
}

void SXLabelValueTableCell::setSelected(bool selected, bool animated) {
    SXContainerTableCell::setSelected(selected, animated);
    if (value_) {
        colourValue(*value_, selected);
    }
}

void SXLabelValueTableCell::retrieveValueFromSelectedSubCells() {
    std::string text;
    if (const auto& list = subCellListViewController()) {
        bool first = true;
        for (const auto& option : list->copyMarkedSubCellsArray()) {
            text += first ? "" : ", ";
            text += option->label() ? option->label()->text() : std::string();
            first = false;
        }
    }
    if (value_) {
        value_->setText(std::move(text));
    }
}

std::shared_ptr<ui::Label> SXLabelValueTableCell::labelStyledLike(const ui::Label& model,
                                                                  const gfx::Rect& frame) {
    auto line = std::make_shared<ui::Label>(frame);
    line->setTextColor(model.textColor());
    line->setFont(model.font());
    line->setTextAlignment(model.textAlignment());
    line->setBackgroundColor(model.backgroundColor());
    return line;
}

void SXLabelValueTableCell::colourLabel(ui::Label& line, bool selected) const {
    line.setTextColor(showsSelectedColours(selected) ? labelSelectedColor() : labelColor());
}

void SXLabelValueTableCell::colourValue(ui::Label& line, bool selected) const {
    line.setTextColor(showsSelectedColours(selected) ? valueSelectedColor_ : valueColor_);
}
