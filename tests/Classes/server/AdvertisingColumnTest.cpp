#include <gtest/gtest.h>

#include "Classes/server/AdvertisingColumn.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "support/ui/UiTestSupport.h"

namespace velmora::test {
namespace {

class AdvertisingColumnTest : public UiTest {};

// A screen's table reaches from where it stands down to the bottom of the
// view that holds it, whichever way the tablet is held, and stops beside the
// column sideways: taller, its last rows would lie below the screen.
TEST_F(AdvertisingColumnTest, ContentFillsItsHolderBelowWhereItStandsBesideTheColumn) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    struct Case {
        const char* what;
        fnd::InterfaceOrientation orientation;
        gfx::Rect holder;
        double top;
        gfx::Size expected;
    };
    const Case cases[] = {
        {"sideways, below the bar", fnd::InterfaceOrientation::LandscapeLeft, {0, 0, 1024, 704}, 0, {864, 704}},
        {"sideways, below a header", fnd::InterfaceOrientation::LandscapeLeft, {0, 0, 1024, 704}, 100, {864, 604}},
        {"upright", fnd::InterfaceOrientation::Portrait, {0, 0, 768, 960}, 40, {768, 920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ui::Application::shared().rotateTo(c.orientation));
        auto holder = fnd::make<ui::View>(c.holder);
        auto content = fnd::make<ui::View>(gfx::Rect(0, c.top, 10, 10));
        holder->addSubview(content);

        AdvertisingColumn::fitBeside(*content, holder.get());

        EXPECT_EQ(content->frame(), gfx::Rect(0, c.top, c.expected.width, c.expected.height));
    }
}

} // namespace
} // namespace velmora::test
