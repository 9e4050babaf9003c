/*
 * Checks the two kinds of row in the alert list: the one that describes an alert and the one that
 * counts sent alerts. Alert rows are fed by alertFrom, which lays a case's changes over one
 * complete form of server data, and are then judged by label texts, icon name, rendered pixels or
 * laid-out frames. The speed unit and the alert device sit in the shared KRAPI object that the
 * cells draw on, so a test that depends on them sets them before it makes its cell.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/alerts/KRAlertStatCell.h"
#include "Classes/alerts/KRAlertTableCell.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRDataRow.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Renderer.h"

namespace alert_row_cells_test {

using velmora::test::describePixel;
using velmora::test::pixelIs;

class KRAlertTableCellTest : public velmora::test::SXScreenTest {
protected:
    // The device lives in the shared KRAPI object and would outlive the test, so a later row that
    // expects an empty count label would show counts instead.
    void TearDown() override {
        KRAPI::sharedKRAPI()->setIphoneAlertDevice(nullptr);
        SXScreenTest::TearDown();
    }
    // Builds an alert from data in the server's form. A change replaces the whole value under its
    // key, so {"directions", {8}} leaves sector 8 alone rather than adding it to 0 and 4. Keys
    // that are not named keep the values below, and a case states just what it is about.
    static std::shared_ptr<KRAlert> alertFrom(const fnd::Value& changes) {
        fnd::Value form{{"id", 5},
                        {"spot_id", 77},
                        {"active", false},
                        {"enabled", true},
                        {"is_extended_fx", false},
                        {"min_threshold", 10},
                        {"max_threshold", 25},
                        {"trigger", "Average"},
                        {"directions", {0, 4}},
                        {"frequency", 60},
                        {"days", {1, 2}},
                        {"start_time", "08:00:00"},
                        {"end_time", "18:00:00"}};
        for (const auto& [key, value] : changes.items()) {
            form[key] = value;
        }
        return KRAlert::initWithAlertData(KRDataRow(form));
    }
};

TEST_F(KRAlertTableCellTest, ThresholdTriggerAndFrequencyLinesInTheUsersUnit) {
    struct Case {
        const char* name;
        int unit;
        fnd::Value changes;
        const char* threshold;
        const char* trigger;
        const char* frequency;
    };
    // The thresholds are in mph and are rounded after conversion: 10 mph is 8.69 knots and shows
    // as 9, 25 mph is 21.72 and shows as 22. A maximum of 0 stands for no upper limit. Of the
    // frequencies in minutes, 60 stays in minutes, 720 becomes 12 hours and 1440 becomes once a
    // day.
    const std::vector<Case> cases{
        {"10 to 25 mph in knots", 1, fnd::Value::object(), "9 kts   -   22 kts", "Average", "Every 60 min"},
        {"no maximum in m/s",
         2,
         {{"max_threshold", 0}, {"trigger", "Gust"}, {"frequency", 30}},
         "4 m/s   -   any m/s",
         "GUST",
         "Every 30 min"},
        {"mph, once a day", 3, {{"frequency", 1440}}, "10 mph   -   25 mph", "Average", "Once a day"},
        {"km/h, every 12 hours", 0, {{"frequency", 720}}, "16 km/h   -   40 km/h", "Average", "Every 12 hrs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is saved before the cell is filled because the threshold text is made from it:
        // 0 is km/h, 1 knots, 2 m/s and 3 mph.
        KRAPI::sharedKRAPI()->saveSettingsValue(c.unit, "units_wind_speed");
        const auto cell = KRAlertTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "alertTableViewCell");
        const auto alert = alertFrom(c.changes);
        cell->updateAlert(alert);
        EXPECT_EQ(cell->alert(), alert);
        EXPECT_EQ(cell->thresholdLabel()->text(), c.threshold);
        EXPECT_EQ(cell->triggerLabel()->text(), c.trigger);
        EXPECT_EQ(cell->frequencyLabel()->text(), c.frequency);
        // No case changes the directions, so sectors 0 and 4 of the base form must be on and the
        // others off.
        for (std::size_t index = 0; index < KRWindroseView::kSectorCount; ++index) {
            EXPECT_EQ(cell->windRoseView()->direction(index), index == 0 || index == 4) << index;
        }
    }
}

TEST_F(KRAlertTableCellTest, StateIconFollowsEnabledThenActive) {
    struct Case {
        bool enabled;
        bool active;
        const char* image;
    };
    // Enabled is decided first: a disabled alert gets the same icon whether it is active or not,
    // which is why the last two cases expect one image.
    for (const auto& c : std::vector<Case>{{true, true, "cell_alert_enabled_and_active_icon.png"},
                                           {true, false, "cell_alert_enabled_and_deactive_icon.png"},
                                           {false, true, "cell_alert_disabled_icon.png"},
                                           {false, false, "cell_alert_disabled_icon.png"}}) {
        SCOPED_TRACE(c.image);
        const auto cell = KRAlertTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "alertTableViewCell");
        cell->updateAlert(alertFrom({{"enabled", c.enabled}, {"active", c.active}}));
        EXPECT_EQ(cell->stateImageName(), c.image);
        // The name alone would still match if no image could be loaded under it.
        EXPECT_TRUE(cell->alertImageView()->image()) << "the icon is in the bundle";
    }
}

TEST_F(KRAlertTableCellTest, AMissingAlertIsReportedAndTheRowKeepsItsAlert) {
    const auto cell = KRAlertTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "alertTableViewCell");
    const auto alert = alertFrom(fnd::Value::object());
    cell->updateAlert(alert);
    // The null comes second on purpose: with an alert already in place, the test can tell a row
    // that keeps it from one that was emptied.
    cell->updateAlert(nullptr);
    EXPECT_EQ(cell->alert(), alert);
    EXPECT_EQ(assertionsFrom("KRAlertTableCell.cpp"), 1u);
}

TEST_F(KRAlertTableCellTest, RowRendersItsIconRoseAndLines) {
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "units_wind_speed");
    const auto cell = KRAlertTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "alertTableViewCell");
    cell->updateAlert(alertFrom({{"active", true}, {"directions", {8}}}));
    cell->setFrame({0, 0, 320, KRAlertTableCell::kRowHeight});
    // Two pixels are drawn for a point, hence the factor 2 in the coordinates below. The rose's
    // centre is at (244, 40), so the south probe is pixel (488, 96) and the north probe pixel
    // (488, 64).
    const auto image = ui::Renderer(2).render(*cell);
    ASSERT_TRUE(image);
    // Sector 8 (south) of the rose at (215, 11) is filled, north is not.
    const int sx = (215 + 29) * 2, sy = (11 + 29 + 8) * 2;
    const int nx = (215 + 29) * 2, ny = (11 + 29 - 8) * 2;
    EXPECT_TRUE(pixelIs(*image, sx, sy, gfx::Color::withWhite(130 / 255.0))) << describePixel(*image, sx, sy);
    // The fill of a chosen sector is 130/255, about 0.51, so a red value under 0.45 is clearly
    // darker than a filled sector.
    EXPECT_LT(image->colorAtPixel(nx, ny).red(), 0.45) << describePixel(*image, nx, ny);
    // The firing icon is green.
    int green = 0;
    // These are pixels too: the area covers points 15 to 50 across and 20.5 to 52.5 down. A
    // minimum count is used instead of an exact one, so the icon's soft edges do not matter.
    for (int y = 41; y < 105; ++y) {
        for (int x = 30; x < 100; ++x) {
            const auto pixel = image->colorAtPixel(x, y);
            green += pixel.green() > 0.6 && pixel.red() < 0.5 ? 1 : 0;
        }
    }
    EXPECT_GT(green, 100);
}

// However wide the row comes to be (a tablet either way up, turned after
// the row was made, beside the advertising column), its disclosure mark
// stands 20 points in from its right edge.
TEST_F(KRAlertTableCellTest, TheDisclosureMarkFollowsTheRowsWidth) {
    fnd::Device::setIdiom(fnd::DeviceIdiom::Tablet);
    const auto cell = KRAlertTableCell::initWithDataManager(KRAPI::sharedKRAPI(), "alertTableViewCell");
    cell->updateAlert(alertFrom({}));
    // One cell goes through the whole series and comes back to 768, so a position that was fixed
    // at creation or that piled up from earlier widths would show. At 864 the mark must start at x
    // 844 and end at 854.
    for (const double width : {768.0, 1024.0, 864.0, 768.0, 320.0}) {
        SCOPED_TRACE(width);
        cell->setFrame({0, 0, width, KRAlertTableCell::kRowHeight});
        cell->layoutIfNeeded();
        const auto mark = cell->tableIndicator();
        EXPECT_EQ(mark->convertRectToView(mark->bounds(), cell.get()), gfx::Rect(width - 20, 33, 10, 15));
    }
}

TEST_F(KRAlertTableCellTest, SentAlertsRowShowsTheDevicesCountsOfTheMomentItIsMade) {
    // This row is made before a device is set, so its label has to stay empty.
    EXPECT_EQ(KRAlertStatCell::initWithStyle(ui::TableViewCellStyle::Default, "alertStatTableViewCell")
                  ->statLabel()
                  ->text(),
              "")
        << "no device, no counts";
    KRAPI::sharedKRAPI()->setIphoneAlertDevice(KRAlertDevice::initWithAlertDeviceData(KRDataRow(fnd::Value{
        {"id", 3001}, {"alerts_enabled", true}, {"max_message_count", 200}, {"message_count", 17}})));
    const auto cell =
        KRAlertStatCell::initWithStyle(ui::TableViewCellStyle::Default, "alertStatTableViewCell");
    EXPECT_EQ(cell->statLabel()->text(), "Sent Alerts 17 / 200");
    // The label ends at 33 + 270 = 303, which is 17 points short of the 320 wide row. The right
    // alignment puts the end of the text at that edge.
    EXPECT_EQ(cell->statLabel()->frame(), gfx::Rect(33, 3, 320 - 50, 20));
    EXPECT_EQ(cell->statLabel()->textAlignment(), gfx::TextAlignment::Right);
    KRAPI::sharedKRAPI()->setIphoneAlertDevice(nullptr);
    cell->updateFrame();
    EXPECT_EQ(cell->statLabel()->text(), "Sent Alerts 17 / 200") << "the text is made once";
}

// A tablet held sideways shows the list beside the advertising column,
// narrower than the screen: the counts end inside the row, whether the list
// was that wide when the row was made or turned to it later.
TEST_F(KRAlertTableCellTest, SentAlertsRowKeepsItsCountsInsideTheRowsOwnWidth) {
    const velmora::test::HeldDevice sideways(fnd::DeviceIdiom::Tablet, fnd::InterfaceOrientation::LandscapeLeft);
    const auto window = showWindow();
    // The first width is 1024 - 160 = 864. The frame is set after the row was made, so the label
    // must follow it: at 864 it ends at 847.
    for (const double width : {1024.0 - 160, 768.0, 1024.0}) {
        SCOPED_TRACE(width);
        const auto cell =
            KRAlertStatCell::initWithStyle(ui::TableViewCellStyle::Default, "alertStatTableViewCell");
        cell->setFrame({0, 100, width, KRAlertStatCell::kRowHeight});
        window->addSubview(cell);
        window->layoutIfNeeded();
        EXPECT_EQ(cell->statLabel()->frame().maxX(), width - 17);
        const auto findings = ui::Driver(window).checkLayout();
        EXPECT_TRUE(findings.empty()) << ui::LayoutCheck::describe(findings);
        // The window is shared by the three widths, and a row left behind would lie under the next
        // one when the layout is checked.
        cell->removeFromSuperview();
    }
}

} // namespace alert_row_cells_test
