#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileAddProfileRequest.h"
#include "Classes/server/KRAPIProfileAddSpotToProfileRequest.h"
#include "Classes/server/KRAPIProfileDeleteProfileRequest.h"
#include "Classes/server/KRAPIProfileGetProfilesRequest.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPIProfileRemoveSpotFromProfileRequest.h"
#include "Classes/server/KRAPIProfileSortSpotsInProfileRequest.h"
#include "Classes/server/KRAPIProfileUpdateProfileRequest.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "support/app/ReportRecorder.h"

namespace {

// Ends in a slash because the method name is appended directly.
constexpr const char* kProfilePath = "/krengine/rest/profile/";

// Builds a spot from a data row, the way a server row would be read. The zero default for
// favSpotID stands for a spot without a favourite id.
std::shared_ptr<KRSpot> profileTestSpot(std::uint64_t spotID, std::optional<std::string> name,
                                        std::uint64_t type = KRSpot::WeatherStation,
                                        std::uint64_t favSpotID = 0) {
    fnd::Value row{{"spot_id", spotID}, {"fav_spot_id", favSpotID}, {"type", type}, {"spot_rank", 1.0},
                   {"provider", 1},     {"spot_status", 1}};
    // The key is present in both cases: a spot without a name carries a null value, not a missing
    // column.
    row["name"] = name ? fnd::Value(*name) : fnd::Value();
    return KRSpot::initWithSpotData(KRDataRow(row));
}

// Creates only the client's object; the server hears nothing of it. A test can therefore pair a
// known id with a new name, such as 502 with another title, and pass that to the update request to
// ask for a rename.
std::shared_ptr<KRProfile> serverProfileNamed(std::uint64_t profileID, const std::string& name,
                                              bool master = false) {
    return KRProfile::initWithProfileData(KRDataRow(fnd::Value{
        {"profile_id", profileID}, {"name", name}, {"master", master}, {"alerts_enabled", false}}));
}

// Reads the stored archive and not a profile object, because the two can differ. Order is kept,
// and a spot without a name appears as nullopt.
std::vector<std::optional<std::string>> storedFavoriteNames() {
    std::vector<std::optional<std::string>> names;
    for (const auto& spot : KRAPIProfileLocalSpots::load()) {
        names.push_back(spot->name());
    }
    return names;
}

// Successes and failures raise the same counter, so answered() returns on either outcome and the
// tests have to judge the result from the request or from what the server recorded. The status is
// noted only when a profile list succeeds, so after other callbacks lastStatus still holds its
// earlier value.
class ProfileRequestRecorder : public KRAPIProfileGetProfilesRequestDelegate,
                               public KRAPIProfileAddProfileRequestDelegate,
                               public KRAPIProfileUpdateProfileRequestDelegate,
                               public KRAPIProfileDeleteProfileRequestDelegate {
public:
    void profileListRequestSucceeded(KRAPIProfileGetProfilesRequest& request) override {
        ++calls;
        lastStatus = request.statusCode();
    }
    void profileListRequestFailed() override { ++calls; }
    void addProfileSucceeded() override { ++calls; }
    void addProfileFailed() override { ++calls; }
    void updateProfileSucceeded() override { ++calls; }
    void updateProfileFailed() override { ++calls; }
    void deleteProfileSucceeded() override { ++calls; }
    void deleteProfileFailed() override { ++calls; }

    int calls = 0;
    std::int64_t lastStatus = 0;
};

class KRAPIProfileRequestTest : public velmora::test::StandinServerTest {
protected:
    // The shared KRAPI outlives the fixture, so a sign-in or an active profile left in it would
    // change how the next test's requests behave.
    void TearDown() override {
        auto api = KRAPI::sharedKRAPI();
        api->setAccessLevel(0);
        api->setActiveProfile(nullptr);
        StandinServerTest::TearDown();
    }

