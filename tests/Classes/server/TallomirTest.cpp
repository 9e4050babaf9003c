#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Classes/server/Alert.h"
#include "Classes/server/AlertDevice.h"
#include "Classes/server/AlertDevices.h"
#include "Classes/server/AlertRecord.h"
#include "Classes/server/AlertRecords.h"
#include "Classes/server/Alerts.h"
#include "Classes/server/Bulletin.h"
#include "Classes/server/Bulletins.h"
#include "Classes/server/Container.h"
#include "Classes/server/Forecast.h"
#include "Classes/server/ForecastMap.h"
#include "Classes/server/Forecasts.h"
#include "Classes/server/Gauge.h"
#include "Classes/server/Graph.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/ModelRun.h"
#include "Classes/server/ModelSet.h"
#include "Classes/server/OperationalForecast.h"
#include "Classes/server/Profile.h"
#include "Classes/server/Profiles.h"
#include "Classes/server/Session.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "Classes/server/User.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"
#include "platform/net/UrlCache.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/OperationalForecastService.h"

namespace tallomir_test {

using Pairs = fnd::UrlEscape::Pairs;

// Starts with a slash because recorded requests are looked up by path, for example
// "/krengine/rest/" + "spot/getSpotSetBySearch".
constexpr const char* kRestRoot = "/krengine/rest/";
// The tests expect these two ids to belong to the profiles named "Favorites" and "North Sea Trip",
// the only two a signed-in tester starts with.
constexpr std::int32_t kMasterProfile = 501;
constexpr std::int32_t kTripProfile = 502;

// The keys of a request in the order sent.
std::vector<std::string> keysOf(const standin::Request& request) {
    // Repeated keys are kept, which matters for session/authUser, where tl_token is expected
    // twice.
    std::vector<std::string> keys;
    for (const auto& pair : request.queryPairs) {
        keys.push_back(pair.first);
    }
    return keys;
}

// Takes the first list by value and extends that copy, so the shared key groups below stay
// unchanged and calls can be nested.
std::vector<std::string> concatenated(std::vector<std::string> first,
                                      const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A forecast map of the bay at `date`, as a map screen of a phone asks for it.
ForecastMap bayForecastMap(const std::string& date) {
    ForecastMap map;
    map.setCenterLat(37.8);
    map.setCenterLon(-122.4);
    map.setZoom(8);
    map.setWidth(320);
    map.setHeight(240);
    map.setModel_id(7);
    map.setDate(date);
    return map;
}

// Key groups in the order the client sends them. Spot operations send both after their own keys,
// others just the unit group. The comparisons are ordered, so moving a key here changes what the
// tests demand.
const std::vector<std::string> kSpotGroup = {"spot_types", "search_dist", "sort", "num_per_page", "page"};
const std::vector<std::string> kUnitGroup = {"units_wind", "units_distance", "units_temp", "format", "v"};

// Console lines at every level, kept while it lives.
class CapturedConsole {
public:
    // The old level is saved by the initializer, before the body lowers it to Debug. Lines
    // captured earlier are cleared before capturing starts, so a search finds only lines written
    // during this object's life.
    CapturedConsole() : previousLevel_(fnd::Log::minimumLevel()) {
        fnd::Log::setMinimumLevel(fnd::LogLevel::Debug);
        fnd::Log::clearCaptured();
        fnd::Log::captureForTests(true);
    }
    // Runs also when a failed assertion leaves the test early, so the changed log level doesn't
    // carry over into the next test.
    ~CapturedConsole() {
        fnd::Log::captureForTests(false);
        fnd::Log::setMinimumLevel(previousLevel_);
    }
    // A copy would restore the level a second time and stop the capture while the first object
    // still needs it.
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;

    bool anyLineContains(const std::string& fragment) const {
        const auto lines = fnd::Log::capturedLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    }

private:
    fnd::LogLevel previousLevel_;
};

class TallomirTest : public velmora::test::StandinServerTest {
protected:
    // The base class goes first, because the token is issued by the session service reached
    // through it. Storing it here means that a test's first request already carries a token the
    // server knows.
    void SetUp() override {
        StandinServerTest::SetUp();
        useToken(session().issueToken());
    }

    // Written to the settings rather than to a client, so it also takes effect for clients that
    // exist already.
    void useToken(const std::string& token) { KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token"); }
    // An absent token and an empty one both read as "".
    std::string storedToken() { return KRAPI::userDefaults()->stringForKey("tl_token").value_or(""); }

    // Signs in on the server's side, without a client request, so nothing is recorded for
    // session/authUser. A failed assertion here leaves just this helper, not the calling test, and
    // the token then isn't stored.
    void signIn() {
        const std::string token = session().issueToken();
        ASSERT_TRUE(session().signIn(token, "tester"));
        useToken(token);
    }

    // Makes a client from the configured key on each call. Search settings such as spot types
    // belong to the client, so a new one starts from the defaults.
    std::shared_ptr<Tallomir> client() { return Tallomir::initWithKey(fnd::AppConfig::apiKey()); }

    // Gives the newest recorded request for one operation, for example "spot/getSpotSetBySearch".
    // With none recorded it marks the test as failed but returns an empty request, so that back()
    // isn't called on an empty list.
    standin::Request lastRequest(const std::string& serviceAndMethod) {
        const auto requests = server().recordedRequests(kRestRoot + serviceAndMethod);
        EXPECT_FALSE(requests.empty()) << serviceAndMethod;
        return requests.empty() ? standin::Request{} : requests.back();
    }

    // Fetches the full list from the server on each call, so it shows the effect of a change just
    // made. It also adds a profile/getProfiles request, which then is the one lastRequest finds
    // for that path. A null pointer means that no profile has the name.
    std::shared_ptr<Profile> profileNamed(const std::string& name) {
        const auto profiles = client()->getProfiles(0);
        for (const auto& profile : profiles->profiles()) {
            if (profile->name() == name) {
                return profile;
            }
        }
        return nullptr;
    }

    // As a member it is built before SetUp writes the token to the settings and destroyed after
    // TearDown.
    velmora::test::TempHome home;
};

TEST_F(TallomirTest, AddressesStartWithTheStoredTokenAndEndWithFormatAndVersion) {
    struct Case {
        const char* name;
        std::function<void(Tallomir&)> configure;
        // Empty parameters stand for the usual spot request: the loop then fills in the client's
        // spot and unit pairs.
        Pairs parameters;
        // Without the token, format and version, which the loop adds around these pairs for every
        // case.
        Pairs expected;
    };
    // What a client sends when nothing is set. The first case shows that an empty text and a 0
    // count as not set: setSearchDist(0) still sends 100.
    const Pairs defaults = {{"spot_types", "1"},      {"search_dist", "100"}, {"sort", "windspeed"},
                            {"num_per_page", "100"},  {"page", "1"},          {"units_wind", "mph"},
                            {"units_distance", "mi"}, {"units_temp", "f"}};
    const Case cases[] = {
        {"empty and zero fields send the defaults",
         [](Tallomir& tl) {
             tl.setSpotTypes("");
             tl.setSearchDist(0);
         },
         {},
         defaults},
        {"set fields are sent",
         [](Tallomir& tl) {
             tl.setSpotTypes("101");
             tl.setSearchDist(105);
             tl.setSortType("star");
             tl.setRecordsPerPage(25);
             tl.setPageNumber(2);
             tl.setWindUnit("kts");
             tl.setTempUnit("c");
             tl.setDistUnit("km");
         },
         {},
         {{"spot_types", "101"},
          {"search_dist", "105"},
          {"sort", "star"},
          {"num_per_page", "25"},
          {"page", "2"},
          {"units_wind", "kts"},
          {"units_distance", "km"},
          {"units_temp", "c"}}},
        {"an image format asks for the raw reply",
         [](Tallomir&) {},
         {{"image_format", "png"}},
         {{"image_format", "png"}}},
        {"a value that merely mentions an image format stays one value",
         [](Tallomir&) {},
         {{"name", "x&image_format=gif"}},
         {{"name", "x&image_format=gif"}}},
    };
    useToken("token-one");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tl = client();
        c.configure(*tl);
        Pairs parameters = c.parameters;
        // The pairs come from the client after configure has run, so they show its settings; the
        // image cases pass their own pairs and skip this.
        if (parameters.empty()) {
            parameters = tl->spotServiceSpecificArray();
            const Pairs units = tl->extrasArray();
            parameters.insert(parameters.end(), units.begin(), units.end());
        }
        const std::string url = tl->urlForService("spot/", "getSpotSetByLatLon", parameters);
        const std::string prefix =
            fnd::AppConfig::serverBaseAddress() + "krengine/rest/spot/getSpotSetByLatLon?";
        // Checked first, since the comparison below cuts the prefix off by length and would parse
        // nonsense if the address began otherwise.
        ASSERT_EQ(url.substr(0, prefix.size()), prefix);
        Pairs expected = {{"tl_token", "token-one"}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // Decided by the key and not by searching the text. For the pair name =
        // "x&image_format=gif" the key is "name", so the format expected stays "json".
        const bool image = c.parameters.size() == 1 && c.parameters[0].first == "image_format";
        expected.emplace_back("format", image ? "raw" : "json");
        expected.emplace_back("v", "1.3");
        // Compares decoded pairs. An unescaped & inside a value would split it, and the list would
        // have one pair too many.
        EXPECT_EQ(fnd::UrlEscape::parseQuery(url.substr(prefix.size())), expected);
    }

    useToken("token-two");
    EXPECT_NE(client()->urlForService("spot/", "getSpotSetByLatLon", {}).find("tl_token=token-two&"),
              std::string::npos)
        << "the token is read afresh for each address";
}

TEST_F(TallomirTest, NamesAndTextsArriveExactlyAsTyped) {
    signIn();
    // Each name holds characters that could be lost on the way: &, =, +, % and ; or / have a
    // meaning in addresses, a plus may decode to a space, and the others need several bytes in
    // UTF-8.
    const char* names[] = {
        "Sun & Fun", "a=b", "1+1 Beach", "100% wind", "Zürich Süd", "Baie d'Audierne ☀", "semi;colon/slash?"};
    auto tl = client();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(tl->addProfile(name)->statusCode(), 0);
        // queryValue gives the name as the server understood it after decoding, so this covers the
        // client's escaping; the lookup by name then covers storing and reading back.
        EXPECT_EQ(lastRequest("profile/addProfile").queryValue("name"), name);
        ASSERT_TRUE(profileNamed(name)) << "the server stored the name as typed";

        // The name is pasted into the JSON text without JSON escaping. That works as long as no
        // name in the list contains a double quote or a backslash.
        const std::string options = std::string(R"({"lat":1,"lon":2,"zoom":3,"note":")") + name + "\"}";
        ASSERT_EQ(tl->addContainerToProfile(fnd::Value(kTripProfile), "Map", options, name)->statusCode(), 0);
        const auto trip = tl->getProfiles(kTripProfile);
        ASSERT_EQ(trip->profiles().size(), 1u);
        // Each pass adds another container to the same profile, so the one just saved is the last.
        const auto& saved = trip->profiles()[0]->containers().back();
        EXPECT_EQ(saved->name(), name);
        const auto stored =
            server().recordedRequests(std::string(kRestRoot).append("profile/addContainerToProfile"));
        EXPECT_EQ(stored.back().queryValue("options"), options);
    }
}

TEST_F(TallomirTest, SessionOperationsKeepTheTokenInTheSettings) {
    // Made before the first client call, so the checks at the end cover the log lines of the whole
    // sequence.
    CapturedConsole console;
    auto tl = client();
    // Starts from no token at all, so a token in the settings afterwards can only have come from
    // getToken.
    useToken("");
    const auto fresh = tl->getToken();
    EXPECT_EQ(fresh->status()->statusCode(), 0);
    ASSERT_TRUE(fresh->token());
    EXPECT_EQ(storedToken(), *fresh->token());
    EXPECT_EQ(keysOf(lastRequest("session/getToken")),
              (std::vector<std::string>{"tl_token", "tl_apikey", "format", "v"}));
    // Compares pointers: the client holds the very session object it returned.
    EXPECT_EQ(tl->session(), fresh);

    const auto checked = tl->checkToken();
    EXPECT_EQ(checked->status()->statusCode(), 0);
    EXPECT_EQ(checked->user()->accessLevel(), 0) << "an anonymous session";

    // A refused sign-in must not get in the way of the one that follows on the same client.
    const auto wrong = tl->authUser("tester", "not-the-password");
    EXPECT_EQ(wrong->status()->statusCode(), 4);
    const auto signedIn = tl->authUser("tester", "breeze-2014");
    EXPECT_EQ(signedIn->status()->statusCode(), 0);
    EXPECT_EQ(signedIn->user()->username(), "tester");
    EXPECT_EQ(signedIn->user()->accessLevel(), 1);
    const auto signInRequest = lastRequest("session/authUser");
    // The token is expected twice, once at the start as in every address and once among the
    // operation's own keys. Both must be the token from getToken, as the next two checks show.
    EXPECT_EQ(keysOf(signInRequest),
              (std::vector<std::string>{"tl_token", "tl_token", "tl_user", "tl_pass", "format", "v"}));
    EXPECT_EQ(signInRequest.queryPairs[0].second, signInRequest.queryPairs[1].second);
    EXPECT_EQ(signInRequest.queryPairs[0].second, *fresh->token());

    // Copied before the purge, because purgeToken changes the stored token and the old one is
    // needed to ask the server about it.
    const std::string signedInToken = storedToken();
    const auto purged = tl->purgeToken();
    EXPECT_EQ(purged->status()->statusCode(), 0);
    EXPECT_FALSE(session().isKnownToken(signedInToken));
    EXPECT_NE(storedToken(), signedInToken) << "a new anonymous session follows the sign-out";
    EXPECT_TRUE(session().isKnownToken(storedToken()));

    // Makes the server forget a token the client still has stored. The call itself reports the
    // refusal, code 2, but leaves a new, known token behind, so the next request can work.
    const std::string forgotten = storedToken();
    session().forgetToken(forgotten);
    const auto refused = tl->checkToken();
    EXPECT_EQ(refused->status()->statusCode(), 2);
    EXPECT_TRUE(session().isKnownToken(storedToken())) << "a refused token is replaced";

    // Proves that requests were logged at all; without it the checks for absent secrets would also
    // pass on an empty log.
    EXPECT_TRUE(console.anyLineContains("Request URL: "));
    EXPECT_TRUE(console.anyLineContains("tl_pass=(redacted)"));
    EXPECT_FALSE(console.anyLineContains("breeze-2014"));
    EXPECT_FALSE(console.anyLineContains(signedInToken));
    EXPECT_FALSE(console.anyLineContains(fnd::AppConfig::apiKey()));
}

TEST_F(TallomirTest, SpotOperationsSendTheirKeysAndReadTheSpotTable) {
    signIn();
    struct Case {
        const char* name;
        std::function<std::shared_ptr<SpotSet>(Tallomir&)> call;
        const char* method;
        // Only the operation's own keys. The loop puts tl_token before them and the spot and unit
        // groups after them.
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"search",
         [](Tallomir& tl) { return tl.getSpotSetBySearch("37.8,-122.45"); },
         "spot/getSpotSetBySearch",
         {"search"}},
        {"position",
         [](Tallomir& tl) { return tl.getSpotSetByLatLon(37.8f, -122.45f); },
         "spot/getSpotSetByLatLon",
         {"lat", "lon"}},
        {"profile",
         [](Tallomir& tl) { return tl.getSpotSetByProfile(kMasterProfile, 37.8, -122.45); },
         "spot/getSpotSetByProfile",
         {"profile_id", "lat", "lon"}},
        {"map box",
         [](Tallomir& tl) { return tl.getSpotSetByZoomLevel(38.2f, -121.9f, 37.3f, -122.8f, 10, 40, 40); },
         "spot/getSpotSetByZoomLevel",
         {"lat_min", "lat_max", "lon_min", "lon_max", "zoom", "marker_h", "marker_w"}},
        {"list of forecast points",
         [](Tallomir& tl) {
             tl.setSpotTypes("101");
             return tl.getSpotSetByList("37.5:-122.5");
         },
         "spot/getSpotSetByList",
         {"spot_list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so that the spot types set by one case don't reach another.
        auto tl = client();
        const auto set = c.call(*tl);
        ASSERT_TRUE(set->status());
        EXPECT_EQ(set->status()->statusCode(), 0);
        EXPECT_FALSE(set->spots().empty());
        // Guards the loop over the spots below, which would check nothing for an empty set.
        EXPECT_GT(set->spot_count(), 0);
        EXPECT_EQ(set->units_wind(), "mph");
        const auto request = lastRequest(c.method);
        EXPECT_EQ(keysOf(request),
                  concatenated(concatenated(concatenated({"tl_token"}, c.keys), kSpotGroup), kUnitGroup));
        for (const auto& spot : set->spots()) {
            EXPECT_TRUE(spot->name());
        }
    }

    auto tl = client();
    EXPECT_EQ(tl->getSpotSetBySearch("37.8,-122.45")->accuracy(), 3);
    // The position goes through a float: 37.8f printed with %f is 37.799999, not 37.800000. The
    // expected text is therefore made from the same float.
    EXPECT_EQ(lastRequest("spot/getSpotSetByLatLon").queryValue("lat"), fnd::format("%f", 37.8f));
    EXPECT_EQ(tl->getSpotSetByProfile(kMasterProfile, 0, 0)->profile_name(), "Favorites");
    tl->setSpotTypes("101");
    // One point in the list gives one spot. The list form is latitude, a colon, then longitude.
    const auto nowcast = tl->getSpotSetByList("10.5:-20.25");
    ASSERT_EQ(nowcast->spots().size(), 1u);
    EXPECT_EQ(nowcast->spots()[0]->type(), 100);
    // Looks at the raw query, since the decoded value would be the same whether or not the colon
    // had been escaped.
    EXPECT_NE(lastRequest("spot/getSpotSetByList").rawQuery.find("spot_list=10.5%3A-20.25&"),
              std::string::npos)
        << "the colon travels escaped";
}

TEST_F(TallomirTest, ProfilesListTheirSavedContainers) {
    signIn();
    auto tl = client();
    // Id 0 asks for all profiles and sends no profile_id key, as the key list below shows.
    const auto all = tl->getProfiles(0);
    EXPECT_EQ(all->status()->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("profile/getProfiles")), concatenated({"tl_token"}, kUnitGroup));
    ASSERT_EQ(all->profiles().size(), 2u);
    const Profile& master = *all->profiles()[0];
    EXPECT_EQ(master.profile_id(), kMasterProfile);
    EXPECT_TRUE(master.master());
    EXPECT_TRUE(master.my_profile());
    EXPECT_EQ(master.spot_count(), 5);
    EXPECT_EQ(master.map_count(), 1);
    EXPECT_GT(master.lat_max(), master.lat_min());
    // The order of containers matters from here on: the map is read at index 0 and the forecast at
    // index 1.
    ASSERT_EQ(master.containers().size(), 2u);
    const Container& map = *master.containers()[0];
    EXPECT_EQ(map.container_id(), 8001);
    EXPECT_EQ(map.container_type_id(), "Map");
    ASSERT_TRUE(map.options());
    EXPECT_FLOAT_EQ(map.options()->lat(), 37.75f);
    EXPECT_EQ(map.options()->zoom(), 10);
    EXPECT_TRUE(map.options()->overlays()->radar());
    const Container& briefing = *master.containers()[1];
    // What the options hold depends on the container's type: a map has a position, zoom and
    // overlays, this type has a forecast id.
    EXPECT_EQ(briefing.container_type_id(), "Operational Forecast");
    EXPECT_EQ(briefing.options()->forecastId(), 812);

    const auto trip = tl->getProfiles(kTripProfile);
    ASSERT_EQ(trip->profiles().size(), 1u);
    EXPECT_EQ(trip->profiles()[0]->name(), "North Sea Trip");
    // Index 1 is the first key after tl_token.
    EXPECT_EQ(lastRequest("profile/getProfiles").queryPairs[1],
              (std::pair<std::string, std::string>{"profile_id", "502"}));
}

TEST_F(TallomirTest, ContainersAreSavedLoadedChangedAndRemoved) {
    signIn();
    auto tl = client();
    // getContainer takes its id as a Value, so a number works here and the same kind of id as text
    // works for the copy below.
    const auto original = tl->getContainer(fnd::Value(8001));
    ASSERT_TRUE(original);
    EXPECT_EQ(original->name(), "Bay Area Radar");

    // Saves an existing container into another profile. The server gives the copy an id of its
    // own, which is why the trip profile is read back to learn it.
    ASSERT_EQ(tl->addContainerToProfile(*original, kTripProfile)->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("profile/addContainerToProfile")),
              concatenated({"tl_token", "profile_id", "container_type_id", "options", "name"}, kUnitGroup));
    const auto trip = tl->getProfiles(kTripProfile)->profiles()[0];
    ASSERT_EQ(trip->containers().size(), 1u);
    const std::int32_t copyId = trip->containers()[0]->container_id();
    const auto copy = tl->getContainer(fnd::Value(std::to_string(copyId)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->profile_id(), kTripProfile);
    // Comparing the JSON text covers every option that is written out, including ones this test
    // never names.
    EXPECT_EQ(copy->options()->jsonString(), original->options()->jsonString()) << "written back unchanged";

    // A copy of the options, so the container read before keeps its zoom while 12 is sent to the
    // server.
    auto changed = *copy->options();
    changed.setZoom(12);
    ASSERT_EQ(tl->updateProfileContainer(copyId, changed.jsonString(), "Bay at 12")->statusCode(), 0);
    const auto updated = tl->getContainer(fnd::Value(copyId));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name(), "Bay at 12");
    EXPECT_EQ(updated->options()->zoom(), 12);

    ASSERT_EQ(tl->removeContainerFromProfile(copyId)->statusCode(), 0);
    EXPECT_FALSE(tl->getContainer(fnd::Value(copyId))) << "no container once it is removed";
    // Removing the same container again is answered with 11, the code these tests also expect for
    // an unknown spot or forecast.
    EXPECT_EQ(tl->removeContainerFromProfile(copyId)->statusCode(), 11);
    // Options that aren't valid JSON are refused by the server with 12; the client passes them on
    // as given.
    EXPECT_EQ(tl->addContainerToProfile(fnd::Value(kTripProfile), "Map", "{not json", "Broken")->statusCode(),
              12);
}

TEST_F(TallomirTest, ProfilesAndTheirSpotsChange) {
    signIn();
    auto tl = client();
    ASSERT_EQ(tl->copyProfile(kMasterProfile, "Favorites Copy")->statusCode(), 0);
    const auto copy = profileNamed("Favorites Copy");
    ASSERT_TRUE(copy);
    // The copy brings the spots and both containers along, not just the name.
    EXPECT_EQ(copy->spot_count(), 5);
    EXPECT_EQ(copy->containers().size(), 2u);
    // The client takes a 32-bit id, while the profile returns a wider one.
    ASSERT_EQ(tl->deleteProfile(static_cast<std::int32_t>(copy->profile_id()))->statusCode(), 0);
    EXPECT_FALSE(profileNamed("Favorites Copy"));

    const auto bay = tl->getSpotSetByLatLon(37.8f, -122.45f);
    ASSERT_FALSE(bay->spots().empty());
    EXPECT_EQ(tl->addSpotToProfile(bay->spots()[0]->spot_id(), kTripProfile)->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("profile/addSpotToProfile")),
              concatenated({"tl_token", "spot_id", "profile_id"}, kUnitGroup));
    EXPECT_EQ(profileNamed("North Sea Trip")->spot_count(), 3);

