/*
 * Builds the wind list's rows and the heading of its first page. Each row builder takes a recycled
 * cell from the table or makes a new one, then fills in its content. Colours, fonts and alignment
 * of the rows are applied separately by the display styling, according to the kind of row. Since
 * recycled cells keep their earlier settings, the choice of reuse identifier and the properties
 * each builder sets have to fit together.
 */
#include "Classes/lists/LeadRowCells.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Shared by entry and link rows, so a cell may come back as the other kind. Both builders
// therefore set the same accessory, text, image and selection style; a property set in only one of
// them would show up in the other.
constexpr const char* kLeadEntryCellIdentifier = "Cell";
constexpr const char* kLeadSpotCellIdentifier = "SpotCell";
// Kept apart from the entry rows because the display styling centres a tip's text and no other
// kind sets the alignment back.
constexpr const char* kLeadTipCellIdentifier = "TooltipCell";
// The tip's "*" (counted in bytes, as the text is ASCII there) becomes the
// star image.
constexpr std::size_t kLeadTipStarPosition = 18;

// A recycled cell is returned as it was last shown, so the caller has to overwrite whatever
// differs from row to row.
std::shared_ptr<ui::TableViewCell> plainCell(ui::TableView& table, const char* identifier) {
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    }
    return cell;
}

// The item is the displayed text, so it is matched against the localized titles and not the
// English keys. A title that matches none of them gets the plain arrow.
std::string entryImageName(const std::string& item) {
    if (item == fnd::localized("Pro Forecasts")) {
        return "menu_op_forecast";
    }
    if (item == fnd::localized("Tides")) {
        return "container_tides";
    }
    if (item == fnd::localized("Kite Classifieds, Videos, News")) {
        return "menu_comm";
    }
    return "menu_arrow";
}

} // namespace

std::shared_ptr<ui::TableViewCell> LeadRowCells::entryCell(ui::TableView& table, const std::string& item) {
    auto cell = plainCell(table, kLeadEntryCellIdentifier);
    cell->setAccessoryView(KRRowStyle::makeTableIndicator(0, 0));
    cell->textLabel()->setText(item);
    cell->imageView()->setImage(gfx::Image::named(entryImageName(item)));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    return cell;
}

std::shared_ptr<ui::TableViewCell> LeadRowCells::stationCell(ui::TableView& table, const Spot* spot,
                                                             SpotTableViewCell::CurrentCellLookup lookup,
                                                             fnd::OperationQueue& queue) {
    auto cell = std::dynamic_pointer_cast<SpotTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kLeadSpotCellIdentifier));
    // The cast gives null both when no cell is waiting and when the waiting one is of another
    // type; either way a new station cell is made.
    if (!cell) {
        cell = SpotTableViewCell::initWithStyle(ui::TableViewCellStyle::Default, kLeadSpotCellIdentifier);
    }
    cell->setAccessoryView(KRRowStyle::makeTableIndicator(0, 0));
    // Without a station no load is started, and the row is returned with just its indicator set.
    if (spot) {
        cell->loadSpotDataForCell(*spot, std::move(lookup), queue);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> LeadRowCells::tipCell(ui::TableView& table, const std::string& tip) {
    auto cell = plainCell(table, kLeadTipCellIdentifier);
    gfx::AttributedString attributed;
    // The byte at position 18 is left out and the image stands in its place: bytes 0 to 17, the
    // star, then the text from byte 19. A tip of exactly 19 bytes ends with the star, as the rest
    // is empty; a shorter one is shown as plain text. Rewording the tip before its "*" means
    // changing the position as well.
    if (tip.size() > kLeadTipStarPosition) {
        const auto star = gfx::Image::named("star");
        attributed.append(tip.substr(0, kLeadTipStarPosition));
        // If the star image can't be found, a zero size is used so that the null image isn't read.
        attributed.appendImage(star, star ? star->size() : gfx::Size{}, -5);
        attributed.append(tip.substr(kLeadTipStarPosition + 1));
    } else {
        attributed.append(tip);
    }
    cell->textLabel()->setAttributedText(attributed);
    cell->setAccessoryView(nullptr);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

std::shared_ptr<ui::TableViewCell> LeadRowCells::linkCell(ui::TableView& table, const std::string& text) {
    auto cell = plainCell(table, kLeadEntryCellIdentifier);
    cell->setAccessoryView(KRRowStyle::makeTableIndicator(0, 0));
    cell->textLabel()->setText(text);
    cell->imageView()->setImage(gfx::Image::named("menu_arrow"));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    return cell;
}

// The band takes the given size, but the label's frame is fixed and doesn't follow the width. Its
// clear background lets the yellow show through.
std::shared_ptr<ui::View> LeadRowCells::firstPageHeader(double width, double height) {
    auto header = fnd::make<ui::View>(gfx::Rect{0, 0, width, height});
    header->setBackgroundColor(gfx::Color::withRGB255(249, 208, 0));
    auto label = fnd::make<ui::Label>(gfx::Rect{15, 1, 200, 20});
    label->setText(fnd::localized("Top Ranked Stations"));
    label->setTextColor(gfx::Color::withRGB255(40, 45, 39));
    label->setFont(gfx::Font::named("ProximaNova-Extrabld", 12));
    label->setBackgroundColor(gfx::Color::clearColor());
    header->addSubview(label);
    return header;
}

// White is set first for every kind, and the entry case then replaces it with grey, so a cell
// recycled from an entry to a link turns white again. Link and entry rows also each choose their
// own font for the same reason. A tip's font is left as it is. A kind added without a case here
// would get only the shared colours and the shrinking text.
void LeadRowCells::styleForDisplay(ui::TableViewCell& cell, Kind kind) {
    cell.setBackgroundColor(gfx::Color::withRGB255(41, 41, 41));
    const auto label = cell.textLabel();
    label->setTextColor(gfx::Color::whiteColor());
    switch (kind) {
    case Kind::Entry:
        label->setTextColor(gfx::Color::withRGB255(180, 180, 180));
        KRRowStyle::styleMenuRowTitle(*label, gfx::Font::named("ProximaNova-Extrabld", 16));
        break;
    case Kind::Tip:
        label->setTextAlignment(gfx::TextAlignment::Center);
        break;
    case Kind::Station:
    case Kind::Link:
        label->setFont(gfx::Font::systemFont(12));
        break;
    }
    // Titles longer than the row take a smaller size rather than losing their end.
    label->setAdjustsFontSizeToFitWidth(true);
}
