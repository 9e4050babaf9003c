#include "SXLibrary/TableViewController/SXButtonTableCell.h"

#include "platform/ui/Label.h"

SXButtonTableCell::SXButtonTableCell(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                     const gfx::Color& labelSelectedColor, std::string reuseIdentifier)
    : SXBaseTableCell(style, labelColor, labelSelectedColor, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    const auto& title = label();
    title->setFrame({10, 8, contentWidth() - 20, 25});
    title->setFont(gfx::Font::boldSystemFont(15));
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setBackgroundColor(gfx::Color::clearColor());
    title->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin |
                               ui::AutoresizingMask::FlexibleRightMargin);
    title->setTag(kLabelTag);
}

std::shared_ptr<SXButtonTableCell> SXButtonTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    const gfx::Color& labelColor,
                                                                    const gfx::Color& labelSelectedColor,
                                                                    std::string reuseIdentifier) {
    return std::make_shared<SXButtonTableCell>(style, labelColor, labelSelectedColor,
                                               std::move(reuseIdentifier));
}

std::string SXButtonTableCell::className() const {
    return "SXButtonTableCell";
}
