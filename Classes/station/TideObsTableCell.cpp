/*
 * Lays out one tide event as three labels over the same strip of the row, kept apart by their
 * alignment. setTableCell removes the previous event's labels, cuts the time out of the date text
 * with timeText, and lets makeLabel build and attach each new label. The cell stores no event, so
 * a reused cell needs a new setTableCell call.
 */
#include "Classes/station/TideObsTableCell.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

namespace {

// Characters 1 to 10 are the day, the eleventh separates; the time follows.
constexpr std::size_t kTideTimeStart = 11;

} // namespace

TideObsTableCell::TideObsTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                   std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    contentView()->setBackgroundColor(gfx::Color::clearColor());
}

std::shared_ptr<TideObsTableCell> TideObsTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                  std::string reuseIdentifier) {
    return fnd::make<TideObsTableCell>(style, std::move(reuseIdentifier));
}

std::string TideObsTableCell::className() const {
    return "TideObsTableCell";
}

// The size test keeps substr from starting past the end, which would throw. "yyyy-MM-dd 06:30"
// gives "06:30", and a text of exactly eleven characters gives an empty one.
std::string TideObsTableCell::timeText(const std::string& dateTime) {
    return dateTime.size() > kTideTimeStart ? dateTime.substr(kTideTimeStart) : std::string();
}

std::shared_ptr<ui::Label> TideObsTableCell::makeLabel(const gfx::Rect& frame, const std::string& text,
                                                       gfx::TextAlignment alignment) {
    auto label = fnd::make<ui::Label>(frame);
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextColor(gfx::Color::blackColor());
    label->setFont(gfx::Font::named("ProximaNova-Bold", 13));
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setTextAlignment(alignment);
    label->setText(text);
    contentView()->addSubview(label);
    return label;
}

void TideObsTableCell::setTableCell(const std::string& eventName, const std::string& eventValue,
                                    const std::string& dateTime, const gfx::Rect& rect) {
    // A reused cell still holds the previous event's labels; spinners stay.
    const auto subviews = contentView()->subviews();
    // `subviews` is a copy, so removing views does not disturb the loop.
    for (const auto& subview : subviews) {
        if (!std::dynamic_pointer_cast<ui::ActivityIndicatorView>(subview)) {
            subview->removeFromSuperview();
        }
    }
    const double width = rect.size.width;
    // With a width of 320 the name starts at 10, the time centres on 160 and the value ends at
    // 310.
    label1_ = makeLabel({10, kLabelTop, width, kLabelHeight}, eventName, gfx::TextAlignment::Left);
    label2_ = makeLabel({0, kLabelTop, width, kLabelHeight}, timeText(dateTime), gfx::TextAlignment::Center);
    label3_ = makeLabel({0, kLabelTop, width - 10, kLabelHeight}, eventValue, gfx::TextAlignment::Right);
}