    // With no name and profile 0, the client leaves out both keys instead of sending empty values.
    // The server then picks the profile.
    EXPECT_EQ(tl->addSpotToProfileByLatLon(37.1, -122.3, std::nullopt, 0)->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("profile/addSpotToProfile")),
              concatenated({"tl_token", "lat", "lon"}, kUnitGroup));
    EXPECT_EQ(tl->addSpotToProfileByLatLon(37.2, -122.4, "(37.2000,-122.4000)", kTripProfile)->statusCode(),
              0);
    EXPECT_EQ(keysOf(lastRequest("profile/addSpotToProfile")),
              concatenated({"tl_token", "lat", "lon", "name", "profile_id"}, kUnitGroup));
    // Of the two positions added, the one without a profile landed here, 5 + 1 = 6; the other went
    // to the trip profile.
    EXPECT_EQ(profileNamed("Favorites")->spot_count(), 6);

    // Takes the id of the favourite, such as 9001, and not the station's spot_id. An unknown id
    // gives 11.
    EXPECT_EQ(tl->renameFavoritedSpot(9001, "Hidden Reef")->statusCode(), 0);
    EXPECT_EQ(tl->renameFavoritedSpot(1, "Nowhere")->statusCode(), 11);
    const auto favorites = tl->getSpotSetByProfile(kMasterProfile, 0, 0);
    const bool renamed = std::any_of(favorites->spots().begin(), favorites->spots().end(),
                                     [](const auto& spot) { return spot->name() == "Hidden Reef"; });
    EXPECT_TRUE(renamed);
    // The order is a comma-separated list of favourite ids, first to last, so 9002 must lead the
    // next reading of the profile.
    EXPECT_EQ(tl->sortSpotsInProfile(kMasterProfile, "9002,9001")->statusCode(), 0);
    EXPECT_EQ(tl->getSpotSetByProfile(kMasterProfile, 0, 0)->spots()[0]->fav_spot_id(), 9002);
}