    // The same token has to be known on both sides: the server's session accepts it, and KRAPI
    // finds it in its settings under tl_token. If the session refuses it, ASSERT_TRUE leaves this
    // function before the access level is raised, but the calling test goes on.
    void signIn() {
        const std::string token = session().issueToken();
        ASSERT_TRUE(session().signIn(token, "tester"));
        KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
        KRAPI::sharedKRAPI()->setAccessLevel(1);
    }

    // The count is taken before start() so that a callback arriving while the request is still
    // being started is not missed. The check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value; after a timeout the request is still handed back.
    template <typename Start> auto answered(Start start) {
        const int before = recorder->calls;
        auto request = start();
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return recorder->calls > before; }));
        return request;
    }

    // Polls the request itself, as the spot requests are started without a delegate. A null
    // request, which is what a local profile gives, fails here before the lambda could dereference
    // it.
    template <typename Request> void waitFor(const std::shared_ptr<Request>& request) {
        ASSERT_TRUE(request);
        EXPECT_TRUE(fnd::MainLoop::main().pumpUntil([&] { return request->isFinished(); }));
    }

    // If nothing was recorded, the test is marked as failed and an empty request is returned, so
    // the caller's checks still run without touching back() of an empty list.
    standin::Request lastSent(const std::string& method) {
        const auto requests = server().recordedRequests(kProfilePath + method);
        EXPECT_FALSE(requests.empty()) << method;
        return requests.empty() ? standin::Request{} : requests.back();
    }

    // Asks through the client's own list request, so a repeated call may be answered from the
    // cache. Clear the cache first when the profiles have changed since the last call.
    std::vector<std::string> serverProfileNames() {
        auto list = answered([&] { return KRAPIProfileGetProfilesRequest::requestWithDelegate(recorder); });
        std::vector<std::string> names;
        for (const auto& profile : list->receivedProfiles()) {
            names.push_back(profile->name().value_or("(none)"));
        }
        return names;
    }

    velmora::test::TempHome home;
    std::shared_ptr<ProfileRequestRecorder> recorder = std::make_shared<ProfileRequestRecorder>();
};

TEST_F(KRAPIProfileRequestTest, SignedInUserListsTheProfilesOfTheAccount) {
    signIn();
    auto request = answered([&] { return KRAPIProfileGetProfilesRequest::requestWithDelegate(recorder); });
    EXPECT_FALSE(request->manualRequest());
    // Has to be an ASSERT, since the lines below index both entries.
    ASSERT_EQ(request->receivedProfiles().size(), 2u);
    EXPECT_EQ(request->receivedProfiles()[0]->profileID(), 501u);
    EXPECT_TRUE(request->receivedProfiles()[0]->isMaster());
    EXPECT_EQ(request->receivedProfiles()[1]->name(), "North Sea Trip");
}

TEST_F(KRAPIProfileRequestTest, ProfileListKeepsTheReadableEntriesOfASuccess) {
    // Two of the four entries cannot be read: one is plain text, the other has an array as its id.
    // Only A and C should come through.
    const std::string entries =
        R"("profiles":[{"profile_id":1,"name":"A","master":1,"alerts_enabled":0},"text",
                                    {"profile_id":[2],"name":"B","master":0,"alerts_enabled":0},
                                    {"profile_id":3,"name":"C","master":0,"alerts_enabled":1}])";
    const std::string path = std::string(kProfilePath) + "getProfiles";
    // Pairs a status code with the number of profiles expected. Status 0 gives two of the four
    // entries; 6 and 11 give none although the reply carries the same entries.
    const std::pair<int, std::size_t> cases[] = {{0, 2u}, {6, 0u}, {11, 0u}};
    for (const auto& [status, count] : cases) {
        SCOPED_TRACE(status);
        KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
        server().setReply(path, standin::Reply{.status = 200,
                                               .body = R"({"status":{"status_code":)" +
                                                       std::to_string(status) + "}," + entries + "}"});
        // Made anew in each round, so the two reports from status 0 do not count towards the
        // rounds after it.
        velmora::test::ReportRecorder reports;
        auto request =
            answered([&] { return KRAPIProfileGetProfilesRequest::requestWithDelegate(recorder); });
        // The recorder sets lastStatus in the success callback alone, so this also shows that a
        // reply with status 6 or 11 is delivered as a success.
        EXPECT_EQ(recorder->lastStatus, status);
        EXPECT_EQ(request->receivedProfiles().size(), count);
        // One report for each unreadable entry. No reports for the other codes means that their
        // entries were not even tried.
        EXPECT_EQ(reports.countContaining("Exception on profile creation. Caught"), status == 0 ? 2u : 0u);
    }
}

