/*
 * Builds search results from small server dictionaries and checks what each getter gives back,
 * which fields fall back, and what an archive round trip keeps. A ReportRecorder stands before the
 * build in the tests that count reports, so the reports made while a row is read are the ones
 * counted. The last test turns to the position and texts that a container has before anything is
 * put into it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRSearchResult.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/KRSpotContainer.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/app/ReportRecorder.h"

namespace {

TEST(KRSearchResultTest, SearchMetaDataIsReadWithSinglePrecision) {
    velmora::test::ReportRecorder recorder;
    const auto result = KRSearchResult::initWithSearchResultData(fnd::Value{{"search_lat", 37.8053},
                                                                            {"search_lon", -122.4615},
                                                                            {"search_dist", 110},
                                                                            {"spot_count", 14},
                                                                            {"accuracy", 3}});
    EXPECT_EQ(recorder.count(), 0u);
    // 37.8053 has no exact binary form. The coordinate passes through a float and is widened
    // again, so comparing with the plain double literal would fail; the cast repeats that loss.
    EXPECT_EQ(result->center().latitude, static_cast<double>(37.8053f));
    EXPECT_EQ(result->center().longitude, static_cast<double>(-122.4615f));
    EXPECT_EQ(result->distanceInKM(), 110u);
    EXPECT_EQ(result->spotCount(), 14u);
    EXPECT_EQ(result->accuracy(), 3u);
    EXPECT_TRUE(result->adjustZoomLevelAfterSearch());
    EXPECT_TRUE(result->spots().empty());
}

TEST(KRSearchResultTest, OnlyTheSpotCountIsRequired) {
    velmora::test::ReportRecorder recorder;
    const auto result = KRSearchResult::initWithSearchResultData(fnd::Value{{"search_dist", 50}});
    EXPECT_EQ(result->center().latitude, 0.0);
    EXPECT_EQ(result->center().longitude, 0.0);
    EXPECT_EQ(result->spotCount(), 0u);
    EXPECT_EQ(result->accuracy(), 0u);
    // Latitude, longitude and accuracy are absent as well, yet one report is made: those three
    // fall back to zero silently.
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(
        recorder.countContaining("\nRequired data field \"spot_count\" was not found in KRSearchResult.\n"),
        1u);

    const auto none = KRSearchResult::initWithNoResults();
    EXPECT_EQ(none->center().latitude, 0.0);
    EXPECT_EQ(none->distanceInKM(), 0u);
    EXPECT_EQ(none->spotCount(), 0u);
    EXPECT_TRUE(none->adjustZoomLevelAfterSearch());
}

TEST(KRSearchResultTest, ArchiveDropsSpotsAndTheZoomFlag) {
    // 21.5 and -158.25 are exact in single precision, so the checks below need no float cast.
    const auto result = KRSearchResult::initWithSearchResultData(fnd::Value{{"search_lat", 21.5},
                                                                            {"search_lon", -158.25},
                                                                            {"search_dist", 100},
                                                                            {"spot_count", 2},
                                                                            {"accuracy", 1}});
    // These changes move the object away from its row. The count must come back as 9, not the
    // row's 2, while the flag must return as true, which shows that it is not stored.
    result->setAdjustZoomLevelAfterSearch(false);
    result->setSpotCount(9);
    result->spots().push_back(KRSpot::initWithSpotData(fnd::Value{{"spot_id", 1}}));

    const auto copy = fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRSearchResult>(
        fnd::KeyedArchiver::archivedData(result));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->center().latitude, 21.5);
    EXPECT_EQ(copy->center().longitude, -158.25);
    EXPECT_EQ(copy->distanceInKM(), 100u);
    EXPECT_EQ(copy->spotCount(), 9u);
    EXPECT_EQ(copy->accuracy(), 1u);
    EXPECT_TRUE(copy->spots().empty());
    EXPECT_TRUE(copy->adjustZoomLevelAfterSearch());
}

TEST(KRSpotContainerTest, AContainerSitsNearThePoleWithoutTexts) {
    const auto container = KRSpotContainer::init();
    // This is the float nearest to 89.9 widened to double, so a plain 89.9 would not compare
    // equal.
    EXPECT_EQ(container->coordinate().latitude, 89.9000015258789);
    EXPECT_EQ(container->coordinate().longitude, 0.0);
    EXPECT_EQ(container->title(), std::nullopt);
    EXPECT_EQ(container->subtitle(), std::nullopt);
    EXPECT_TRUE(container->spots().empty());
    // Profiles and search results are placed the same way.
    EXPECT_EQ(KRSearchResult::initWithNoResults()->coordinate().latitude, 89.9000015258789);
}

} // namespace