TEST_F(TallomirTest, ModelsAndTheirForecastsAtAPoint) {
    auto tl = client();
    // The corners are passed as maximum latitude and longitude, then minimum latitude and
    // longitude, the same order as the keys expected below.
    const auto bay = tl->getAvailableModelsByArea(38.2f, -121.9f, 37.3f, -122.8f);
    EXPECT_EQ(bay->status()->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("model/getAvailableModelsByArea")),
              concatenated({"tl_token", "max_lat", "max_lon", "min_lat", "min_lon"}, kUnitGroup));
    EXPECT_EQ(bay->local_timezone(), "Etc/GMT+8");
    // A set, because the order in which the server lists the models is not part of the check.
    std::set<std::int32_t> ids;
    for (const auto& model : bay->models()) {
        ids.insert(model->model_id());
        // An empty list of runs ends the test here, before the next lines read its first element.
        ASSERT_FALSE(model->model_runs().empty());
        EXPECT_GT(model->model_runs()[0]->time_step(), 0.0f);
        EXPECT_TRUE(model->model_runs()[0]->start_time_local());
    }
    EXPECT_EQ(ids, (std::set<std::int32_t>{-1, 1, 3, 7, 12}))
        << "coastal, regional, global, sea state and their blend";
    EXPECT_EQ(tl->getAvailableModelsByLatLon(0.0f, -30.0f)->models().size(), 1u) << "only the global model";

    const auto forecast = tl->getModelDataByLatLon(0, 37.8f, -122.45f);
    EXPECT_EQ(forecast->status()->statusCode(), 0);
    const auto request = lastRequest("model/getModelDataByLatLon");
    // The client replaces 0 before sending, so the server never sees a 0 for this call.
    EXPECT_EQ(request.queryValue("model_id"), "-1") << "0 asks for the server's choice";
    EXPECT_EQ(keysOf(request),
              concatenated(concatenated({"tl_token", "model_id", "lat", "lon"}, kSpotGroup), kUnitGroup));
    EXPECT_EQ(forecast->model_name(), "Best Forecast") << "the blend the forecast map starts with";
    EXPECT_EQ(forecast->local_timezone_short(), "GMT-8");
    ASSERT_FALSE(forecast->model_data().empty());
    // The point's steps begin where the area's list of the blend begins: the
    // first step of the forecast map has its data.
    const ModelData& first = *forecast->model_data()[0];
    ASSERT_TRUE(first.modelTime());
    EXPECT_LE(*first.modelTime(), fnd::Clock::now());
    // Finds the blend, id -1, in the area's list. The set of ids checked above makes sure it is
    // there, so this block can't be skipped unnoticed.
    for (const auto& model : bay->models()) {
        if (model->model_id() == -1) {
            const auto start = model->model_runs().front()->start_time_local();
            ASSERT_TRUE(start);
            // The run's start is text with a UTC offset. Parsing it gives a moment in time, which
            // can be compared with modelTime whatever the time zone.
            EXPECT_EQ(first.modelTime(), fnd::DateFormatter("yyyy-MM-dd HH:mm:ssZZZ").parse(*start));
        }
    }
    EXPECT_TRUE(first.wind_dir_txt());
    // The maximum covers all steps, so it can't lie below the wind of the first one.
    EXPECT_GE(forecast->max_wind(), first.wind_speed());

    EXPECT_EQ(tl->getModelDataByLatLon(7, 0.0f, -30.0f)->status()->statusCode(), 6) << "outside the model";
}

