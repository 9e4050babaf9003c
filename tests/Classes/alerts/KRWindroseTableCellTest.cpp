/*
 * Checks a table row that carries a caption, a small wind rose and a disclosure mark, first by its
 * frames and then by rendered pixels. The rose and the mark are measured from the right edge of
 * the content view and the caption from the left, and the second test widens the row to show that
 * each part holds to its side.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Classes/alerts/KRWindroseTableCell.h"
#include "Classes/alerts/KRWindroseView.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

namespace windrose_cell_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

class KRWindroseTableCellTest : public velmora::test::SXScreenTest {};

TEST_F(KRWindroseTableCellTest, ARowWithItsLabelASmallRoseAndTheDisclosureMark) {
    const auto cell = KRWindroseTableCell::initWithReuseIdentifier("directions");
    const double width = cell->contentView()->bounds().width();
    EXPECT_EQ(cell->height(), 75);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::Blue);
    EXPECT_EQ(cell->label()->frame(), gfx::Rect(10, 7, 130, 61));
    // The mark and the rose are placed by their distance from the right edge, so the expected
    // frames are derived from the content width and not written as fixed positions.
    EXPECT_EQ(cell->tableIndicator()->frame(), gfx::Rect(width - 20, 37, 10, 15));
    const auto& rose = cell->windRoseView();
    ASSERT_TRUE(rose);
    EXPECT_FALSE(rose->pickerMode());
    EXPECT_EQ(rose->frame(), gfx::Rect(width - 120, 7, 58, 58));

    cell->label()->setText("Directions");
    // Every sector is set, not just the south one, so the picture does not depend on what a new
    // rose starts with.
    for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
        rose->setDirection(index, index == 8);
    }
    cell->setFrame({0, 0, width, 75});
    const auto image = ui::Renderer(2).render(*cell);
    ASSERT_TRUE(image);
    // Sector 8 (south) is filled; north is only the circle's dim fill over the row.
    const gfx::Point south = rose->convertPointToView({29, 29 + 8}, cell.get());
    // The rose is 58 points square with its centre at (29, 29); 8 points up or down is half of its
    // radius of 16. The points are converted to the cell because the cell is what was rendered.
    const gfx::Point north = rose->convertPointToView({29, 29 - 8}, cell.get());
    // The image has two pixels to a point.
    const int sx = static_cast<int>(south.x * 2), sy = static_cast<int>(south.y * 2);
    const int nx = static_cast<int>(north.x * 2), ny = static_cast<int>(north.y * 2);
    EXPECT_TRUE(pixelIs(*image, sx, sy, gfx::Color::withWhite(130 / 255.0))) << describePixel(*image, sx, sy);
    EXPECT_LT(image->colorAtPixel(nx, ny).red(), 0.2) << describePixel(*image, nx, ny);
}

// Stretched across a tablet's table, the caption stays near the left edge,
// as the other rows' captions do, and the rose and the mark go with the
// right one.
TEST_F(KRWindroseTableCellTest, AWideRowKeepsItsCaptionAtTheLeft) {
    const auto cell = KRWindroseTableCell::initWithReuseIdentifier("directions");
    const double width = cell->contentView()->bounds().width();
    cell->setFrame({0, 0, width + 448, 75});
    // Read again after the resize, since the old width would put the expected right-hand frames
    // 448 points too far left.
    const double wide = cell->contentView()->bounds().width();
    EXPECT_LT(cell->label()->frame().minX(), 50);
    // The extra width must not stretch the caption either; it keeps its 130 by 61 points.
    EXPECT_EQ(cell->label()->frame().size, (gfx::Size{130, 61}));
    EXPECT_EQ(cell->tableIndicator()->frame(), gfx::Rect(wide - 20, 37, 10, 15));
    EXPECT_EQ(cell->windRoseView()->frame(), gfx::Rect(wide - 120, 7, 58, 58));
}

} // namespace windrose_cell_test
