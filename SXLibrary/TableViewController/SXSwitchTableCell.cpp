#include "SXLibrary/TableViewController/SXSwitchTableCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace {
constexpr auto kCentred =
    ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin;
} // namespace

SXSwitchTableCell::SXSwitchTableCell(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                     const gfx::Color& labelSelectedColor, std::string reuseIdentifier)
    : SXBaseTableCell(style, labelColor, labelSelectedColor, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& title = label();
    title->setFrame({10, 7, 150, 25});
    title->setFont(gfx::Font::boldSystemFont(13));
    title->setTextAlignment(gfx::TextAlignment::Left);
    title->setBackgroundColor(gfx::Color::clearColor());
    title->setAutoresizingMask(kCentred);

    onOffSwitch_ = std::make_shared<ui::Switch>(gfx::Rect(contentWidth() - 60, 7, 0, 0));
    onOffSwitch_->setOn(false);
    onOffSwitch_->setAutoresizingMask(kCentred);
    contentView()->addSubview(onOffSwitch_);
}

SXSwitchTableCell::~SXSwitchTableCell() = default;

std::shared_ptr<SXSwitchTableCell> SXSwitchTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    const gfx::Color& labelColor,
                                                                    const gfx::Color& labelSelectedColor,
                                                                    std::string reuseIdentifier) {
    return std::make_shared<SXSwitchTableCell>(style, labelColor, labelSelectedColor,
                                               std::move(reuseIdentifier));
}

std::string SXSwitchTableCell::className() const {
    return "SXSwitchTableCell";
}