TEST_F(TallomirTest, MeteorologistsForecastsAndFeedback) {
    auto tl = client();
    // The client's method name is singular, the service's plural, so the request is looked up as
    // getAvailableOperationalForecasts.
    const auto list = tl->getAvailableOperationalForecast(38.5f, -121.5f, 37.0f, -123.0f);
    EXPECT_EQ(list->status()->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("forecast/getAvailableOperationalForecasts")),
              concatenated({"tl_token", "min_lat", "max_lat", "min_lon", "max_lon", "type"}, kUnitGroup));
    std::set<std::int32_t> ids;
    for (const auto& forecast : list->forecasts()) {
        ids.insert(forecast->forecast_id());
    }
    EXPECT_EQ(ids, (std::set<std::int32_t>{812, 813}));
    EXPECT_TRUE(list->data_date());

    const auto bay = tl->getOperationalForecastById(812);
    EXPECT_EQ(bay->status()->statusCode(), 0);
    ASSERT_TRUE(bay->daily());
    EXPECT_EQ(bay->daily()->forecast_name(), "San Francisco Bay");
    EXPECT_EQ(bay->daily()->season_status(), "active");
    // Links to 813, the other forecast in the list above.
    EXPECT_EQ(bay->daily()->linked_extended_forecast_id(), 813);
    EXPECT_EQ(bay->daily()->tz_name_short(), "GMT-8");
    ASSERT_TRUE(bay->daily()->forecast());
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with "Today: ".
    EXPECT_EQ(bay->daily()->forecast()->rfind("Today: ", 0), 0u);
    EXPECT_EQ(bay->requested_forecast_type(), "daily");

    const auto reply = lastRequest("forecast/getOperationalForecast");
    EXPECT_EQ(reply.queryValue("forecast_id"), "812");
    // Contains &, =, % and +, so an unescaped text would be cut or altered on its way.
    const std::string feedback = "Spot on & thanks = 100% + more";
    EXPECT_EQ(tl->addFeedbackForForecastId(812, 81200001, feedback)->statusCode(), 0);
    // Reads what the server's service kept, since the client's reply holds no more than a status.
    const auto kept = server().service<standin::OperationalForecastService>()->feedback();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().text, feedback);
    EXPECT_EQ(kept.back().publishedForecastId, 81200001);
    EXPECT_EQ(tl->addFeedbackForForecastId(999, 1, "Where?")->statusCode(), 11);
}