TEST_F(KRAPIProfileRequestTest, ProfileNamesReachTheServerAsTyped) {
    signIn();
    // Sent raw, the & would end the parameter and the + could be read back as a space.
    const std::string created = "Kite & Surf = fun+";
    answered([&] { return KRAPIProfileAddProfileRequest::requestWithProfileName(created, recorder); });
    const auto add = lastSent("addProfile");
    EXPECT_EQ(add.queryValue("name"), created);
    // The decoded value alone would not show how it was encoded. The raw text pins it: space is
    // %20, & is %26, = is %3D and + is %2B.
    EXPECT_NE(add.rawQuery.find("name=Kite%20%26%20Surf%20%3D%20fun%2B"), std::string::npos) << add.rawQuery;
    EXPECT_EQ(serverProfileNames(), (std::vector<std::string>{"Favorites", "North Sea Trip", created}));

    // A bare % would be taken for the start of an escape, so "50%" has to travel as 50%25.
    const std::string renamed = "Wind 50% & more";
    answered([&] {
        return KRAPIProfileUpdateProfileRequest::requestWithProfile(serverProfileNamed(502, renamed),
                                                                    recorder);
    });
    const auto update = lastSent("updateProfile");
    EXPECT_EQ(update.queryValue("name"), renamed);
    EXPECT_EQ(update.queryValue("profile_id"), "502");
    EXPECT_NE(update.rawQuery.find("name=Wind%2050%25%20%26%20more"), std::string::npos) << update.rawQuery;
    // The profile list was already fetched above; a cached copy of it would still show the old
    // name.
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
    EXPECT_EQ(serverProfileNames(), (std::vector<std::string>{"Favorites", renamed, created}));
}

TEST_F(KRAPIProfileRequestTest, ProfileChangesAreNeverAnsweredFromTheCache) {
    // Both rounds send the same values, so a cached answer in the second would leave a count at 1
    // instead of 2. Nobody is signed in, and it does not matter whether the server accepts the
    // changes, because the recorder counts failures too.
    for (int round = 0; round < 2; ++round) {
        answered([&] { return KRAPIProfileAddProfileRequest::requestWithProfileName("Same", recorder); });
        answered([&] {
            return KRAPIProfileUpdateProfileRequest::requestWithProfile(serverProfileNamed(7, "Same"),
                                                                        recorder);
        });
        answered([&] {
            return KRAPIProfileDeleteProfileRequest::requestWithProfile(serverProfileNamed(7, "Same"),
                                                                        recorder);
        });
    }
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/addProfile"), 2u);
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/updateProfile"), 2u);
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/deleteProfile"), 2u);
    EXPECT_EQ(lastSent("deleteProfile").queryValue("profile_id"), "7");
}

