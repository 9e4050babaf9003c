#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"

class SXTableViewController;
namespace gfx {
class Font;
class Image;
} // namespace gfx
namespace ui {
class ImageView;
class Label;
class TableView;
class TableViewCell;
class View;
enum class ScrollViewIndicatorStyle;
} // namespace ui

// The toolkit's dark style: white levels for text, rows, separators and
// captions, the tiled table background and the small row images.
class KRRowStyle {
public:
    // Row labels, normal and selected; selected value text.
    static gfx::Color labelGrey();
    // Value labels and text-field text.
    static gfx::Color valueGrey();
    static gfx::Color rowBlack();
    // Separators of option lists and list screens.
    static gfx::Color separatorGrey();
    // Section captions of option lists.
    static gfx::Color captionWhite();
    // The tiled "background-tile" pattern behind tables and list cells.
    static gfx::Color backgroundTile();

    // A static table on the tiled background: the pattern behind the
    // screen, captions in captionWhite, and a clear table without background
    // view or separator lines whose scroll indicators are `indicators`.
    // Frames and insets stay the screen's own.
    static void styleTiledTable(SXTableViewController& screen, ui::ScrollViewIndicatorStyle indicators);
    // The list screens on the dark background draw each separator across
    // the whole row, edge to edge, rather than from the platform's inset.
    static void removeSeparatorInsets(ui::TableView& table);

    // The disclosure mark, shown 10 x 15 at (x, y).
    static std::shared_ptr<ui::ImageView> makeTableIndicator(double x, double y);
    // The disclosure mark 20 points in from the right edge of a row whose
    // content is `width` wide now, keeping that distance as the row takes
    // its table's width.
    static std::shared_ptr<ui::ImageView> makeRightEdgeIndicator(double width, double y);
    // The option checkmark, shown 15 x 15 at (x, y).
    static std::shared_ptr<ui::ImageView> makeCheckmark(double x, double y);
    // The button and message rows: the row black and, given an icon, that
    // icon 29 points square at the row's left; returns the icon's view, null
    // without an icon.
    static std::shared_ptr<ui::ImageView> styleIconRow(ui::TableViewCell& cell,
                                                       std::shared_ptr<const gfx::Image> icon);

    // The lists drawn like the side menu (the menu itself, the favourites'
    // and the wind list's link rows): a row title in `font` with a dark
    // shadow a point below and no background of its own; a title longer than
    // the row takes a smaller size rather than losing its end (the menu
    // font's stand-in runs wider than the font it stands for).
    static void styleMenuRowTitle(ui::Label& label, const gfx::Font& font);
    // Their section header, `width` by `height`: `title` in white on the
    // "headerGradient" pattern.
    static std::shared_ptr<ui::View> makeMenuSectionHeader(const std::string& title, double width,
                                                           double height);
    // The entries of the forms on the dark background (options, feedback):
    // every text field in `view`'s tree takes a light grey.
    static void greyTextFields(ui::View& view);

    static constexpr const char* kIndicatorImageName = "table_indicator_standard.png";
    static constexpr const char* kCheckmarkImageName = "table_checkmark.png";
    static constexpr const char* kBackgroundTileName = "background-tile";
};
