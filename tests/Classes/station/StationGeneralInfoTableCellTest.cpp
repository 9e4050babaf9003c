/*
 * Checks how a station page's top row turns a spot and its latest reading into an image, its angle
 * and four labels. Spots are built from a small description, put into the cell and read back from
 * its views. One cell is filled again and again within a test, so leftovers of an earlier filling
 * would show up as failures. The time line also depends on a setting kept in KRAPI, which is read
 * when the cell is filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/StationGeneralInfoTableCell.h"
#include "SXLibrary/TableViewController/SXScreenTest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace station_top_row_test {

// The defaults describe a reporting station with a full reading, so a case names just what
// differs. Named fields have to follow the order of declaration here, as C++ requires.
struct SpotShape {
    std::uint64_t type = KRSpot::WeatherStation;
    // In the cases below, 1 selects the premium images and the default 3 the standard ones.
    std::uint64_t provider = 3;
    std::uint64_t status = KRSpot::Reporting;
    bool reading = true;
    std::optional<double> average = 12.5;
    std::optional<double> direction = 270;
};

std::shared_ptr<KRSpot> shapedSpot(const SpotShape& shape) {
    const fnd::Value row{{"spot_id", 42},
                         {"name", "Harbour"},
                         {"type", shape.type},
                         {"provider", shape.provider},
                         {"spot_status", shape.status},
                         {"spot_rank", 1.0}};
    auto spot = KRSpot::initWithSpotData(KRDataRow(row));
    // Without a reading the spot gets no observation at all, which is a different case from a
    // reading whose values are null.
    if (shape.reading) {
        fnd::Value reading{{"timestamp", "2015-06-01 18:00:00+0000"},
                           {"wind_desc", "W 12 kts"},
                           {"atemp", 64.2},
                           {"pres", 101300.0}};
        // A missing value is sent as an explicit null under its key. Both branches are wrapped so
        // that the conditional has one type.
        reading["avg"] = shape.average ? fnd::Value(*shape.average) : fnd::Value(nullptr);
        reading["dir"] = shape.direction ? fnd::Value(*shape.direction) : fnd::Value(nullptr);
        // The pattern has to match the timestamp above, including its zone "+0000".
        const fnd::DateFormatter input("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc());
        spot->setObservation(KRObservation::initWithObservationData(KRDataRow(reading), "F", "kts", &input));
    }
    return spot;
}

class StationGeneralInfoTableCellTest : public velmora::test::SXScreenTest {};

TEST_F(StationGeneralInfoTableCellTest, FillsEachFormOfTheTopRow) {
    struct Case {
        const char* name;
        SpotShape shape;
        std::int32_t mode;
        const char* image;
        // The angle runs from 0 to 360, as a wind direction does, and is folded before it is
        // compared.
        double turnDegrees;
        // The image's left edge. The check adds 20 to get its centre, so 8 is expected at 28 and
        // 20 at 40.
        double imageX;
        std::string label1;
        bool numberShown;
    };
    // A down station has its image turned by 90 whatever the wind, and its text leaves out the 270
    // that the reading does have. Without an average the arrow and text stay and the number alone
    // is hidden.
    const Case cases[] = {
        {"reporting station", {}, 0, "cell_arrow_standard.png", 270, 8, "W 12 kts (270°)", true},
        {"own network", {.provider = 1}, 0, "cell_arrow_premium.png", 270, 8, "W 12 kts (270°)", true},
        {"down station", {.status = KRSpot::Down}, 0, "cell_down_standard.png", 90, 8, "W 12 kts", false},
        {"late without direction",
         {.status = KRSpot::Late, .direction = std::nullopt},
         0,
         "cell_dot_pdd_late.png",
         0,
         8,
         "W 12 kts",
         true},
        {"own network without direction",
         {.provider = 1, .direction = std::nullopt},
         0,
         "cell_dot_premium.png",
         0,
         8,
         "W 12 kts",
         true},
        {"no average",
         {.average = std::nullopt},
         0,
         "cell_arrow_standard.png",
         270,
         8,
         "W 12 kts (270°)",
         false},
        {"no reading", {.reading = false}, 0, "cell_dot_pdd.png", 0, 8, "", false},
        {"nowcast point",
         {.type = KRSpot::NowcastPoint},
         0,
         "cell_arrow_nowcast",
         270,
         8,
         "W 12 kts (270°)",
         true},
        {"nowcast offer",
         {.type = KRSpot::NowcastPoint},
         1,
         "vs_square",
         0,
         20,
         "No weather station here.",
         false},
    };
    // Made once for the whole list, so each case also has to undo what the one before it set.
    const auto cell =
        StationGeneralInfoTableCell::initWithStyle(ui::TableViewCellStyle::Default, "GenInfoCell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell->setTableCell(shapedSpot(c.shape), {0, 0, 320, 480}, c.mode);
        EXPECT_EQ(cell->imageName(), c.image);
        // atan2 gives angles from -180 to 180, so an expected 270 is compared as 270 - 360 = -90,
        // while 90 stays as it is.
        EXPECT_NEAR(std::atan2(cell->image()->transform().b, cell->image()->transform().a) * 180 / M_PI,
                    c.turnDegrees > 180 ? c.turnDegrees - 360 : c.turnDegrees, 1e-6);
        EXPECT_NEAR(cell->image()->center().x, c.imageX + 20, 1e-6);
        EXPECT_EQ(cell->label1()->text(), c.label1);
        EXPECT_EQ(!cell->label4()->isHidden(), c.numberShown);
        EXPECT_EQ(cell->label3()->isHidden(), c.mode == 1);
        EXPECT_EQ(cell->contentView()->subviews().size(), 5u) << "a refill replaces the views";
    }
    cell->setTableCell(shapedSpot({.average = 12.5}), {0, 0, 320, 480});
    EXPECT_EQ(cell->label4()->text(), "13") << "halves round up";
    // Server numbers that no whole number holds show as missing.
    cell->setTableCell(shapedSpot({.average = 3e9, .direction = 3e9}), {0, 0, 320, 480});
    // 3e9 is above 2,147,483,647, the largest signed 32-bit number. The direction drops out of the
    // text and the average out of the number, while the wind description stays.
    EXPECT_EQ(cell->label1()->text(), "W 12 kts");
    EXPECT_TRUE(cell->label4()->isHidden());
    EXPECT_EQ(cell->label4()->text(), "");
    cell->setTableCell(shapedSpot({.type = KRSpot::NowcastPoint}), {0, 0, 320, 480}, 1);
    EXPECT_EQ(cell->label2()->text(), "Tap to show Nowcast");
    cell->setTableCell(shapedSpot({.type = KRSpot::UserDefinedSpot}), {0, 0, 320, 480});
    EXPECT_NE(cell->label2()->text().find("Experimental data.  No weather station here."), std::string::npos);
    // The reading's pressure of 101300 is shown divided by 100.
    EXPECT_NE(cell->label2()->text().find("Pres: 1013"), std::string::npos) << cell->label2()->text();
}

// With the setting at 1 the line shows the reading's own time, with 0 its age. The cell is filled
// again after each change, because the change alone does not touch the label.
TEST_F(StationGeneralInfoTableCellTest, TimeLineFollowsTheTimeDisplaySetting) {
    const auto cell =
        StationGeneralInfoTableCell::initWithStyle(ui::TableViewCellStyle::Default, "GenInfoCell");
    const auto spot = shapedSpot({});
    KRAPI::sharedKRAPI()->saveSettingsValue(1, "time_display");
    cell->setTableCell(spot, {0, 0, 320, 480});
    EXPECT_EQ(cell->label3()->text(), spot->observation()->timestampString().value_or(""));
    KRAPI::sharedKRAPI()->saveSettingsValue(0, "time_display");
    cell->setTableCell(spot, {0, 0, 320, 480});
    // The age depends on the current time, so the test asks just for a text that is neither the
    // timestamp nor empty.
    EXPECT_NE(cell->label3()->text(), spot->observation()->timestampString().value_or(""));
    EXPECT_FALSE(cell->label3()->text().empty()) << "the reading's age";
}

} // namespace station_top_row_test
