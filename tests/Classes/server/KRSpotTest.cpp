/*
 * Builds spots from rows shaped like the server's, then checks their fields, reports, subtitle,
 * alert list and archived form. Most tests start from one complete row and change or remove a
 * single column, so a difference in the result can be traced to that column. A reading is a
 * separate object: building a spot directly from a row leaves it unset, and the tests attach it
 * before they look at the subtitle or the archive. Reports are counted with a ReportRecorder that
 * has to exist before the call under test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPISpotRequest.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/app/ReportRecorder.h"

namespace {

// The values differ from the fallbacks checked further down, for example sort order 3 against -1
// and type 1 against 0, so a column that was not read cannot pass unnoticed. The source message
// carries blanks, tags and a line break to exercise the clean-up.
fnd::Value completeSpotRow() {
    return {{"spot_id", 4521},
            {"fav_spot_id", 88},
            {"name", "Crissy Field"},
            {"source_message", "  <b>Data</b> by <a href=\"x\">network</a>\n"},
            {"status_message", " Late "},
            {"spot_message", "<p>Launch at the beach</p>"},
            {"type", 1},
            {"lat", 37.8053},
            {"lon", -122.4615},
            {"fav_sort_order", 3},
            {"spot_rank", 4.5},
            {"distance", 12.25},
            {"provider", 1},
            {"spot_status", 1},
            {"is_favorite", 1},
            {"wind_desc", "SW 18 mph"},
            {"dir", 225.6}};
}

// Takes the same row as the spot, since wind text and direction sit beside the spot's own columns;
// one change to a row can therefore feed both objects.
std::shared_ptr<KRObservation> observationOfSpotRow(const fnd::Value& row) {
    return KRObservation::initWithObservationData(KRDataRow(row), "f", "mph", nullptr);
}

// Alerts are built elsewhere; the spot only keeps them by identity, so
// distinct objects of any kind stand in for them here.
std::shared_ptr<KRAlert> standInAlert() {
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<KRAlert>(owner, reinterpret_cast<KRAlert*>(owner.get()));
}

TEST(KRSpotTest, ACompleteRowFillsEveryField) {
    velmora::test::ReportRecorder recorder;
    const auto spot = KRSpot::initWithSpotData(completeSpotRow());
    EXPECT_EQ(recorder.count(), 0u);

    EXPECT_EQ(spot->spotID(), 4521u);
    EXPECT_EQ(spot->favSpotID(), 88u);
    EXPECT_EQ(spot->name(), "Crissy Field");
    EXPECT_EQ(spot->sourceMessage(), "Data by network");
    // The status text keeps its blanks, unlike the source and spot messages, which are stripped.
    EXPECT_EQ(spot->statusMessage(), " Late ");
    EXPECT_EQ(spot->spotMessage(), "Launch at the beach");
    EXPECT_TRUE(spot->showSpotMessage());
    EXPECT_EQ(spot->type(), KRSpot::WeatherStation);
    // Positions carry single precision.
    EXPECT_EQ(spot->coordinate().latitude, static_cast<double>(37.8053f));
    EXPECT_EQ(spot->coordinate().longitude, static_cast<double>(-122.4615f));
    EXPECT_EQ(spot->userDefinedSortOrder(), 3);
    EXPECT_FLOAT_EQ(spot->spotRank(), 4.5f);
    EXPECT_FLOAT_EQ(spot->distanceInKM(), 12.25f);
    EXPECT_EQ(spot->provider(), 1u);
    EXPECT_EQ(spot->spotStatus(), KRSpot::Reporting);
    EXPECT_TRUE(spot->isFavorite());
    EXPECT_FALSE(spot->forceGraphReload());
    EXPECT_FALSE(spot->loadExtendedGraph());
    // The row holds wind columns, but reading a spot from it does not create the reading.
    EXPECT_EQ(spot->observation(), nullptr);
    EXPECT_EQ(spot->alerts(), std::nullopt);
    EXPECT_EQ(spot->title(), "Crissy Field");
}

TEST(KRSpotTest, EachMissingRequiredColumnIsReportedOnceAndReadsAsItsDefault) {
    // A null value must count as missing just like an absent column, so the cases use both forms.
    struct Case {
        const char* column;
        bool nullInstead;
    };
    const Case cases[] = {{"spot_id", false},   {"name", false},     {"type", true},
                          {"spot_rank", false}, {"provider", false}, {"spot_status", true}};
    for (const auto& c : cases) {
        fnd::Value row = completeSpotRow();
        if (c.nullInstead) {
            row[c.column] = nullptr;
        } else {
            row.erase(c.column);
        }
        // A new recorder for each pass starts the count at zero; one shared by the loop would add
        // up the reports of earlier columns.
        velmora::test::ReportRecorder recorder;
        const auto spot = KRSpot::initWithSpotData(row);
        ASSERT_NE(spot, nullptr);
        ASSERT_EQ(recorder.count(), 1u) << c.column;
        // The spot's description is the empty text, so nothing follows "in".
        EXPECT_EQ(recorder.countContaining(std::string("\nRequired data field \"") + c.column +
                                           "\" was not found in .\n"),
                  1u)
            << recorder.reports()[0].report;
        // Only the removed column may change. With "type" set to null the type reads 0, while the
        // ID stays 4521 and the name stays "Crissy Field".
        const std::string column = c.column;
        EXPECT_EQ(spot->spotID(), column == "spot_id" ? 0u : 4521u);
        EXPECT_EQ(spot->name(), column == "name" ? std::nullopt : std::optional<std::string>("Crissy Field"));
        EXPECT_EQ(spot->type(), column == "type" ? 0u : 1u);
        EXPECT_EQ(spot->spotRank(), column == "spot_rank" ? 0.0f : 4.5f);
        EXPECT_EQ(spot->provider(), column == "provider" ? 0u : 1u);
        EXPECT_EQ(spot->spotStatus(), column == "spot_status" ? 0u : 1u);
    }
}

TEST(KRSpotTest, OptionalColumnsFallBackWithoutReports) {
    // Holds the six required columns and a null sort order, and nothing else, so every other
    // getter checked here shows its fallback.
    const fnd::Value row = {
        {"spot_id", 9},     {"name", "Bare"},           {"type", 101}, {"spot_rank", 1}, {"provider", 3},
        {"spot_status", 4}, {"fav_sort_order", nullptr}};
    velmora::test::ReportRecorder recorder;
    const auto spot = KRSpot::initWithSpotData(row);
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_EQ(spot->favSpotID(), 0u);
    EXPECT_EQ(spot->userDefinedSortOrder(), -1);
    EXPECT_EQ(spot->sourceMessage(), std::nullopt);
    EXPECT_EQ(spot->statusMessage(), std::nullopt);
    EXPECT_EQ(spot->spotMessage(), std::nullopt);
    EXPECT_FALSE(spot->showSpotMessage());
    EXPECT_EQ(spot->coordinate().latitude, 0.0);
    EXPECT_EQ(spot->coordinate().longitude, 0.0);
    EXPECT_EQ(spot->distanceInKM(), 0.0f);
    EXPECT_FALSE(spot->isFavorite());
}

TEST(KRSpotTest, SortOrderTellsNullFromZero) {
    struct Case {
        fnd::Value value;
        std::int64_t order;
    };
    // Zero is a real position in the order and must not turn into the -1 that stands for no order.
    // Numbers sent as text are read too, so "2" gives 2.
    const Case cases[] = {{nullptr, -1}, {0, 0}, {7, 7}, {"2", 2}};
    for (const auto& c : cases) {
        fnd::Value row = completeSpotRow();
        row["fav_sort_order"] = c.value;
        EXPECT_EQ(KRSpot::initWithSpotData(row)->userDefinedSortOrder(), c.order) << c.value.dump();
    }
    fnd::Value row = completeSpotRow();
    // Leaving the column out gives the same -1 as sending null.
    row.erase("fav_sort_order");
    EXPECT_EQ(KRSpot::initWithSpotData(row)->userDefinedSortOrder(), -1);
}

TEST(KRSpotTest, MessagesLoseTheirTagsAndSurroundingWhiteSpace) {
    struct Case {
        fnd::Value sent;
        std::optional<std::string> kept;
    };
    // A message that was sent but holds only blanks or tags becomes an empty text, not none.
    // Entities stay as they were sent, and a "<" that no ">" closes is kept as ordinary text.
    const Case cases[] = {
        {"", ""},
        {" \n\t ", ""},
        {"\u00a0<i>Gusty</i> afternoons\u2028", "Gusty afternoons"},
        {"Wind &amp; waves < 2 m", "Wind &amp; waves < 2 m"},
        {"<br>", ""},
    };
    for (const auto& c : cases) {
        fnd::Value row = completeSpotRow();
        row["spot_message"] = c.sent;
        row["source_message"] = c.sent;
        // Both messages get the same input because they share the same clean-up rule.
        const auto spot = KRSpot::initWithSpotData(row);
        EXPECT_EQ(spot->spotMessage(), c.kept) << c.sent.dump();
        EXPECT_EQ(spot->sourceMessage(), c.kept) << c.sent.dump();
        EXPECT_TRUE(spot->showSpotMessage()) << "even an empty message is shown";
    }
}

TEST(KRSpotTest, ARowFromTheColumnTableReadsLikeItsDictionary) {
    const fnd::Value dictionary = completeSpotRow();
    fnd::Value names = fnd::Value::array();
    fnd::Value values = fnd::Value::array();
    // Splits the dictionary into two parallel arrays, so a value's position matches the position
    // of its column name. The order itself does not matter as long as both arrays grow together.
    for (const auto& [name, value] : dictionary.items()) {
        names.push_back(name);
        values.push_back(value);
    }
    const auto columns = KRDataRow::indexColumns(names);
    // The same initializer takes a table row here and a plain dictionary below; the two must read
    // alike.
    const auto fromTable = KRSpot::initWithSpotData(KRDataRow(columns, values));
    const auto fromDictionary = KRSpot::initWithSpotData(dictionary);
    EXPECT_EQ(fromTable->spotID(), fromDictionary->spotID());
    EXPECT_EQ(fromTable->name(), fromDictionary->name());
    EXPECT_EQ(fromTable->sourceMessage(), fromDictionary->sourceMessage());
    EXPECT_EQ(fromTable->coordinate().latitude, fromDictionary->coordinate().latitude);
    EXPECT_EQ(fromTable->userDefinedSortOrder(), fromDictionary->userDefinedSortOrder());
}

TEST(KRSpotTest, AMalformedValueMakesTheRowUnusable) {
    fnd::Value row = completeSpotRow();
    // A value of the wrong shape is treated more strictly than a missing one: a missing ID is
    // reported and reads as 0, while an array in its place throws.
    row["spot_id"] = fnd::Value::array({1, 2});
    EXPECT_THROW(KRSpot::initWithSpotData(row), KRException);
}

TEST(KRSpotTest, SubtitleShowsWindAndDirectionUnlessTheStationIsDown) {
    fnd::Value row = completeSpotRow();
    const auto spot = KRSpot::initWithSpotData(row);
    // The wind text is in the row, but without an attached reading there is no subtitle.
    EXPECT_EQ(spot->subtitle(), std::nullopt);

    spot->setObservation(observationOfSpotRow(row));
    // The direction 225.6 is cut to whole degrees, not rounded to 226.
    EXPECT_EQ(spot->subtitle(), "SW 18 mph (225°)");

    // The status is changed before both objects are built, and the row still holds a direction.
    // Its absence from the subtitle therefore comes from the status alone.
    row["spot_status"] = KRSpot::Down;
    const auto down = KRSpot::initWithSpotData(row);
    down->setObservation(observationOfSpotRow(row));
    EXPECT_EQ(down->subtitle(), "SW 18 mph");

    // A reading without wind text prints it the way reports print none.
    const auto quiet = KRSpot::initWithSpotData(completeSpotRow());
    // This row has a direction but no wind text.
    quiet->setObservation(observationOfSpotRow({{"dir", 10}}));
    EXPECT_EQ(quiet->subtitle(), "(null) (10°)");
}

TEST(KRSpotTest, SubtitleLeavesOutADirectionOffTheCompass) {
    struct Case {
        // The direction is kept as JSON source text, so "3e9" and "null" reach the parser exactly
        // as written.
        const char* name;
        const char* direction;
        std::optional<std::string> subtitle;
    };
    // Both ends of the circle are accepted: 0 and 360 are shown, 361 is not. The sign has to be
    // tested before the fraction is cut, because -0.5 would otherwise become 0 and be shown as
    // north.
    const Case cases[] = {
        {"north", "0", "NW 12 kts (0°)"},
        {"whole degrees are cut, not rounded", "359.9", "NW 12 kts (359°)"},
        {"full circle", "360", "NW 12 kts (360°)"},
        {"beyond 32 bits", "3e9", "NW 12 kts"},
        {"beyond the circle", "361", "NW 12 kts"},
        {"negative", "-0.5", "NW 12 kts"},
        {"missing", "null", "NW 12 kts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the reader the requests use, and back out of an archive.
        std::string replyText = R"({"data_names":["wind_desc","dir"],"data_values":[["NW 12 kts",)";
        // Closes the row, the list of rows and the object in that order. For "0" the row reads
        // ["NW 12 kts",0].
        replyText.append(c.direction).append("]]}");
        const auto reply = fnd::Value::parse(replyText);
        velmora::test::ReportRecorder recorder;
        // No reading is attached by hand here, so a subtitle can only appear if the request code
        // attaches one to the spot it builds.
        const auto spots = KRAPISpotRequest::spotsFromReply(reply, false);
        ASSERT_EQ(spots.size(), 1u);
        EXPECT_EQ(spots[0]->subtitle(), c.subtitle);
        // The stored copy must give the same subtitle, so a direction off the compass may not turn
        // into a valid one on its way through the archive.
        const auto stored =
            fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRSpot>(fnd::KeyedArchiver::archivedData(spots[0]));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->subtitle(), c.subtitle);
    }
}

TEST(KRSpotTest, AlertListIsNoneWhenEmpty) {
    const auto spot = KRSpot::initWithSpotData(completeSpotRow());
    {
        // Removing from a spot that has no list raises an assertion report. The block ends this
        // recorder before the next one starts.
        velmora::test::ReportRecorder recorder;
        spot->removeAlert(standInAlert());
        ASSERT_EQ(recorder.count(), 1u);
        EXPECT_NE(recorder.reports()[0].title.find(" Assert"), std::string::npos);
    }
    const auto first = standInAlert();
    const auto second = standInAlert();
    spot->addAlert(first);
    spot->addAlert(second);
    ASSERT_TRUE(spot->alerts().has_value());
    EXPECT_EQ(spot->alerts()->size(), 2u);

    velmora::test::ReportRecorder recorder;
    spot->removeAlert(first);
    spot->removeAlert(standInAlert());
    EXPECT_EQ(spot->alerts(), std::vector<std::shared_ptr<KRAlert>>{second});
    // Taking out the last alert drops the list itself, so callers see none, not an empty vector.
    spot->removeAlert(second);
    EXPECT_EQ(spot->alerts(), std::nullopt);
    EXPECT_EQ(recorder.count(), 0u);

    spot->addAlert(first);
    spot->clearAlerts();
    EXPECT_EQ(spot->alerts(), std::nullopt);
}

TEST(KRSpotTest, ArchiveKeepsIdentityPositionReadingAndSortOrderOnly) {
    fnd::Value row = completeSpotRow();
    // These two columns feed the reading only. The pressure of 1012 comes back from the archived
    // reading as 101200 Pa, a factor of 100.
    row["timestamp"] = "2014-03-05 14:07:00";
    row["pres"] = 1012;
    const auto spot = KRSpot::initWithSpotData(row);
    spot->setObservation(observationOfSpotRow(row));
    // Set after the build so that current state and row differ: the archive must hold 12, not the
    // row's 3. The two flags are raised so that finding them false in the copy proves they were
    // not stored.
    spot->setUserDefinedSortOrder(12);
    spot->setForceGraphReload(true);
    spot->setLoadExtendedGraph(true);
    spot->addAlert(standInAlert());

    const auto copy =
        fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRSpot>(fnd::KeyedArchiver::archivedData(spot));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->spotID(), 4521u);
    EXPECT_EQ(copy->favSpotID(), 88u);
    EXPECT_EQ(copy->name(), "Crissy Field");
    // Compared with the original spot because both carry the rounded float; the row's literal
    // 37.8053 would not match.
    EXPECT_EQ(copy->coordinate().latitude, spot->coordinate().latitude);
    EXPECT_EQ(copy->coordinate().longitude, spot->coordinate().longitude);
    EXPECT_EQ(copy->distanceInKM(), 12.25f);
    EXPECT_EQ(copy->spotRank(), 4.5f);
    EXPECT_EQ(copy->type(), 1u);
    EXPECT_EQ(copy->provider(), 1u);
    EXPECT_EQ(copy->spotStatus(), 1u);
    EXPECT_TRUE(copy->isFavorite());
    EXPECT_EQ(copy->userDefinedSortOrder(), 12);
    ASSERT_NE(copy->observation(), nullptr);
    EXPECT_EQ(copy->observation()->windDescString(), "SW 18 mph");
    EXPECT_EQ(copy->observation()->pressureInPa(), 101200.0);

    // From here on the fields are not archived. The original had messages, raised flags and an
    // alert, so each empty value below shows that the copy starts afresh.
    EXPECT_EQ(copy->sourceMessage(), std::nullopt);
    EXPECT_EQ(copy->statusMessage(), std::nullopt);
    EXPECT_EQ(copy->spotMessage(), std::nullopt);
    EXPECT_FALSE(copy->showSpotMessage());
    EXPECT_FALSE(copy->forceGraphReload());
    EXPECT_FALSE(copy->loadExtendedGraph());
    EXPECT_EQ(copy->alerts(), std::nullopt);
}

TEST(KRSpotTest, AGuestsSpotListRoundTripsInOrder) {
    fnd::Value other = completeSpotRow();
    other["spot_id"] = 7;
    other["name"] = "Other";
    // The two spots differ in ID and name, which lets the checks below tell a swapped order from
    // the right one.
    const std::vector<std::shared_ptr<KRSpot>> spots{KRSpot::initWithSpotData(completeSpotRow()),
                                                     KRSpot::initWithSpotData(other)};
    const auto copies =
        fnd::KeyedUnarchiver::unarchiveListOfClass<KRSpot>(fnd::KeyedArchiver::archivedDataWithList(spots));
    ASSERT_TRUE(copies.has_value());
    ASSERT_EQ(copies->size(), 2u);
    EXPECT_EQ((*copies)[0]->spotID(), 4521u);
    EXPECT_EQ((*copies)[1]->name(), "Other");
    // A spot stored without a reading must come back without one, not with an empty reading.
    EXPECT_EQ((*copies)[1]->observation(), nullptr);
}

} // namespace
