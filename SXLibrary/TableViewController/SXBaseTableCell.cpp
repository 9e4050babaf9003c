/*
 * Builds a table row around one main label and keeps its text colour in step with selection. The
 * constructor creates the label, setSelected recolours it through labelColorFor, and the two style
 * helpers let subclasses rearrange that same label.
 */
#include "SXLibrary/TableViewController/SXBaseTableCell.h"

#include "platform/ui/Label.h"

SXBaseTableCell::SXBaseTableCell(fnd::Passkey key, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                                 const gfx::Color& labelSelectedColor, std::string reuseIdentifier)
    : SXTableViewRow(key, style, std::move(reuseIdentifier)), labelColor_(labelColor),
      labelSelectedColor_(labelSelectedColor) {
    // Starts 10 points in and leaves 50 free at the right: a content width of 320 gives a label of
    // 260, ending at 270.
    label_ = fnd::make<ui::Label>(gfx::Rect(10, 8, contentWidth() - 60, 25));
    label_->setTextColor(labelColor_);
    contentView()->addSubview(label_);
}

SXBaseTableCell::~SXBaseTableCell() = default;

std::shared_ptr<SXBaseTableCell> SXBaseTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                const gfx::Color& labelColor,
                                                                const gfx::Color& labelSelectedColor,
                                                                std::string reuseIdentifier) {
    return fnd::make<SXBaseTableCell>(style, labelColor, labelSelectedColor, std::move(reuseIdentifier));
}

std::string SXBaseTableCell::className() const {
    return "SXBaseTableCell";
}

void SXBaseTableCell::setSelected(bool selected, bool animated) {
    SXTableViewRow::setSelected(selected, animated);
    // setLabel may have stored null. A colour changed through setLabelColor only shows from the
    // next call of this method.
    if (label_) {
        label_->setTextColor(labelColorFor(selected));
    }
}

void SXBaseTableCell::setMarked(bool marked, bool) {
    marked_ = marked;
}

void SXBaseTableCell::styleLabelAsLeftTitle() {
    label_->setFrame({10, 7, 150, 25});
    label_->setFont(gfx::Font::boldSystemFont(13));
    label_->setTextAlignment(gfx::TextAlignment::Left);
    label_->setBackgroundColor(gfx::Color::clearColor());
    label_->setAutoresizingMask(kCentredMask);
}

void SXBaseTableCell::styleAsButton(const gfx::Rect& labelFrame) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    label_->setFrame(labelFrame);
    label_->setFont(gfx::Font::boldSystemFont(15));
    label_->setTextAlignment(gfx::TextAlignment::Center);
    label_->setBackgroundColor(gfx::Color::clearColor());
}

// A row with selection style None keeps its normal colours even when selected, which is how rows
// set up by styleAsButton avoid a highlight.
bool SXBaseTableCell::showsSelectedColours(bool selected) const {
    return selected && selectionStyle() != ui::TableViewCellSelectionStyle::None;
}

double SXBaseTableCell::contentWidth() const {
    return contentView()->bounds().width();
}
