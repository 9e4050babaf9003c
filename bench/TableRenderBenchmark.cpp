// Drawing a static-table screen of 20 label/value rows under a navigation
// bar at scale 2 through the view tree, against drawing the same rectangles
// and texts straight into a cairo surface, in the same run. The target is
// that the view tree adds at most half the bare drawing's time.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "SXLibrary/TableViewController/SXTableViewSection.h"
#include "bench/PixelCanvas.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// These two strings must spell the function names given to BENCHMARK below, since the library
// registers each benchmark under its function's name and main hands these strings to the reporter.
// Renaming a function means changing its string too.
constexpr const char* kBareDrawing = "BareDrawing";
constexpr const char* kViewTree = "ViewTree";

constexpr int kRows = 20;
constexpr double kScale = 2;
constexpr double kWidth = 320;
constexpr double kStatusBar = 20;
constexpr double kBar = 44;
constexpr double kRowHeight = 44;
// An uncaptioned section has 22 points of spacing above and below its rows.
constexpr double kSectionSpacing = 22;
// The sum is 20 + 44 + 22 + 20 * 44 + 22 = 988 points, so the whole table fits on one screen and
// no row is left outside the picture. At scale 2 that is 1976 pixels. Changing kRows changes the
// height with it, in both drawings.
constexpr double kHeight = kStatusBar + kBar + kSectionSpacing + kRows * kRowHeight + kSectionSpacing;
constexpr const char* kTitle = "Settings";

const gfx::Color kLabelGrey = gfx::Color::withWhite(230 / 255.0);
const gfx::Color kValueGrey = gfx::Color::withWhite(143 / 255.0);
const gfx::Color kRowBlack = gfx::Color::withWhite(27 / 255.0);
const gfx::Color kSeparatorGrey = gfx::Color::withWhite(41 / 255.0);

std::string labelText(int row) {
    return "Setting " + std::to_string(row + 1);
}

// The number grows with the row so that the texts differ: row 0 gives "Value 7" and row 19 gives
// "Value 140". Both drawings take their texts from here and from labelText, which keeps them the
// same.
std::string valueText(int row) {
    return "Value " + std::to_string((row + 1) * 7);
}

// The screen: one section of label/value rows on the tiled background.
class TwentyRowScreen : public SXTableViewController {
public:
    using SXTableViewController::SXTableViewController;
    // The base class runs first because the lines after it already use view() and tableView(). The
    // colours and texts set here are the ones BareScreen draws by hand, so a change to one side
    // has to be made on the other or picturesAgree will count the difference.
    void loadView() override {
        SXTableViewController::loadView();
        view()->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        // The table itself is clear so that the tiled pattern set on the view shows above and
        // below the rows, where BareScreen fills with the same tile.
        tableView()->setBackgroundColor(gfx::Color::clearColor());
        tableView()->setSeparatorColor(kSeparatorGrey);
        auto section = SXTableViewSection::init();
        addSection(section);
        for (int i = 0; i < kRows; ++i) {
            auto row = SXLabelValueTableCell::initWithStyle(ui::TableViewCellStyle::Default, kLabelGrey,
                                                            kLabelGrey, kValueGrey, kLabelGrey);
            row->setAccessoryType(ui::TableViewCellAccessoryType::None);
            row->setBackgroundColor(kRowBlack);
            row->label()->setText(labelText(i));
            row->value()->setText(valueText(i));
            section->addRow(row);
        }
        navigationItem()->setTitle(kTitle);
    }
};

// Screen size and scale are set on the device before the window is made, because the window is
// given no size of its own. The closing layout pass happens here, ahead of any timing, so that a
// benchmark loop starts from a window already laid out.
std::shared_ptr<ui::Window> makeWindow() {
    fnd::Device::setScreenSize(fnd::ScreenSize{kWidth, kHeight});
    fnd::Device::setScale(kScale);
    auto screen = fnd::make<TwentyRowScreen>();
    auto window = fnd::make<ui::Window>();
    window->setRootViewController(fnd::make<ui::NavigationController>(screen));
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
}

// What the screen shows, drawn by hand with the same fonts, colours and
// text settings. The texts are laid out once, as the labels keep theirs.
class BareScreen {
public:
    // Each text gets its layout here, outside the timed loop. The box sizes given here must match
    // the rectangles in draw: 150 x 25 for a label, 265 x 25 for a value and 310 x 44 for the
    // title.
    BareScreen() : tile_(gfx::Image::named("background-tile")) {
        const gfx::Size labelBox{150, 25}, valueBox{265, 25};
        for (int i = 0; i < kRows; ++i) {
            labels_.emplace_back(
                labelText(i), textStyle(gfx::Font::boldSystemFont(13), kLabelGrey, gfx::TextAlignment::Left),
                labelBox);
            values_.emplace_back(valueText(i),
                                 textStyle(gfx::Font::systemFont(13), kValueGrey, gfx::TextAlignment::Right),
                                 valueBox);
        }
        title_ = std::make_unique<gfx::TextLayout>(
            kTitle,
            textStyle(gfx::Font::boldSystemFont(17), gfx::Color::blackColor(), gfx::TextAlignment::Center),
            gfx::Size{kWidth - 10, kBar});
    }

