#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRYouTubeTableCell.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/web/PageDriver.h"
#include "platform/web/ScriptResult.h"
#include "platform/web/WebView.h"
#include "support/StandinServerFixture.h"

namespace kr_video_row_test {

using gfx::Color;
using gfx::Rect;

// One video row in a form, as a screen of the toolkit would hold it.
class VideoForm : public SXTableViewController {
public:
    VideoForm(fnd::Passkey key, std::shared_ptr<KRYouTubeTableCell> row)
        : SXTableViewController(key), row_(std::move(row)) {}
    // The base call comes first because view() and tableView() are used straight after it. The
    // table itself is clear, so the tile set on the view shows wherever the row does not cover it.
    void loadView() override {
        SXTableViewController::loadView();
        view()->setBackgroundColor(KRRowStyle::backgroundTile());
        tableView()->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                         ui::AutoresizingMask::FlexibleHeight);
        tableView()->setBackgroundColor(Color::clearColor());
        tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        addSectionWithRows({row_});
    }

private:
    std::shared_ptr<KRYouTubeTableCell> row_;
};

class KRYouTubeTableCellTest : public velmora::test::SXScreenTest {
protected:
    // The parts are joined without a slash, so the base address has to end in one.
    std::string clipAddress() { return standin_.server().baseAddress() + "pages/video/clip.html"; }
    // The attributes of the page's embed element, blank-separated.
    static std::string embedAttributes(web::PageDriver& driver) {
        // The script answers 'none' when the element is missing, and the fallback below covers an
        // evaluation that gives nothing or no string. Either way the comparison fails with
        // readable text instead of dereferencing an empty result.
        const auto result = driver.evaluate(
            "(function () { const e = document.getElementById('yt'); return e ? [e.getAttribute('src'), "
            "e.getAttribute('type'), e.getAttribute('width'), e.getAttribute('height')].join(' ') : 'none'; "
            "})()");
        return result && result->string() ? *result->string() : std::string("(no result)");
    }

    velmora::test::StandinServer standin_;
};

TEST_F(KRYouTubeTableCellTest, TheRowShowsItsTitleAndItsPageOnceThePageHasLoaded) {
    const auto row = KRYouTubeTableCell::initWithURL(clipAddress());
    row->label()->setText("Kite loops at the bay");
    EXPECT_EQ(row->height(), 100);
    EXPECT_EQ(row->backgroundColor(), KRRowStyle::rowBlack());
    EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::Blue);
    EXPECT_EQ(row->label()->frame(), Rect(10, 7, 130, 86));
    // The spinner is centred across the page's area: 197.5 + 10 and 145 + 125 / 2 both give 207.5.
    EXPECT_EQ(row->activityIndicator()->frame(), Rect(197.5, 43, 20, 20));
    EXPECT_EQ(row->webview()->frame(), Rect(145, 7, 125, 86));
    EXPECT_TRUE(row->activityIndicator()->isAnimating()) << "the spinner turns while the page loads";
    EXPECT_TRUE(row->webview()->isHidden());

    showInNavigation(fnd::make<VideoForm>(row));
    window_->layoutIfNeeded();
    web::PageDriver driver(row->webview());
    ASSERT_TRUE(driver.waitFor([&] { return !row->webview()->isHidden(); })) << "the page never finished";
    EXPECT_FALSE(row->activityIndicator()->isAnimating());
    EXPECT_TRUE(row->activityIndicator()->isHidden());
    // The embed's width and height repeat the size of the web view's frame, 125 by 86.
    EXPECT_EQ(embedAttributes(driver), clipAddress() + " application/x-shockwave-flash 125 86");
    ASSERT_TRUE(driver.settle());

    // The rendered image covers the whole window, while bounds are local to each view, so areas
    // are converted to window coordinates before pixels are looked up.
    auto inWindow = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    const Rect page = inWindow(*row->webview());
    // The image is rendered at scale 2, so a point coordinate is doubled to get its pixel.
    const int pageX = static_cast<int>(page.midX() * 2);
    const int pageY = static_cast<int>(page.midY() * 2);
    // On a busy machine the engine's first frame can still be its blank one
    // when the load ends: the page's own frame follows.
    std::shared_ptr<gfx::Image> image;
    // The outcome of the wait is not checked here: image keeps the last render, and the pixel
    // expectation at the end reports the colour if the row's black never came.
    driver.waitFor([&] {
        image = ui::Renderer(2).render(*window_);
        return image && velmora::test::pixelIs(*image, pageX, pageY, KRRowStyle::rowBlack());
    });
    ASSERT_TRUE(image);
    // Text is antialiased, so no fixed pixel is sure to have the full text colour. The lightest
    // pixel of the area is taken instead; a step of half a point visits each pixel once at scale
    // 2.
    auto lightestIn = [&](const Rect& area) {
        double lightest = 0;
        for (double y = area.minY(); y < area.maxY(); y += 0.5) {
            for (double x = area.minX(); x < area.maxX(); x += 0.5) {
                lightest = std::max(lightest, image->colorAtPixel(static_cast<int>(x * 2), static_cast<int>(y * 2))
                                                  .white());
            }
        }
        return lightest;
    };
    EXPECT_NEAR(lightestIn(inWindow(*row->label())), 230 / 255.0, 2 / 255.0) << "the title in label grey";
    EXPECT_TRUE(velmora::test::pixelIs(*image, pageX, pageY, KRRowStyle::rowBlack()))
        << "the transparent page shows the row: " << velmora::test::describePixel(*image, pageX, pageY);
}

TEST_F(KRYouTubeTableCellTest, OnATabletThePageSitsFurtherRight) {
    // The idiom is set before the row is built, since the frame is read directly after
    // initWithURL.
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    EXPECT_EQ(KRYouTubeTableCell::initWithURL(clipAddress())->webview()->frame(), Rect(540, 7, 125, 86));
}

// The address goes into the page's markup: whatever it holds stays the
// embed's source and adds nothing to the page.
TEST_F(KRYouTubeTableCellTest, AnAddressCannotAddMarkupToThePage) {
    // The address tries to close the attribute with a quote and to open a b and a second embed
    // element. It also holds a literal &amp;, which would come back as a bare & if the ampersand
    // were not escaped in the markup.
    const std::string address = clipAddress() + "?t=\"><b id=\"added\">x</b><embed src=\"&amp;'";
    const auto row = KRYouTubeTableCell::initWithURL(address);
    showInNavigation(fnd::make<VideoForm>(row));
    web::PageDriver driver(row->webview());
    ASSERT_TRUE(driver.waitFor([&] { return !row->webview()->isHidden(); }));
    EXPECT_EQ(embedAttributes(driver), address + " application/x-shockwave-flash 125 86");
    const auto added = driver.evaluate("document.getElementById('added') === null && "
                                       "document.getElementsByTagName('embed').length === 1");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->truthy);
}

} // namespace kr_video_row_test
