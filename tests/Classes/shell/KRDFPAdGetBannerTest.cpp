/*
 * Checks the text of the advertising pages: the activity word in the slot's name, the row of slot,
 * size and viewport chosen for a device, and the escaping of configured values. The tests set the
 * stored activity, the device or the configuration first and then search the built page for the
 * expected pieces; no page is loaded.
 */
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/shell/KRDFPAdGetBanner.h"
#include "Classes/shell/KRUtility.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "support/app/AppDelegateTest.h"

namespace ad_banner_page_test {

class AdBannerPageTest : public velmora::test::AppDelegateTest {
protected:
    // The device kind and scale set by a test are shared by the whole process, so they are put
    // back before the next test.
    void TearDown() override {
        fnd::Device::resetForTests();
        AppDelegateTest::TearDown();
    }
    void setActivity(const char* activity) {
        KRAPI::sharedKRAPI()->saveSettingsValue(activity, "primaryActivity");
    }
};

TEST_F(AdBannerPageTest, ActivityWordOfTheSlot) {
    struct Case {
        const char* stored;
        const char* word;
    };
    for (const Case& c :
         std::vector<Case>{{"Windsurf", "Wind"}, {"Sail", "Sail"}, {"Kite", "Kite"}, {"Fish", "Fish"}}) {
        SCOPED_TRACE(c.stored);
        setActivity(c.stored);
        EXPECT_EQ(KRUtility::getAdPrimaryActivityString(), c.word);
    }
    setActivity("Other");
    std::set<std::string> words;
    // For "Other" the word varies between calls, so it is drawn 200 times and the set must hold
    // both words and no third. If the two are equally likely, missing one has a chance of 2 *
    // (1/2)^200.
    for (int i = 0; i < 200; ++i) {
        words.insert(KRUtility::getAdPrimaryActivityString());
    }
    EXPECT_EQ(words, (std::set<std::string>{"Kite", "Wind"}));
}

TEST_F(AdBannerPageTest, PageRowFollowsScaleThenDeviceKind) {
    setActivity("Windsurf");
    struct Case {
        const char* name;
        fnd::DeviceIdiom idiom;
        double scale;
        bool tower;
        const char* slot;
        const char* size;
        const char* viewport;
    };
    // Scale 2 selects the larger slot on phone and tablet alike, but only the phone halves the
    // viewport to 0.5.
    const std::vector<Case> cases = {
        {"phone", fnd::DeviceIdiom::Phone, 1, false, "\"iPhone_Banner_Wind\"", ", 320, 45)",
         "initial-scale=1.0"},
        {"retina phone", fnd::DeviceIdiom::Phone, 2, false, "\"iPhone_Banner_HR_Wind\"", ", 640, 90)",
         "initial-scale=0.5"},
        {"tablet", fnd::DeviceIdiom::Tablet, 2, false, "\"iPhone_Banner_HR_Wind\"", ", 640, 90)",
         "initial-scale=1.0"},
        {"tablet tower", fnd::DeviceIdiom::Tablet, 1, true, "\"Tower_Wind\"", ", 160, 600)",
         "initial-scale=1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Device::setIdiom(c.idiom);
        fnd::Device::setScale(c.scale);
        KRDFPAdGetBanner builder;
        const std::string page =
            c.tower ? builder.getHTMLAdStringTowerRight() : builder.getHTMLAdStringBanner();
        // The pieces join into one call, so publisher, slot and size must stand together: for
        // "phone" the part after the publisher is "iPhone_Banner_Wind", 320, 45).
        EXPECT_NE(page.find(std::string("GA_googleFillSlotWithSize(\"") + KRDFPAdGetBanner::publisherId() +
                            "\", " + c.slot + c.size),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find(c.viewport), std::string::npos);
        EXPECT_NE(page.find("/gampad/google_service.js\""), std::string::npos);
        EXPECT_NE(page.find("background: none repeat scroll 0% 0% #000000;"), std::string::npos);
    }
}

TEST_F(AdBannerPageTest, ConfiguredValuesAreEscapedForThePage) {
    fnd::AppConfig::setValue("ad_publisher_id", "ca-pub-1\"<script>");
    const std::string page = KRDFPAdGetBanner().getHTMLAdStringBanner();
    // The override is removed as soon as the page is built; the checks need only the finished
    // text.
    fnd::AppConfig::setValue("ad_publisher_id", nullptr);
    // Unescaped, the value would be followed by the closing quote of its argument. Searching with
    // that quote keeps the page's own script tags from matching.
    EXPECT_EQ(page.find("<script>\""), std::string::npos);
    EXPECT_NE(page.find("ca-pub-1&quot;&lt;script&gt;"), std::string::npos);
}

} // namespace ad_banner_page_test