    // Painting goes from back to front: black over everything, which stays visible as the 20-point
    // status strip, then the tile from y = 64 down, then the bar, then the rows over the tile.
    void draw(gfx::DrawingContext& context) const {
        context.setFillColor(gfx::Color::blackColor());
        context.fillRect({0, 0, kWidth, kHeight});
        const double contentTop = kStatusBar + kBar;
        context.setFillColor(gfx::Color::withPatternImage(tile_));
        context.fillRect({0, contentTop, kWidth, kHeight - contentTop});
        drawBar(context);
        for (int i = 0; i < kRows; ++i) {
            // Row 0 starts at 64 + 22 = 86 and row 19 at 86 + 19 * 44 = 922. The last row ends at
            // 966, which leaves the 22 points of lower spacing before 988.
            const double top = contentTop + kSectionSpacing + i * kRowHeight;
            context.setFillColor(kRowBlack);
            context.fillRect({0, top, kWidth, kRowHeight});
            labels_[static_cast<size_t>(i)].draw(context, {10, top + 7, 150, 25});
            // The value's box starts at the same x as the label's and overlaps it; right alignment
            // puts the text against x = 275, away from the label.
            values_[static_cast<size_t>(i)].draw(context, {10, top + 7, 265, 25});
            context.setFillColor(kSeparatorGrey);
            // Half a point is one pixel at scale 2. The line covers the bottom pixel row of its
            // own cell, from x = 15 to the right edge.
            context.fillRect({15, top + kRowHeight - 0.5, kWidth - 15, 0.5});
        }
    }

private:
    static gfx::TextStyle textStyle(const gfx::Font& font, const gfx::Color& color,
                                    gfx::TextAlignment alignment) {
        gfx::TextStyle style;
        style.font = font;
        style.color = color;
        style.alignment = alignment;
        style.verticalAlignment = gfx::VerticalAlignment::Center;
        style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
        style.numberOfLines = 1;
        return style;
    }

    void drawBar(gfx::DrawingContext& context) const {
        const gfx::Rect bar{0, kStatusBar, kWidth, kBar};
        {
            // The inner block ends the guard's life right after the gradient, so the clip applies
            // to the gradient and not to the hairline and title drawn next.
            auto guard = context.savedState();
            context.clipToRect(bar);
            context.drawLinearGradient(
                gfx::Gradient({gfx::Color::withWhite(0.98), gfx::Color::withWhite(0.93)}), {0, bar.minY()},
                {0, bar.maxY()});
        }
        context.setFillColor(gfx::Color::withWhite(0.7));
        context.fillRect({0, bar.maxY() - 0.5, kWidth, 0.5});
        title_->draw(context, {5, bar.minY(), kWidth - 10, kBar});
    }

    std::shared_ptr<gfx::Image> tile_;
    std::vector<gfx::TextLayout> labels_;
    std::vector<gfx::TextLayout> values_;
    // Held by pointer because the layout is built in the constructor's body, not in its
    // initialiser list.
    std::unique_ptr<gfx::TextLayout> title_;
};

// The context is made inside the loop here and in ViewTree, so its cost falls on both sides of the
// ratio. The flush makes cairo finish pending drawing within the measured time, and ClobberMemory
// keeps the compiler from treating the pixel writes as unused.
void BareDrawing(benchmark::State& state) {
    const BareScreen screen;
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        screen.draw(*context);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

void ViewTree(benchmark::State& state) {
    const auto window = makeWindow();
    const ui::Renderer renderer(kScale);
    bench::PixelCanvas canvas(kWidth, kHeight, kScale);
    for (auto _ : state) {
        auto context = gfx::DrawingContext::forSurface(canvas.surface(), kScale);
        renderer.draw(*window, *context);
        cairo_surface_flush(canvas.surface());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BareDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewTree)->Unit(benchmark::kMicrosecond);

// Both ways must draw the same picture, or the comparison means nothing.
bool picturesAgree() {
    const auto window = makeWindow();
    bench::PixelCanvas tree(kWidth, kHeight, kScale);
    bench::PixelCanvas bare(kWidth, kHeight, kScale);
    {
        auto context = gfx::DrawingContext::forSurface(tree.surface(), kScale);
        ui::Renderer(kScale).draw(*window, *context);
    }
    {
        auto context = gfx::DrawingContext::forSurface(bare.surface(), kScale);
        BareScreen().draw(*context);
    }
    // Cairo requires a flush before a surface's pixels are read directly.
    cairo_surface_flush(tree.surface());
    cairo_surface_flush(bare.surface());
    const int stride = cairo_image_surface_get_stride(tree.surface());
    const int height = cairo_image_surface_get_height(tree.surface());
    const int width = cairo_image_surface_get_width(tree.surface());
    const unsigned char* a = cairo_image_surface_get_data(tree.surface());
    const unsigned char* b = cairo_image_surface_get_data(bare.surface());
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) {
            // Bytes are promoted to int before subtracting, so the difference can be negative.
            // Rows are found by stride, which may be longer than width * 4. A difference of 8 is
            // tolerated and 9 counts, which lets slight variations in edge smoothing pass.
            const int delta = a[y * stride + x] - b[y * stride + x];
            differing += (delta > 8 || delta < -8) ? 1 : 0;
        }
    }
    // The cast makes this a floating-point division; with integers the share would come out as 0
    // for any partial difference. On 640 x 1976 pixels there are 5,058,560 channel values, so up
    // to 50,585 may differ before the check fails.
    const double share = static_cast<double>(differing) / (static_cast<double>(width) * height * 4);
    std::printf("the two pictures differ in %.3f%% of their channel values\n", share * 100);
    return share < 0.01;
}

} // namespace

int main(int argc, char** argv) {
    fnd::MainLoop::main().bindToCurrentThread();
    // The limit is a ratio of the whole times, so "adds at most half" becomes 1.5: a bare drawing
    // of 400 microseconds allows the view tree 600.
    bench::RatioReporter reporter({kBareDrawing, "bare drawing"}, {kViewTree, "view tree"}, 1.5);
    return reporter.runMain(argc, argv, picturesAgree);
}
