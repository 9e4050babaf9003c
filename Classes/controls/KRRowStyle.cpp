/*
 * Supplies the colours, small images and view settings that give rows and tables their dark look.
 * The class keeps no state: each call builds a new colour or view, or changes the one passed in.
 * Views made here go back to the caller to be placed, except the icon of styleIconRow, which is
 * already in the cell's content view when it is returned.
 */
#include "Classes/controls/KRRowStyle.h"

#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// The divisor is written 255.0 because 230 / 255 in whole numbers is 0, which would be black; as
// written the level is about 0.9.
gfx::Color KRRowStyle::labelGrey() {
    return gfx::Color::withWhite(230 / 255.0);
}

gfx::Color KRRowStyle::valueGrey() {
    return gfx::Color::withWhite(143 / 255.0);
}

gfx::Color KRRowStyle::rowBlack() {
    return gfx::Color::withWhite(27 / 255.0);
}

gfx::Color KRRowStyle::separatorGrey() {
    return gfx::Color::withWhite(41 / 255.0);
}

gfx::Color KRRowStyle::captionWhite() {
    return gfx::Color::withWhite(1, 0.7);
}

gfx::Color KRRowStyle::backgroundTile() {
    return gfx::Color::withPatternImage(gfx::Image::named(kBackgroundTileName));
}

void KRRowStyle::styleTiledTable(SXTableViewController& screen, ui::ScrollViewIndicatorStyle indicators) {
    screen.view()->setBackgroundColor(backgroundTile());
    screen.setSectionHeaderColor(captionWhite());
    const auto& table = screen.tableView();
    // The pattern lies on the screen's view behind the table, so it shows only if the table has
    // neither a background view nor a colour of its own.
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(gfx::Color::clearColor());
    table->setIndicatorStyle(indicators);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
}

void KRRowStyle::removeSeparatorInsets(ui::TableView& table) {
    table.setSeparatorInset({});
}

std::shared_ptr<ui::ImageView> KRRowStyle::makeTableIndicator(double x, double y) {
    auto view = fnd::make<ui::ImageView>(gfx::Rect(x, y, 10, 15));
    view->setImage(gfx::Image::named(kIndicatorImageName));
    return view;
}

// Rows are made at the platform's default width and then take their
// table's, wider on a tablet.
std::shared_ptr<ui::ImageView> KRRowStyle::makeRightEdgeIndicator(double width, double y) {
    // The left edge goes 20 points in and the image is 10 wide, leaving a gap of 10: a width of
    // 320 gives x 300 and a right end at 310.
    auto view = makeTableIndicator(width - 20, y);
    // The left margin takes up the change in width, so a row widened from 320 to 768 moves the
    // mark from 300 to 748.
    view->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    return view;
}

std::shared_ptr<ui::ImageView> KRRowStyle::makeCheckmark(double x, double y) {
    auto view = fnd::make<ui::ImageView>(gfx::Rect(x, y, 15, 15));
    view->setImage(gfx::Image::named(kCheckmarkImageName));
    return view;
}

std::shared_ptr<ui::ImageView> KRRowStyle::styleIconRow(ui::TableViewCell& cell,
                                                        std::shared_ptr<const gfx::Image> icon) {
    cell.setBackgroundColor(rowBlack());
    // The row is black by now even when there is no icon to add.
    if (!icon) {
        return nullptr;
    }
    auto iconView = fnd::make<ui::ImageView>(gfx::Rect(8, 7, 29, 29));
    iconView->setImage(std::move(icon));
    cell.contentView()->addSubview(iconView);
    return iconView;
}

void KRRowStyle::styleMenuRowTitle(ui::Label& label, const gfx::Font& font) {
    label.setFont(font);
    label.setShadowColor(gfx::Color::withWhite(23 / 255.0));
    label.setShadowOffset({0, 1});
    label.setBackgroundColor(gfx::Color::clearColor());
    label.setAdjustsFontSizeToFitWidth(true);
}

std::shared_ptr<ui::View> KRRowStyle::makeMenuSectionHeader(const std::string& title, double width,
                                                            double height) {
    auto header = fnd::make<ui::View>(gfx::Rect{0, 0, width, height});
    // Without the pattern image the header gets no colour here, but its title still shows.
    if (const auto pattern = gfx::Image::named("headerGradient")) {
        header->setBackgroundColor(gfx::Color::withPatternImage(pattern));
    }
    auto label = fnd::make<ui::Label>(gfx::Rect{15, 1, 200, 20});
    label->setText(title);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::named("ProximaNova-Bold", 12));
    label->setShadowColor(gfx::Color::withRGB255(20, 104, 179));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(gfx::Color::clearColor());
    header->addSubview(label);
    return header;
}

// Walks the tree depth first and goes on into text fields too; `view` itself is not tested, only
// what lies beneath it.
void KRRowStyle::greyTextFields(ui::View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto* field = dynamic_cast<ui::TextField*>(subview.get())) {
            field->setTextColor(gfx::Color::withWhite(193.0 / 255.0));
        }
        greyTextFields(*subview);
    }
}