TEST_F(KRAPIProfileRequestTest, AddingASpotNamesTheProfileAndItsType) {
    signIn();
    auto api = KRAPI::sharedKRAPI();
    auto profile = serverProfileNamed(502, "North Sea Trip");
    auto spot = profileTestSpot(4711, "Pier", KRSpot::TideStation);
    auto request = KRAPIProfileAddSpotToProfileRequest::requestWithSpot(spot, profile);
    waitFor(request);
    const auto withProfile = lastSent("addSpotToProfile");
    EXPECT_EQ(withProfile.queryValue("profile_id"), "502");
    EXPECT_EQ(withProfile.queryValue("spot_id"), "4711");
    EXPECT_EQ(withProfile.queryValue("spot_types"), "10");
    // Adding to a profile also changes the client: this profile becomes the active one and takes
    // the spot into its own list.
    EXPECT_EQ(api->activeProfile(), profile);
    EXPECT_TRUE(profile->containsSpot(*spot));

    // Without this the profile from the first request would still be active, and the check below
    // could not tell whether adding without a profile sets one.
    api->setActiveProfile(nullptr);
    waitFor(KRAPIProfileAddSpotToProfileRequest::requestWithSpot(profileTestSpot(12, "Jetty"), nullptr));
    const auto withoutProfile = lastSent("addSpotToProfile");
    EXPECT_EQ(withoutProfile.queryValue("spot_id"), "12");
    EXPECT_FALSE(withoutProfile.hasQuery("profile_id"));
    EXPECT_FALSE(withoutProfile.hasQuery("spot_types"));
    EXPECT_FALSE(api->activeProfile());
    // Signed in, the device keeps no favourites of its own.
    EXPECT_TRUE(storedFavoriteNames().empty());
}

TEST_F(KRAPIProfileRequestTest, RemovingAUserDefinedSpotNamesItsFavouriteId) {
    signIn();
    auto profile = serverProfileNamed(501, "Favorites", true);
    waitFor(KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(profileTestSpot(33, "Bay"), profile));
    auto sent = lastSent("removeSpotFromProfile");
    EXPECT_EQ(sent.queryValue("profile_id"), "501");
    EXPECT_EQ(sent.queryValue("spot_id"), "33");
    EXPECT_FALSE(sent.hasQuery("fav_spot_id"));

    // A user-defined spot has no spot id of its own, here 0, so the favourite id 9001 identifies
    // it. The two keys exclude each other: an ordinary spot is sent as spot_id alone, this one as
    // fav_spot_id alone.
    waitFor(KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(
        profileTestSpot(0, "Secret Reef", KRSpot::UserDefinedSpot, 9001), profile));
    sent = lastSent("removeSpotFromProfile");
    EXPECT_EQ(sent.queryValue("fav_spot_id"), "9001");
    EXPECT_FALSE(sent.hasQuery("spot_id"));
    EXPECT_EQ(KRAPI::sharedKRAPI()->activeProfile(), profile);
}

TEST_F(KRAPIProfileRequestTest, SortingSendsTheFavouriteIdsInOrder) {
    auto profile = serverProfileNamed(501, "Favorites", true);
    // The favourite ids 5, 9, 2 are neither ascending nor equal to the spot ids 1, 2, 3, so the
    // expected "5,9,2" proves both which id is sent and that the list order is kept.
    const KRAPIProfileSortSpotsInProfileRequest::SpotList spots{
        profileTestSpot(1, "A", KRSpot::WeatherStation, 5),
        profileTestSpot(2, "B", KRSpot::WeatherStation, 9),
        profileTestSpot(3, "C", KRSpot::WeatherStation, 2)};
    waitFor(KRAPIProfileSortSpotsInProfileRequest::requestSortSpots(spots, profile));
    const auto sent = lastSent("sortSpotsInProfile");
    EXPECT_EQ(sent.queryValue("fav_spot_id_list"), "5,9,2");
    EXPECT_EQ(sent.queryValue("profile_id"), "501");

    // The order of a local profile is no concern of the server: no request is created, and the
    // count below stays at 1.
    EXPECT_FALSE(
        KRAPIProfileSortSpotsInProfileRequest::requestSortSpots(spots, KRProfile::initLocalProfile()));
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/sortSpotsInProfile"), 1u);

    // Created only now, so that it counts just the two calls below. A missing list gives an empty
    // string, a null spot is skipped without leaving a stray comma, and together they make two
    // reports.
    velmora::test::ReportRecorder reports;
    EXPECT_EQ(KRAPIProfileSortSpotsInProfileRequest::favoriteSpotIDList(std::nullopt), "");
    EXPECT_EQ(KRAPIProfileSortSpotsInProfileRequest::favoriteSpotIDList(
                  KRAPIProfileSortSpotsInProfileRequest::SpotList{spots[0], nullptr, spots[2]}),
              "5,2");
    EXPECT_EQ(reports.count(), 2u);
}