TEST_F(TallomirTest, BulletinsForAPointAndWarningsInForce) {
    auto tl = client();
    const auto here = tl->getBulletinsByLatLon(37.8f, -122.4f);
    EXPECT_EQ(here->status()->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("bulletins/getBulletins")),
              concatenated({"tl_token", "lat", "lon"}, kUnitGroup));
    ASSERT_EQ(here->bulletins().size(), 1u);
    const Bulletin& bay = *here->bulletins()[0];
    EXPECT_NE(bay.bulletin()->find("San Francisco Bay"), std::string::npos);
    // The corners come as two lists of equal length: entry i of the latitudes belongs to entry i
    // of the longitudes.
    EXPECT_EQ(bay.polygon_lat().size(), 4u);
    EXPECT_EQ(bay.polygon_lon().size(), 4u);
    EXPECT_GT(bay.minutes_until_expire(), 0);
    EXPECT_TRUE(bay.kml_boundary());
    EXPECT_EQ(bay.tz_name(), "Etc/GMT+8");
    EXPECT_EQ(tl->getBulletinsByLatLon(0.0f, -30.0f)->status()->statusCode(), 6);

    const auto warnings = tl->getWatchesWarnings();
    EXPECT_EQ(warnings->status()->statusCode(), 0);
    for (const auto& bulletin : warnings->bulletins()) {
        // cat_id is optional and an absent one equals neither text, so it fails the check;
        // value_or only serves the message.
        EXPECT_TRUE(bulletin->cat_id() == "GLW" || bulletin->cat_id() == "SCA")
            << bulletin->cat_id().value_or("");
    }
}

