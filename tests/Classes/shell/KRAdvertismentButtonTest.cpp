#include <gtest/gtest.h>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIAdGetBannerAdRequest.h"
#include "Classes/shell/KRAdvertismentButton.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"
#include "support/ui/UiTestSupport.h"

namespace advertisment_button_test {

class KRAdvertismentButtonTest : public velmora::test::UiTest {};

// Hands the request's answer to the button and counts it, so the test knows
// when the button has heard it.
class CountingBannerDelegate : public KRAPIAdGetBannerAdRequestDelegate {
public:
    // Shares ownership of the button, so the button cannot go away while a request may still
    // answer through this delegate.
    explicit CountingBannerDelegate(std::shared_ptr<KRAdvertismentButton> button)
        : button_(std::move(button)) {}
    // Counting and forwarding happen in the same call, so once the waiting test sees the count,
    // the button has already taken the answer.
    void kestalAdsGetBannerReady(KRAPIAdGetBannerAdRequest& request) override {
        ++ready;
        button_->kestalAdsGetBannerReady(request);
    }
    // Tells the test when to stop waiting, and afterwards that the answer came exactly once.
    int ready = 0;

private:
    std::shared_ptr<KRAdvertismentButton> button_;
};

TEST_F(KRAdvertismentButtonTest, ShowsTheDefaultImageAndOpensOnlyWebAddresses) {
    auto button = KRAdvertismentButton::fromInterfaceFile({0, 0, 320, 45});
    button->setDefault();
    ASSERT_TRUE(button->imageForState(ui::ControlState::Normal));
    // Both states carry the same picture, so the button does not change its look while it is
    // pressed.
    EXPECT_EQ(button->imageForState(ui::ControlState::Highlighted),
              button->imageForState(ui::ControlState::Normal));

    // Nothing kept yet: a tap opens nothing.
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

TEST_F(KRAdvertismentButtonTest, ShowsTheBannerTheServerGivesAndOpensItsAddressWhenTapped) {
    // Declared first and therefore destroyed last, after the server and the recorder.
    velmora::test::TempHome home;
    velmora::test::StandinServer standin;
    velmora::test::ReportRecorder reports;
    const auto defaultImage = gfx::Image::named(KRAdvertismentButton::kDefaultImageName);
    ASSERT_TRUE(defaultImage);
    struct Case {
        const char* name;
        const char* activity;
        const char* reply;  // nullptr: the stand-in's own answer
        const char* opened; // nullptr: the default image, and a tap opens nothing
        gfx::Color left;
        // How many reports the case must produce. A reply that simply has no banner is an ordinary
        // answer and gives 0, while an image address outside the web gives 1.
        std::size_t reported;
    };
    const std::vector<Case> cases = {
        {"the sponsor of the activity", "Windsurf", nullptr, "http://ads.example.com/pasquil",
         gfx::Color::withRGB255(0x00, 0x60, 0x6f), 0},
        {"no banner", "Kite", R"({"status":{"status_code":6,"status_message":"No banner"}})", nullptr, {}, 0},
        {"an image that is not on the web",
         "Sail",
         R"({"status":{"status_code":0},"banner":{"image_url":"file:///etc/passwd","href":"http://x.example/"}})",
         nullptr,
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        ui::Application::shared().clearOpenedURLs();
        // The stand-in's own answer comes first; the others replace it.
        if (c.reply) {
            standin.server().setReply("/krengine/rest/ad/getBannerAd", standin::Reply{200, c.reply});
        }
        KRAPI::sharedKRAPI()->saveSettingsValue(c.activity, "primaryActivity");
        auto window = showWindow();
        auto button = KRAdvertismentButton::fromInterfaceFile({0, 100, 320, 45});
        window->addSubview(button);
        // Gives the button its fallback before the request starts; in the cases without a usable
        // banner this picture must still be there at the end.
        button->setDefault();

        auto delegate = std::make_shared<CountingBannerDelegate>(button);
        KRAPIAdGetBannerAdRequest::requestWithDelegate(delegate);
        // The answer arrives through the main loop, so the loop has to be run here until the
        // delegate has been called.
        ASSERT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return delegate->ready > 0; }));
        // Runs whatever the answer left queued, so that a second call to the delegate would show
        // up in the count below.
        fnd::MainLoop::main().runPending();
        EXPECT_EQ(delegate->ready, 1);

        EXPECT_EQ(reports.count(), c.reported);
        if (c.opened) {
            ASSERT_TRUE(button->adImage());
            EXPECT_EQ(button->imageForState(ui::ControlState::Normal), button->adImage());
            EXPECT_EQ(button->imageForState(ui::ControlState::Highlighted), button->adImage());
            // Drawn at scale 1, so a point is a pixel and the sample at (2, 8) needs no
            // conversion.
            const auto shot = ui::Renderer(1).render(*button);
            ASSERT_TRUE(shot);
            // Left of the strip, above its wave and away from its sun.
            EXPECT_TRUE(velmora::test::pixelIs(*shot, 2, 8, c.left, 6))
                << velmora::test::describePixel(*shot, 2, 8);
        } else {
            EXPECT_FALSE(button->adImage());
            EXPECT_EQ(button->imageForState(ui::ControlState::Normal), defaultImage);
        }
        ASSERT_TRUE(ui::Driver(window).tap(button));
        EXPECT_EQ(ui::Application::shared().openedURLs(),
                  c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    }
}

} // namespace advertisment_button_test
