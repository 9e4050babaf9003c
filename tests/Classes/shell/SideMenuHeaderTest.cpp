#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/map/MapScreenTestSupport.h"
#include "Classes/server/KRAPI.h"
#include "Classes/shell/SideMenuHeader.h"
#include "Classes/shell/SideMenuTestSupport.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// A header as the menu builds it, with the picture service pointed at the
// stand-in and the actions counted.
class SideMenuHeaderTest : public velmora::test::MapScreenTest {
protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        SideMenuHeader::Actions actions;
        // The actions hold a bare pointer to the fixture, so nothing that can still call them may
        // outlive it.
        actions.settings = [this] { ++settingsTaps_; };
        actions.signIn = [this] { ++signInTaps_; };
        header_ = std::make_unique<SideMenuHeader>(280, actions);
    }
    void TearDown() override {
        // The header goes first, so that requests it leaves behind are finished and their queued
        // answers have run while the fixture and its server still stand.
        header_.reset();
        net::HttpClient::waitForForgottenRequests();
        fnd::MainLoop::main().runPending();
        KRAPI::sharedKRAPI()->setAccessLevel(0);
        fnd::AppConfig::setValue("avatar_host", fnd::Value(""));
        MapScreenTest::TearDown();
    }

    std::unique_ptr<SideMenuHeader> header_;
    int settingsTaps_ = 0;
    int signInTaps_ = 0;
};

TEST_F(SideMenuHeaderTest, TheHeaderShowsTheGuestsButtonsOrTheSignedInName) {
    header_->updateUserInfo();
    EXPECT_FALSE(header_->signInButton()->isHidden());
    EXPECT_FALSE(header_->signUpButton()->isHidden());
    EXPECT_EQ(header_->userName()->text(), "");

    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("tester"), "credentials_username");
    KRAPI::sharedKRAPI()->setAccessLevel(1);
    header_->updateUserInfo();
    EXPECT_TRUE(header_->signInButton()->isHidden());
    EXPECT_TRUE(header_->signUpButton()->isHidden());
    EXPECT_EQ(header_->userName()->text(), "tester");
    EXPECT_EQ(header_->userName()->frame().origin.y, 15);

    // The access level is still 1, so the name alone differs from the step above: a name of this
    // form is replaced by "Not Set".
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("x@devices.velmora.invalid"), "credentials_username");
    header_->updateUserInfo();
    EXPECT_EQ(header_->userName()->text(), "Not Set");
}

TEST_F(SideMenuHeaderTest, TheGearAndSignUpLeadToTheSettingsAndSignInToTheSignIn) {
    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> button;
        int settings;
        int signIn;
    };
    // The gear and the sign-up button share the settings action, so one tap on either gives the
    // counts 1 and 0; the sign-in button gives 0 and 1.
    const Case cases[] = {{"gear", header_->gearButton(), 1, 0},
                          {"sign up", header_->signUpButton(), 1, 0},
                          {"sign in", header_->signInButton(), 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters start from zero for each button; left running, the second row would find
        // settingsTaps_ at 2 instead of 1.
        settingsTaps_ = 0;
        signInTaps_ = 0;
        c.button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(settingsTaps_, c.settings);
        EXPECT_EQ(signInTaps_, c.signIn);
    }

    // The buttons may be held on in a view hierarchy after the header goes.
    const auto gear = header_->gearButton();
    // The last pass, for the sign-in button, left settingsTaps_ at 0, so the 1 expected below
    // comes from this one tap. It holds only if the button's handler needs nothing from the header
    // that is gone.
    header_.reset();
    gear->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(settingsTaps_, 1);
}

TEST_F(SideMenuHeaderTest, AnAddressTypedWithCapitalsAndBlanksAsksForTheSamePicture) {
    std::vector<std::string> asked;
    server().setRoute("/avatar/" + SideMenuHeader::md5("rider@example.com"),
                      [&asked](const standin::Request& request) {
                          asked.push_back(request.path);
                          return standin::Reply{404, "no picture", "text/plain"};
                      });
    velmora::test::pointPictureServiceAt(server());
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value("rider"), "credentials_username");
    KRAPI::sharedKRAPI()->setAccessLevel(1);
    const auto placeholder = gfx::Image::named("user-selected");
    // The second spelling becomes the first once its blanks and tabs are cut and its capitals
    // lowered. Any other digest would miss the route, and the wait below would end without a new
    // entry.
    for (const char* typed : {"rider@example.com", " \tRider@Example.COM \t"}) {
        SCOPED_TRACE(typed);
        // The wait is for one request more than before: the first pass goes from 0 to 1, the
        // second from 1 to 2.
        const std::size_t before = asked.size();
        KRAPI::sharedKRAPI()->setEmailAddress(typed);
        header_->updateUserInfo();
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return asked.size() == before + 1; }));
        // The route notes the path before its answer gets back. Without this wait the placeholder
        // would be found in place simply because the 404 had not arrived yet.
        net::HttpClient::waitForForgottenRequests();
        fnd::MainLoop::main().runPending();
        // No picture on the service: the placeholder stays.
        ASSERT_TRUE(header_->userImage()->image());
        EXPECT_EQ(header_->userImage()->image()->size(), placeholder->size());
    }
    // Two entries are expected for one picture, so the 404 of the first pass must not be kept as
    // an answer that spares the second request.
    EXPECT_EQ(asked, (std::vector<std::string>{"/avatar/" + SideMenuHeader::md5("rider@example.com"),
                                               "/avatar/" + SideMenuHeader::md5("rider@example.com")}));
}

TEST(SideMenuHeaderDigest, Md5IsLowerCaseHex) {
    // The published MD5 test value for "abc" fixes the digest, its 32 digits and their lower case,
    // all of which matter because the digest is part of the picture's path.
    EXPECT_EQ(SideMenuHeader::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