TEST_F(TallomirTest, AlertsDevicesHistoryAndPushTokens) {
    signIn();
    auto tl = client();
    const auto alerts = tl->getAlerts();
    EXPECT_EQ(alerts->status()->statusCode(), 0);
    ASSERT_EQ(alerts->alerts().size(), 2u);
    const Alert& gusts = *alerts->alerts()[1];
    EXPECT_EQ(gusts.alert_id(), 7002);
    // Lists of ids are kept as Value elements, so the expected numbers are wrapped the same way.
    EXPECT_EQ(gusts.days(), (std::vector<fnd::Value>{0, 6}));
    EXPECT_EQ(gusts.model_ids(), (std::vector<fnd::Value>{3, 7}));
    EXPECT_EQ(gusts.trigger(), "Gust");
    EXPECT_TRUE(gusts.is_extended_fx());

    // Read before the history, yet its message count already includes the messages listed there,
    // as the sum below expects.
    const auto devices = tl->getAlertDevices();
    ASSERT_EQ(devices->alert_devices().size(), 1u);
    EXPECT_EQ(devices->alert_devices()[0]->alert_device_id(), 3001);

    const auto history = tl->getAlertHistory();
    EXPECT_EQ(history->status()->statusCode(), 0);
    ASSERT_FALSE(history->alert_records().empty()) << "alert 7001 fires whenever its station reports";
    // The seeded count and the messages of the history, all sent to this phone.
    EXPECT_EQ(devices->alert_devices()[0]->message_count(),
              17 + static_cast<std::int64_t>(history->alert_records().size()));
    for (const auto& record : history->alert_records()) {
        ASSERT_TRUE(record->alert_id());
        EXPECT_EQ(*record->alert_id(), 7001);
        EXPECT_TRUE(record->time_sent());
    }

    // A copy of an existing alert, so the fields not changed here stay valid for the server. The
    // list read before is not altered.
    Alert added = *alerts->alerts()[0];
    added.setDays({1, 2});
    added.setMin_threshold(15);
    ASSERT_EQ(tl->addAlert(added)->statusCode(), 0);
    const auto withNew = tl->getAlerts();
    ASSERT_EQ(withNew->alerts().size(), 3u);
    // The server chooses the id. The new alert is the third and last of the list.
    const std::int32_t newId = withNew->alerts()[2]->alert_id();
    EXPECT_EQ(withNew->alerts()[2]->days(), (std::vector<fnd::Value>{1, 2}));

    added.setMin_threshold(5);
    ASSERT_EQ(tl->updateAlert(added, newId)->statusCode(), 0);
    // Updating uses the same service method as adding; the alert_id right after the token makes
    // the difference. The station keys are left out, although the alert was copied from one that
    // was read from the server.
    const auto update = lastRequest("alert/addAlert");
    EXPECT_EQ(update.queryPairs[1], (std::pair<std::string, std::string>{"alert_id", std::to_string(newId)}));
    EXPECT_FALSE(update.hasQuery("spot_id"));
    EXPECT_FALSE(update.hasQuery("fav_spot_id"));
    // Read again from the server: the 15 it was added with has become 5.
    EXPECT_EQ(tl->getAlerts()->alerts()[2]->min_threshold(), 5);
    ASSERT_EQ(tl->deleteAlert(newId)->statusCode(), 0);
    EXPECT_EQ(tl->getAlerts()->alerts().size(), 2u);

    EXPECT_EQ(tl->registerIphoneToken("a1b2c3d4e5f6")->statusCode(), 0);
    EXPECT_EQ(keysOf(lastRequest("alert/registerIPhoneToken")),
              concatenated({"tl_token", "iphone_token"}, kUnitGroup));
    const auto withPhone = tl->getAlertDevices();
    ASSERT_EQ(withPhone->alert_devices().size(), 2u);
    EXPECT_EQ(withPhone->alert_devices()[1]->address(), "a1b2c3d4e5f6");
    EXPECT_EQ(tl->unregisterIphoneToken("a1b2c3d4e5f6")->statusCode(), 0);
    // Unregistering empties the address but keeps the device in the list, so index 1 is still
    // valid.
    EXPECT_EQ(tl->getAlertDevices()->alert_devices()[1]->address(), "") << "the phone no longer gets pushes";
    EXPECT_EQ(tl->registerIphoneToken("")->statusCode(), 12);
}

