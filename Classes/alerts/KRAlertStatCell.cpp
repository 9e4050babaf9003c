/*
 * Builds a table row with one right-aligned label of sent and allowed alert counts. The
 * constructor takes the text once from the push device KRAPI holds, so later changes of the counts
 * do not reach a row that already exists. The label's place, by contrast, is worked out again on
 * each layout pass.
 */
#include "Classes/alerts/KRAlertStatCell.h"

#include <algorithm>

#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kStatLabelLeft = 33;
// The counts end this far from the row's right edge.
constexpr double kStatLabelRightRoom = 17;

} // namespace

KRAlertStatCell::KRAlertStatCell(fnd::Passkey key, ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame({0, 0, bounds().width(), kRowHeight}));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    statLabel_ = fnd::make<ui::Label>();
    statLabel_->setFont(gfx::Font::systemFont(12));
    statLabel_->setTextAlignment(gfx::TextAlignment::Right);
    // The .0 keeps this a floating division: 193 / 255 in integers would be 0, which is black, not
    // light grey.
    statLabel_->setTextColor(gfx::Color::withWhite(193 / 255.0));
    statLabel_->setBackgroundColor(gfx::Color::clearColor());
    statLabel_->setText(sentAlertsText());
    contentView()->addSubview(statLabel_);
    updateFrame();
}

KRAlertStatCell::~KRAlertStatCell() = default;

std::shared_ptr<KRAlertStatCell> KRAlertStatCell::initWithStyle(ui::TableViewCellStyle style,
                                                                std::string reuseIdentifier) {
    return fnd::make<KRAlertStatCell>(style, std::move(reuseIdentifier));
}

std::string KRAlertStatCell::className() const {
    return "KRAlertStatCell";
}

// Without the device the counts are unknown (its lookup failed): 0 / 0
// would read as none sent and none allowed.
std::string KRAlertStatCell::sentAlertsText() {
    const auto device = KRAPI::sharedKRAPI()->iphoneAlertDevice();
    if (!device) {
        return std::string();
    }
    // %lu reads an unsigned long, so both counts are cast to exactly that type.
    return fnd::format(fnd::LocalizedStrings::localizedString("Sent Alerts %lu / %lu"),
                       static_cast<unsigned long>(device->messageCount()),
                       static_cast<unsigned long>(device->maxMessageCount()));
}

void KRAlertStatCell::layoutSubviews() {
    // The base class lays out first, so that the content view has its new width when the label is
    // fitted to it.
    ui::TableViewCell::layoutSubviews();
    updateFrame();
}

void KRAlertStatCell::updateFrame() {
    const double width = contentView()->bounds().width();
    // A row 320 wide gives a label of 320 - 33 - 17 = 270; below 50 the difference would be
    // negative, so it stops at 0.
    statLabel_->setFrame({kStatLabelLeft, 3, std::max(0.0, width - kStatLabelLeft - kStatLabelRightRoom), 20});
}
