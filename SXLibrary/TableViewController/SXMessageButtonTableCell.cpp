/*
 * Builds a button-styled row whose message label starts with a fixed frame for the device type.
 * Each layout pass then recomputes only the label's width from the current row width, so the
 * starting width matters only until the first layout.
 */
#include "SXLibrary/TableViewController/SXMessageButtonTableCell.h"

#include <algorithm>

#include "platform/foundation/Device.h"
#include "platform/ui/Label.h"

SXMessageButtonTableCell::SXMessageButtonTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                                   const gfx::Color& labelColor,
                                                   const gfx::Color& labelSelectedColor,
                                                   std::string reuseIdentifier)
    : SXBaseTableCell(key, style, labelColor, labelSelectedColor, std::move(reuseIdentifier)) {
    const bool tablet = fnd::Device::isTablet();
    styleAsButton(tablet ? gfx::Rect(10, 8, 708, 50) : gfx::Rect(10, 8, 260, 50));
}

std::shared_ptr<SXMessageButtonTableCell>
SXMessageButtonTableCell::initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                        const gfx::Color& labelSelectedColor, std::string reuseIdentifier) {
    return fnd::make<SXMessageButtonTableCell>(style, labelColor, labelSelectedColor,
                                               std::move(reuseIdentifier));
}

std::string SXMessageButtonTableCell::className() const {
    return "SXMessageButtonTableCell";
}

void SXMessageButtonTableCell::layoutSubviews() {
    SXBaseTableCell::layoutSubviews();
    if (const auto& message = label()) {
        gfx::Rect frame = message->frame();
        // The left edge stays and the right margin is fixed: a label at 10 in a row 320 wide gets
        // 320 - 10 - 50 = 260, and in a row 768 wide 708. A row too narrow for both gives 0, not a
        // negative width.
        frame.size.width = std::max(0.0, contentWidth() - frame.minX() - kRightMargin);
        message->setFrame(frame);
    }
}