// A shared URL cache of its own for one test, in the test's data home.
class ScopedUrlCache {
public:
    // The initializer takes the previous cache before the body installs the new one. The two sizes
    // are 1,048,576 and 8,388,608.
    ScopedUrlCache() : previous_(net::UrlCache::shared()) { net::UrlCache::setShared(1 << 20, 8 << 20); }
    ~ScopedUrlCache() { net::UrlCache::setShared(previous_); }
    ScopedUrlCache(const ScopedUrlCache&) = delete;
    ScopedUrlCache& operator=(const ScopedUrlCache&) = delete;

private:
    // Shared ownership keeps the earlier cache alive while the test's own is installed, so the
    // destructor can put it back.
    std::shared_ptr<net::UrlCache> previous_;
};

TEST_F(TallomirTest, PicturesAndTheForecastMapCache) {
    // Without a cache of its own, a picture kept by another test could answer a request and upset
    // the counts below.
    ScopedUrlCache cache;
    auto tl = client();
    Graph graph;
    graph.setSpot_id(1001);
    graph.setWidth(800);
    graph.setHeight(650);
    const auto picture = tl->getGraph(graph);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 800);
    EXPECT_EQ(picture->pixelHeight(), 650);
    const auto graphRequest = lastRequest("graph/getGraph");
    // Picture operations send image_format last among their own keys, and that key turns the
    // format in the unit group into "raw".
    EXPECT_EQ(
        keysOf(graphRequest),
        concatenated({"tl_token", "spot_id", "graph_height", "graph_width", "image_format"}, kUnitGroup));
    EXPECT_EQ(graphRequest.queryValue("format"), "raw");

    Gauge gauge;
    gauge.setSpot_id(1001);
    gauge.setWidth(200);
    gauge.setHeight(150);
    ASSERT_TRUE(tl->getGauge(gauge));
    // The radius is sent although this test sets only the station and the size.
    EXPECT_EQ(lastRequest("graph/getGauge").queryValue("radius"), "45");

    ForecastMap map = bayForecastMap("2014-03-05 15:00:00");
    const std::string mapPath = std::string(kRestRoot) + "map/getForecastMap";
    ASSERT_TRUE(tl->getForecastMap(map, "1"));
    ASSERT_TRUE(tl->getForecastMap(map, "1")) << "the same client serves a second picture";
    EXPECT_EQ(server().requestCount(mapPath), 1u) << "the second came from the URL cache";
    EXPECT_EQ(lastRequest("map/getForecastMap").queryValue("display_legend"), "false");

    // Another date makes another address, so the picture already kept can't answer and the request
    // reaches the failing server.
    map.setDate("2014-03-05 18:00:00");
    standin::Fault failing;
    failing.httpStatus = 500;
    server().injectFault(mapPath, failing);
    EXPECT_FALSE(tl->getForecastMap(map, "1"));
    server().clearFault(mapPath);
    EXPECT_TRUE(tl->getForecastMap(map, "1")) << "the error page was not kept";
    // One request for the first date, then one that failed and one that succeeded for the second:
    // 1 + 1 + 1 = 3.
    EXPECT_EQ(server().requestCount(mapPath), 3u);
}

// The forecast map is read from the cache first: a 2xx reply that is no
// picture, kept, would stand in for it after the server is well again.
TEST_F(TallomirTest, AForecastMapReplyThatIsNoPictureIsNotKept) {
    ScopedUrlCache cache;
    auto tl = client();
    const std::string mapPath = std::string(kRestRoot) + "map/getForecastMap";
    struct Case {
        const char* name;
        // Set to happen once, so the first request gets the bad body and the second the real
        // picture.
        standin::Fault fault;
    };
    // The half picture is the first 20 bytes of a PNG: the 8-byte signature, the head of the first
    // chunk and the width. It starts like a real picture, so looking at the signature alone would
    // not turn it away.
    const Case cases[] = {
        {"an empty body", standin::Fault{.emptyBody = true, .times = 1}},
        {"text", standin::Fault{.setBody = "the picture is being drawn", .times = 1}},
        {"half a picture",
         standin::Fault{.setBody =
                            gfx::Image::filled({8, 8}, gfx::Color::blueColor())->pngData().substr(0, 20),
                        .times = 1}},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A date of its own for each case, 01:00 to 03:00, so a picture kept by an earlier case
        // can't answer. The leading "0" limits this to nine cases.
        ForecastMap map = bayForecastMap("2014-03-05 0" + std::to_string(++step) + ":00:00");
        // The server counts over the whole test, so each case compares with its own starting
        // value.
        const std::size_t before = server().requestCount(mapPath);
        server().injectFault(mapPath, c.fault);

        EXPECT_FALSE(tl->getForecastMap(map, "1"));
        EXPECT_TRUE(tl->getForecastMap(map, "1")) << "the server was asked again";
        // Two requests: the bad reply and the one after it. Had the bad body been kept, the second
        // call would have read it and the count would be one less.
        EXPECT_EQ(server().requestCount(mapPath), before + 2);
        EXPECT_TRUE(tl->getForecastMap(map, "1"));
        EXPECT_EQ(server().requestCount(mapPath), before + 2) << "the picture was kept";
    }
}