TEST_F(KRAPIProfileRequestTest, GuestFavouritesAreKeptByName) {
    auto api = KRAPI::sharedKRAPI();
    auto local = KRProfile::initLocalProfile();
    auto alpha = profileTestSpot(1, "Alpha");
    // Spot 3 repeats the name of spot 1 and is not stored. Spots 4 and 5 both are, since two
    // missing names do not count as the same name. That leaves four stored out of five added.
    for (const auto& spot : {alpha, profileTestSpot(2, "Bravo"), profileTestSpot(3, "Alpha"),
                             profileTestSpot(4, std::nullopt), profileTestSpot(5, std::nullopt)}) {
        EXPECT_FALSE(KRAPIProfileAddSpotToProfileRequest::requestWithSpot(spot, local));
    }
    using Names = std::vector<std::optional<std::string>>;
    EXPECT_EQ(storedFavoriteNames(), (Names{"Alpha", "Bravo", std::nullopt, std::nullopt}));
    EXPECT_EQ(KRAPIProfileLocalSpots::load()[0]->spotID(), 1u) << "the first of a name stays";
    EXPECT_EQ(local->spots().size(), 5u) << "the profile object itself takes every spot";
    EXPECT_EQ(api->activeProfile(), local);

    // Another object of the same name removes the stored copy.
    EXPECT_FALSE(
        KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(profileTestSpot(99, "Alpha"), local));
    EXPECT_EQ(storedFavoriteNames(), (Names{"Bravo", std::nullopt, std::nullopt}));
    // Spot 99 shares nothing but its name with what was added. The store matches by name and drops
    // its Alpha, while the profile object keeps all five spots.
    EXPECT_EQ(local->spots().size(), 5u);
    // This time the spot is one the profile took in, so its list shrinks from five to four. The
    // store has no Alpha left to remove and stays at three.
    EXPECT_FALSE(KRAPIProfileRemoveSpotFromProfileRequest::requestWithSpot(alpha, local));
    EXPECT_EQ(local->spots().size(), 4u);

    // What a restart would read back.
    fnd::SettingsSuite reread(KRAPI::userDefaults()->filePath());
    const auto archive = reread.dataForKey(KRAPIProfileLocalSpots::kSettingsKey);
    // These checks are ASSERTs because archive and spots are dereferenced right after them.
    ASSERT_TRUE(archive);
    const auto spots = fnd::KeyedUnarchiver::unarchiveListOfClass<KRSpot>(*archive);
    ASSERT_TRUE(spots);
    ASSERT_EQ(spots->size(), 3u);
    EXPECT_EQ((*spots)[0]->name(), "Bravo");

    EXPECT_EQ(server().requestCount("/krengine/rest/profile/addSpotToProfile"), 0u);
    EXPECT_EQ(server().requestCount("/krengine/rest/profile/removeSpotFromProfile"), 0u);
}

TEST_F(KRAPIProfileRequestTest, UnreadableFavouritesCountAsNone) {
    // Plain text in place of an archive must read as an empty list. The add that follows then
    // starts from nothing and replaces the text with an archive that can be read again, holding
    // Alpha alone.
    KRAPI::userDefaults()->setData(KRAPIProfileLocalSpots::kSettingsKey, "not an archive");
    EXPECT_TRUE(KRAPIProfileLocalSpots::load().empty());
    EXPECT_FALSE(KRAPIProfileAddSpotToProfileRequest::requestWithSpot(profileTestSpot(1, "Alpha"),
                                                                      KRProfile::initLocalProfile()));
    EXPECT_EQ(storedFavoriteNames(), (std::vector<std::optional<std::string>>{"Alpha"}));
}

} // namespace
