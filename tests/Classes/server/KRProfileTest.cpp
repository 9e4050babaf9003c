/*
 * Tests how a KRProfile is built, ordered, filled with spots and archived. A profile comes from a
 * server entry, from the meta data of a spot set, or from the local set-up for guests, which needs
 * no server data. Its spots are added and removed on the live object and are not part of the
 * archive, so a restored profile starts with an empty list. The helpers at the top build the
 * profiles and spots that most tests work on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/ScopeGuard.h"
#include "support/TemporaryResources.h"
#include "support/app/ReportRecorder.h"

namespace {

// Profiles made without an explicit id all share the 2, so tests that compare them can rely only
// on name and master.
std::shared_ptr<KRProfile> profileNamed(const std::string& name, bool master, std::uint64_t id = 2) {
    return KRProfile::initWithProfileData(
        fnd::Value{{"profile_id", id}, {"master", master}, {"alerts_enabled", false}, {"name", name}});
}

// No position is sent, so spots from this helper can be told apart only by id or by object.
std::shared_ptr<KRSpot> profileSpotWithID(std::uint64_t id) {
    return KRSpot::initWithSpotData(fnd::Value{{"spot_id", id},
                                               {"name", "Spot"},
                                               {"type", 1},
                                               {"spot_rank", 1},
                                               {"provider", 1},
                                               {"spot_status", 1}});
}

std::vector<std::string> profileNamesOf(const std::vector<std::shared_ptr<KRProfile>>& profiles) {
    std::vector<std::string> names;
    for (const auto& profile : profiles) {
        // A lost name shows up as "(none)" in the comparison, where dereferencing the empty
        // optional would be undefined.
        names.push_back(profile->name().value_or("(none)"));
    }
    return names;
}

TEST(KRProfileTest, SortingPutsMastersFirstThenNamesWithoutRegardToCase) {
    struct Case {
        std::vector<std::pair<std::string, bool>> profiles;
        std::vector<std::string> sorted;
    };
    // Zed leads the first list because it is the only master, although its name sorts last. In the
    // third, a comparison by bytes would put Évian before éclair, since the capital É has the
    // lower code. The expected order follows the second letters a, c and v, with case and accent
    // of the first set aside.
    const Case cases[] = {
        {{{"beta", false}, {"Alpha", false}, {"Zed", true}}, {"Zed", "Alpha", "beta"}},
        {{{"zulu", true}, {"beta", false}, {"Alpha", true}, {"alpine", false}},
         {"Alpha", "zulu", "alpine", "beta"}},
        {{{"Évian", false}, {"éclair", false}, {"Eagle", false}}, {"Eagle", "éclair", "Évian"}},
        {{{"Kite", false}}, {"Kite"}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<KRProfile>> profiles;
        for (const auto& [name, master] : c.profiles) {
            profiles.push_back(profileNamed(name, master));
        }
        std::sort(profiles.begin(), profiles.end(),
                  [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
        EXPECT_EQ(profileNamesOf(profiles), c.sorted);
    }
}

TEST(KRProfileTest, CompareIsAStrictWeakOrdering) {
    const auto masterA = profileNamed("a", true);
    const auto masterB = profileNamed("B", true);
    const auto otherA = profileNamed("A", false);
    const std::shared_ptr<KRProfile> all[] = {masterA, masterB, otherA, profileNamed("b", false)};
    // std::sort relies on this, as its behaviour is undefined if the order contradicts itself. The
    // loops go through all 16 pairs and ask that x comes before y exactly when y comes after x.
    for (const auto& x : all) {
        EXPECT_TRUE(x->compare(*x) == 0) << "irreflexive: " << *x->name();
        for (const auto& y : all) {
            EXPECT_EQ(x->compare(*y) < 0, y->compare(*x) > 0) << *x->name() << " / " << *y->name();
        }
    }
    EXPECT_TRUE(masterA->compare(*masterB) < 0);
    // Being a master outweighs the name: B comes before A here.
    EXPECT_TRUE(masterB->compare(*otherA) < 0);
    // Names that differ only in case are equal, so std::sort may leave two such profiles in either
    // order.
    EXPECT_TRUE(otherA->compare(*profileNamed("a", false)) == 0);
}

TEST(KRProfileTest, ContainsSpotGoesByIdButRemoveSpotByObject) {
    const auto profile = profileNamed("Home", false);
    const auto listed = profileSpotWithID(5);
    const auto sameID = profileSpotWithID(5);
    // setSpots takes the list as it is, with the same object in it twice. The check for spots
    // already held belongs to addSpot.
    profile->setSpots({profileSpotWithID(3), listed, listed});

    EXPECT_TRUE(profile->containsSpot(*sameID));
    EXPECT_FALSE(profile->containsSpot(*profileSpotWithID(6)));

    profile->removeSpot(sameID);
    EXPECT_EQ(profile->spots().size(), 3u);
    // The spot that merely shares the id removed nothing. The listed object takes both of its
    // entries with it in one call, leaving only spot 3.
    profile->removeSpot(listed);
    ASSERT_EQ(profile->spots().size(), 1u);
    EXPECT_EQ(profile->spots()[0]->spotID(), 3u);
    EXPECT_FALSE(profile->containsSpot(*sameID));
    profile->clearSpots();
    EXPECT_TRUE(profile->spots().empty());
}

TEST(KRProfileTest, AddSpotSkipsASpotTheProfileHolds) {
    const auto spotAt = [](std::uint64_t id, std::uint64_t type, double lat, double lon) {
        return KRSpot::initWithSpotData(fnd::Value{{"spot_id", id},
                                                   {"name", "Spot"},
                                                   {"type", type},
                                                   {"lat", lat},
                                                   {"lon", lon},
                                                   {"spot_rank", 1},
                                                   {"provider", 1},
                                                   {"spot_status", 1}});
    };
    struct Case {
        const char* name;
        std::shared_ptr<KRSpot> added;
        // Whether addSpot has to leave the list alone. Stations go by id: station 5 is held even
        // when sent with another position, and station 6 is not, although it lies exactly where 5
        // does. Points of the map all have id 0 and go by position, and type 100 matches 101.
        bool held;
    };
    // The profile holds station 5 and a point of the map saved from
    // (37.8, -122.45); the server gives such a place back with six decimals.
    const Case cases[] = {
        {"the same station, another object", spotAt(5, 1, 10, 10), true},
        {"another station", spotAt(6, 1, 37.8, -122.45), false},
        {"the point again, as the server gives it back", spotAt(0, 101, 37.799999, -122.450001), true},
        {"a point ten metres away", spotAt(0, 100, 37.8001, -122.45), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = profileNamed("Home", false);
        profile->addSpot(spotAt(5, 1, 37.8, -122.45));
        // The float literals reproduce the loss of a position kept in float: 37.8f is about
        // 37.7999992 and -122.45f about -122.449997. The point given back is off by roughly
        // 0.000004 degrees and has to match, while 0.0001 degrees is already another place.
        profile->addSpot(spotAt(0, 100, 37.8f, -122.45f));
        profile->addSpot(c.added);
        // Two spots are in the list beforehand, so 2 means that the addition was skipped and 3
        // that it was appended.
        EXPECT_EQ(profile->spots().size(), c.held ? 2u : 3u);
        EXPECT_TRUE(profile->containsSpot(*c.added));
    }
}

TEST(KRProfileTest, LocalProfileIsTheGuestsLocalisedFavourites) {
    velmora::test::TemporaryResources resources;
    resources.write("strings/en.json", R"({"Favorites": "Favorites"})");
    resources.write("strings/de.json", R"({"Favorites": "Favoriten"})");
    // The language is pinned only while the profile is made. The name is checked after the guard
    // has run, so it has to be looked up once at that point and then kept.
    const auto local = [] {
        fnd::LocalizedStrings::setLanguage("de");
        fnd::ScopeGuard unpin([] { fnd::LocalizedStrings::setLanguage(""); });
        return KRProfile::initLocalProfile();
    }();

    EXPECT_EQ(local->profileID(), KRProfile::kLocalProfileID);
    EXPECT_EQ(local->name(), "Favoriten");
    EXPECT_TRUE(local->isMaster());
    EXPECT_FALSE(local->alertsActive());
    EXPECT_TRUE(local->spots().empty());
}

TEST(KRProfileTest, ProfileDataReportsMissingFieldsWithoutAName) {
    velmora::test::ReportRecorder recorder;
    // master is null, and the flag for alerts and the name are absent. All three are reported in
    // the same way, and the profile is still created with false, false and no name.
    const auto profile = KRProfile::initWithProfileData(fnd::Value{{"profile_id", 12}, {"master", nullptr}});
    EXPECT_EQ(profile->profileID(), 12u);
    EXPECT_FALSE(profile->isMaster());
    EXPECT_FALSE(profile->alertsActive());
    EXPECT_EQ(profile->name(), std::nullopt);
    EXPECT_EQ(recorder.count(), 3u);
    // The report puts (null) where the description of the profile would stand, as there is no name
    // to describe it by.
    for (const char* field : {"master", "alerts_enabled", "name"}) {
        EXPECT_EQ(recorder.countContaining(std::string("Required data field \"") + field +
                                           "\" was not found in (null).\n"),
                  1u)
            << field;
    }

    const auto full = KRProfile::initWithProfileData(
        fnd::Value{{"profile_id", 3}, {"master", 1}, {"alerts_enabled", true}, {"name", "Bay"}});
    EXPECT_EQ(full->profileID(), 3u);
    EXPECT_TRUE(full->isMaster());
    EXPECT_TRUE(full->alertsActive());
    EXPECT_EQ(full->name(), "Bay");
}

TEST(KRProfileTest, MetaDataOfASpotSetNeverMakesAMaster) {
    velmora::test::ReportRecorder recorder;
    // master is sent as true on purpose and has to be ignored. Apart from profile_id, the meta
    // data has keys of its own, so an entry for initWithProfileData can't be passed here
    // unchanged.
    const auto profile = KRProfile::initWithProfileMetaData(fnd::Value{
        {"profile_id", 13}, {"profile_alerts_enabled", 1}, {"profile_name", "Coast"}, {"master", true}});
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_EQ(profile->profileID(), 13u);
    EXPECT_TRUE(profile->alertsActive());
    EXPECT_EQ(profile->name(), "Coast");
    EXPECT_FALSE(profile->isMaster());

    const auto missing = KRProfile::initWithProfileMetaData(fnd::Value::object());
    EXPECT_EQ(missing->profileID(), 0u);
    // The recorder still stood at 0 after the first profile, so these three belong to the empty
    // one: its id, alerts flag and name. The absent master is not reported.
    EXPECT_EQ(recorder.count(), 3u);
}

TEST(KRProfileTest, ArchiveKeepsTheProfileButNotItsSpots) {
    const auto profile = profileNamed("Weekend", true, 44);
    profile->setAlertsActive(true);
    // The spot is there so that the empty list of the copy proves something; without it the list
    // would have been empty from the start.
    profile->addSpot(profileSpotWithID(5));

    const auto copy =
        fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRProfile>(fnd::KeyedArchiver::archivedData(profile));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->profileID(), 44u);
    EXPECT_EQ(copy->name(), "Weekend");
    EXPECT_TRUE(copy->isMaster());
    EXPECT_TRUE(copy->alertsActive());
    EXPECT_TRUE(copy->spots().empty());

    // The same profile is changed and archived again. A missing name has to come back as missing
    // and not as empty text, and master has to follow its new value.
    profile->setName(std::nullopt);
    profile->setIsMaster(false);
    const auto nameless =
        fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRProfile>(fnd::KeyedArchiver::archivedData(profile));
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->name(), std::nullopt);
    EXPECT_FALSE(nameless->isMaster());
}

} // namespace