// The blocking client takes a reply as the queued requests do: a status
// without a message, or with its code at the top level, is an answer; no
// status at all is one only from the saved-map read, which answers with the
// container alone.
TEST_F(TallomirTest, RepliesCountAsAnswersAsForTheQueuedRequests) {
    signIn();
    auto tl = client();
    const std::string searchPath = std::string(kRestRoot) + "spot/getSpotSetBySearch";
    const std::string containerPath = std::string(kRestRoot) + "profile/getContainer";
    const std::string feedbackPath = std::string(kRestRoot) + "forecast/addFeedback";

    // A status with a code but no message. Such a dictionary alone makes no Status in StatusTest,
    // yet the client must still report code 0 and keep the row.
    server().setReply(searchPath, standin::Reply{200, R"({"status": {"status_code": 0},
        "data_names": ["spot_id", "name"], "data_values": [[1001, "Harbour Point"]], "spot_count": 1})"});
    const auto found = tl->getSpotSetBySearch("harbour");
    ASSERT_TRUE(found->status());
    EXPECT_EQ(found->status()->statusCode(), 0);
    EXPECT_EQ(found->spots().size(), 1u);

    // Replaces the reply set above for the same path. Here the code stands at the top level,
    // beside the table.
    server().setReply(searchPath,
                      standin::Reply{200, R"({"status_code": 6, "data_names": [], "data_values": []})"});
    EXPECT_EQ(tl->getSpotSetBySearch("nowhere")->status()->statusCode(), 6);

    // An operation that returns only a status follows the same rule: a code without a message is
    // enough for success.
    server().setReply(feedbackPath, standin::Reply{200, R"({"status": {"status_code": 0}})"});
    EXPECT_EQ(tl->addFeedbackForForecastId(812, 1, "Good")->statusCode(), 0);

    // No status anywhere. The options are JSON text inside a JSON string, hence the escaped
    // quotes.
    server().setReply(
        containerPath,
        standin::Reply{200, R"({"container_id": 8001, "profile_id": 501, "container_type_id": "Map",
                          "container_name": "Bay Area Radar", "options": "{\"lat\": 37.8, \"lon\": -122.4}"})"});
    const auto container = tl->getContainer(fnd::Value(8001));
    ASSERT_TRUE(container) << "the container alone is the answer";
    EXPECT_EQ(container->name(), "Bay Area Radar");

    // The container's fields are present and readable, so only the status beside them can make the
    // result null.
    server().setReply(containerPath,
                      standin::Reply{200, R"({"status": {"status_code": 11, "status_message": "x"},
        "container_id": 8001, "container_name": "Bay Area Radar"})"});
    EXPECT_FALSE(tl->getContainer(fnd::Value(8001))) << "an error status beside it is no container";
}

TEST_F(TallomirTest, NoReplyOrABadOneIsAFailureStatus) {
    struct Case {
        const char* name;
        // Puts the server into the broken state. The loop undoes faults afterwards, but nothing
        // starts a stopped server again, so the case that stops it has to be last.
        std::function<void(standin::Server&)> breakServer;
        // kBadReply is expected when something arrived that can't be used, kNoReply when the body
        // was empty or no reply came.
        std::int64_t code;
    };
    const Case cases[] = {
        {"an HTML error page",
         [](standin::Server& s) {
             standin::Fault fault;
             fault.httpStatus = 502;
             s.injectFault("*", fault);
         },
         Tallomir::kBadReply},
        {"a body that is not JSON",
         [](standin::Server& s) {
             standin::Fault fault;
             fault.malformedBody = true;
             s.injectFault("*", fault);
         },
         Tallomir::kBadReply},
        {"JSON without a status",
         [](standin::Server& s) {
             // These are the four operations the loop calls. The reply is valid JSON, so only the
             // absent status makes it unusable.
             for (const char* path : {"spot/getSpotSetByLatLon", "forecast/addFeedback",
                                      "profile/getContainer", "profile/getProfiles"}) {
                 s.setReply(std::string(kRestRoot) + path, standin::Reply{200, R"({"data_names": []})"});
             }
         },
         Tallomir::kBadReply},
        {"a status code that is no number",
         [](standin::Server& s) {
             // Covers the same four paths, so these replies take the place of the previous case's.
             // The bad code stands in both places a status is read from, which leaves no usable
             // one to fall back on.
             for (const char* path : {"spot/getSpotSetByLatLon", "forecast/addFeedback",
                                      "profile/getContainer", "profile/getProfiles"}) {
                 s.setReply(std::string(kRestRoot) + path,
                            standin::Reply{200, R"({"status": {"status_code": "error", "status_message": "x"},
                                                    "status_code": "error", "status_message": "x"})"});
             }
         },
         Tallomir::kBadReply},
        {"an empty reply",
         [](standin::Server& s) {
             standin::Fault fault;
             fault.emptyBody = true;
             s.injectFault("*", fault);
         },
         Tallomir::kNoReply},
        {"a dropped connection",
         [](standin::Server& s) {
             standin::Fault fault;
             fault.dropConnection = true;
             s.injectFault("*", fault);
         },
         Tallomir::kNoReply},
        {"no server", [](standin::Server& s) { s.stop(); }, Tallomir::kNoReply},
    };
    // Once for all cases and before any of them breaks the server.
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakServer(server());
        auto tl = client();
        const auto set = tl->getSpotSetByLatLon(37.8f, -122.45f);
        // Even with no server the caller gets a set with a status, never one without, so the code
        // can be read directly.
        ASSERT_TRUE(set->status());
        EXPECT_EQ(set->status()->statusCode(), c.code);
        EXPECT_TRUE(set->spots().empty());
        EXPECT_EQ(tl->addFeedbackForForecastId(812, 1, "Good")->statusCode(), c.code);
        EXPECT_EQ(tl->getProfiles(0)->status()->statusCode(), c.code);
        // This operation returns the container alone and has no place for a code, so each kind of
        // failure shows as a null pointer.
        EXPECT_FALSE(tl->getContainer(fnd::Value(8001)));
        // Faults set for "*" hit every path and would otherwise add to those of the next case.
        server().clearFaults();
    }
}

} // namespace tallomir_test
