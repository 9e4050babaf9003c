/*
 * Sends small test objects through the keyed archive and back, then feeds the reader wrong
 * classes, missing keys and damaged text. Writing calls an object's encodeWithCoder under its
 * archive class name; reading looks that name up among the registered classes and calls the
 * matching function. The fixture registers the classes once for the suite and captures the log in
 * each test, because a rejected archive is expected to give null or no list together with a log
 * line. A good round trip must log nothing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "support/TempHome.h"

using fnd::KeyedArchiver;
using fnd::KeyedUnarchiver;
using fnd::Value;

namespace {

// Has one field for each plain kind the coder handles: integer, text, double, float, boolean,
// bytes and free-form value.
struct TestSpot : fnd::Archivable {
    std::int64_t id = 0;
    std::string name;
    double latitude = 0;
    float gust = 0;
    bool favourite = false;
    std::string icon;
    Value extra;

    std::string archiveClassName() const override { return "TestSpot"; }
    // The keys here and in initWithCoder must stay the same. A key that differs would read back as
    // a default without an error, as the test for missing keys shows.
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeInt64(id, "id");
        coder.encodeText(name, "name");
        coder.encodeDouble(latitude, "latitude");
        coder.encodeFloat(gust, "gust");
        coder.encodeBool(favourite, "favourite");
        coder.encodeBytes(icon, "icon");
        coder.encodeValue(extra, "extra");
    }
    static std::shared_ptr<fnd::Archivable> initWithCoder(KeyedUnarchiver& coder) {
        auto spot = std::make_shared<TestSpot>();
        spot->id = coder.decodeInt64("id");
        spot->name = coder.decodeText("name");
        spot->latitude = coder.decodeDouble("latitude");
        spot->gust = coder.decodeFloat("gust");
        spot->favourite = coder.decodeBool("favourite");
        spot->icon = coder.decodeBytes("icon");
        spot->extra = coder.decodeValue("extra");
        return spot;
    }
};

// Covers what refers to other objects: a single object, one left null, a list, a dictionary and a
// parent of the same class, which makes the archive nest.
struct TestProfile : fnd::Archivable {
    std::string name;
    std::shared_ptr<TestSpot> home;
    std::shared_ptr<TestSpot> none;
    std::vector<std::shared_ptr<TestSpot>> spots;
    std::map<std::string, std::shared_ptr<TestSpot>> byName;
    std::shared_ptr<TestProfile> parent;

    std::string archiveClassName() const override { return "TestProfile"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeText(name, "name");
        coder.encodeObject(home, "home");
        coder.encodeObject(none, "none");
        coder.encodeList(spots, "spots");
        coder.encodeDictionary(byName, "byName");
        coder.encodeObject(parent, "parent");
    }
    static std::shared_ptr<fnd::Archivable> initWithCoder(KeyedUnarchiver& coder) {
        auto profile = std::make_shared<TestProfile>();
        profile->name = coder.decodeText("name");
        // Asks for a particular class, so an object of another class stored under this key comes
        // back as null.
        profile->home = coder.decodeObjectOfClass<TestSpot>("home");
        profile->none = coder.decodeObjectOfClass<TestSpot>("none");
        profile->spots = coder.decodeListOfClass<TestSpot>("spots");
        profile->byName = coder.decodeDictionaryOfClass<TestSpot>("byName");
        profile->parent = coder.decodeObjectOfClass<TestProfile>("parent");
        return profile;
    }
};

// Left out of the registration below on purpose: it can be written, but reading finds no function
// for its name.
struct UnregisteredThing : fnd::Archivable {
    std::string archiveClassName() const override { return "UnregisteredThing"; }
    void encodeWithCoder(KeyedArchiver&) const override {}
};

// Its registered function throws, which stands for a class that fails in the middle of decoding.
struct BrokenOnDecode : fnd::Archivable {
    std::string archiveClassName() const override { return "BrokenOnDecode"; }
    void encodeWithCoder(KeyedArchiver&) const override {}
};

class KeyedArchiverTest : public testing::Test {
protected:
    // Runs once before the first test of the suite. Reading depends on these names matching what
    // archiveClassName returns, since the archive stores the name.
    static void SetUpTestSuite() {
        KeyedUnarchiver::registerClass("TestSpot", TestSpot::initWithCoder);
        KeyedUnarchiver::registerClass("TestProfile", TestProfile::initWithCoder);
        KeyedUnarchiver::registerClass("BrokenOnDecode",
                                       [](KeyedUnarchiver&) -> std::shared_ptr<fnd::Archivable> {
                                           throw std::runtime_error("cannot decode");
                                       });
    }

    void SetUp() override {
        // Lines left by an earlier test are dropped, because some tests count lines or expect
        // none.
        fnd::Log::captureForTests(true);
        fnd::Log::clearCaptured();
    }
    void TearDown() override { fnd::Log::captureForTests(false); }

    // Builds a spot whose fields follow from its id, so that a mix-up between two spots shows in
    // several fields. For id 1 the latitude is 36.0139 + 1/7, the gust is 0.1 and favourite is
    // true because 1 is odd; id 2 gives false.
    static std::shared_ptr<TestSpot> spot(std::int64_t id, std::string name) {
        auto result = std::make_shared<TestSpot>();
        result->id = id;
        result->name = std::move(name);
        // Dividing by 7 gives a fraction without a short decimal form, so writing too few digits
        // would show as a difference.
        result->latitude = 36.0139 + static_cast<double>(id) / 7.0;
        result->gust = 0.1f * static_cast<float>(id);
        result->favourite = id % 2 == 1;
        // The length is passed explicitly because the bytes contain a zero, where a plain literal
        // would end. They are also not valid UTF-8, so they could not travel as ordinary text.
        result->icon = std::string("\x89PNG\0\xff", 6) + result->name;
        // The "$class" entry uses a key that the archive itself uses for objects; here it is plain
        // data and must come back as such.
        result->extra = Value{{"n", id}, {"raw", fnd::bytesValue("\x01\x00\x02")}, {"$class", "not a class"}};
        return result;
    }

    static void expectSameSpot(const std::shared_ptr<TestSpot>& actual,
                               const std::shared_ptr<TestSpot>& expected) {
        // Ends just this helper when the spot is missing, which keeps the lines below from
        // following a null pointer; the calling test goes on.
        ASSERT_NE(actual, nullptr);
        EXPECT_EQ(actual->id, expected->id);
        EXPECT_EQ(actual->name, expected->name);
        // Compared exactly: the archive must bring back the same double and float, not a near one.
        EXPECT_EQ(actual->latitude, expected->latitude);
        EXPECT_EQ(actual->gust, expected->gust);
        EXPECT_EQ(actual->favourite, expected->favourite);
        EXPECT_EQ(actual->icon, expected->icon);
        EXPECT_EQ(actual->extra, expected->extra);
    }
};

TEST_F(KeyedArchiverTest, NestedObjectsListsAndDictionariesRoundTrip) {
    auto profile = std::make_shared<TestProfile>();
    profile->name = "Weekend \xC3\xBC";
    profile->home = spot(1, "Tarifa");
    profile->spots = {spot(2, "Garda"), spot(3, "Hood River"), spot(4, "Maui")};
    profile->byName = {{"first", spot(5, "Leucate")}, {"second", spot(6, "Sylt")}};
    profile->parent = std::make_shared<TestProfile>();
    profile->parent->name = "Parent";
    profile->parent->spots = {spot(7, "Cabarete")};

    // The objects live on just as text between the two calls, so nothing can be shared with the
    // originals.
    const auto restored =
        KeyedUnarchiver::unarchiveObjectOfClass<TestProfile>(KeyedArchiver::archivedData(profile));

    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name, profile->name);
    expectSameSpot(restored->home, profile->home);
    // A null object must stay null and not turn into an empty spot.
    EXPECT_EQ(restored->none, nullptr);
    ASSERT_EQ(restored->spots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        expectSameSpot(restored->spots[i], profile->spots[i]);
    }
    ASSERT_EQ(restored->byName.size(), 2u);
    // Indexing would add a null entry if the key were lost, and the helper then reports it.
    expectSameSpot(restored->byName["second"], profile->byName["second"]);
    ASSERT_NE(restored->parent, nullptr);
    EXPECT_EQ(restored->parent->name, "Parent");
    ASSERT_EQ(restored->parent->spots.size(), 1u);
    expectSameSpot(restored->parent->spots[0], profile->parent->spots[0]);
    EXPECT_EQ(restored->parent->parent, nullptr);
    EXPECT_TRUE(fnd::Log::capturedLines().empty());
}

TEST_F(KeyedArchiverTest, TopLevelListRoundTripsThroughTheSettingsSuite) {
    // Comes before the suite is opened, so that its file belongs to the temporary home.
    velmora::test::TempHome home;
    const std::vector<std::shared_ptr<TestSpot>> spots = {spot(10, "A"), spot(11, "B")};
    const auto suite = fnd::SettingsSuite::named("group.com.velmora");
    suite->setData("localProfileSpots", KeyedArchiver::archivedDataWithList(spots));
    ASSERT_TRUE(suite->synchronize());

    // Opens a second suite on the same file instead of asking the first one, which shows that the
    // bytes reached the disk and were not just held in memory.
    const auto bytes = fnd::SettingsSuite(suite->filePath()).dataForKey("localProfileSpots");
    ASSERT_TRUE(bytes);
    const auto restored = KeyedUnarchiver::unarchiveListOfClass<TestSpot>(*bytes);
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->size(), 2u);
    expectSameSpot((*restored)[0], spots[0]);
    expectSameSpot((*restored)[1], spots[1]);

    // An empty list is a valid result and must differ from failure: the optional holds a value,
    // and that value is empty.
    const auto empty = KeyedUnarchiver::unarchiveListOfClass<TestSpot>(
        KeyedArchiver::archivedDataWithList(std::vector<std::shared_ptr<TestSpot>>{}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(KeyedArchiverTest, WrongOrUnknownClassGivesNull) {
    const std::string spotData = KeyedArchiver::archivedData(spot(1, "A"));
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectOfClass<TestProfile>(spotData), nullptr);
    // The same bytes can be read when no class is asked for, so the null above comes from the
    // class check and not from damaged data.
    EXPECT_NE(KeyedUnarchiver::unarchive(spotData), nullptr);

    // A profile whose "home" holds a profile, and whose list mixes classes.
    struct Mixed : TestProfile {
        void encodeWithCoder(KeyedArchiver& coder) const override {
            coder.encodeObject(std::make_shared<TestProfile>(), "home");
            coder.encodeObjectList(
                {spot(1, "kept"), std::make_shared<TestProfile>(), std::make_shared<UnregisteredThing>()},
                "spots");
        }
    };
    const auto restored = KeyedUnarchiver::unarchiveObjectOfClass<TestProfile>(
        KeyedArchiver::archivedData(std::make_shared<Mixed>()));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->home, nullptr);
    ASSERT_EQ(restored->spots.size(), 1u);
    EXPECT_EQ(restored->spots[0]->name, "kept");

    EXPECT_EQ(KeyedUnarchiver::unarchive(KeyedArchiver::archivedData(std::make_shared<UnregisteredThing>())),
              nullptr);
    // The exception thrown by the registered function must not reach the caller; it ends as null.
    EXPECT_EQ(KeyedUnarchiver::unarchive(KeyedArchiver::archivedData(std::make_shared<BrokenOnDecode>())),
              nullptr);
    // A list where one object is expected, and the other way round.
    EXPECT_EQ(KeyedUnarchiver::unarchive(KeyedArchiver::archivedDataWithList(std::vector{spot(1, "A")})),
              nullptr);
    EXPECT_EQ(KeyedUnarchiver::unarchiveList(spotData), std::nullopt);
    // Eight things were rejected above: two at the profile's home and top level, two in the list,
    // and four in the checks just before. The test asks for at least six log lines, so the exact
    // number may change.
    EXPECT_GE(fnd::Log::capturedLines().size(), 6u);
}

TEST_F(KeyedArchiverTest, MissingKeysReadAsDefaults) {
    // Uses the name "TestSpot" but writes no fields, like an archive from before those keys
    // existed. The spot's own function reads it and finds nothing.
    struct Empty : fnd::Archivable {
        std::string archiveClassName() const override { return "TestSpot"; }
        void encodeWithCoder(KeyedArchiver&) const override {}
    };
    const auto restored = KeyedUnarchiver::unarchiveObjectOfClass<TestSpot>(
        KeyedArchiver::archivedData(std::make_shared<Empty>()));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->id, 0);
    EXPECT_EQ(restored->name, "");
    EXPECT_EQ(restored->latitude, 0.0);
    EXPECT_EQ(restored->gust, 0.0f);
    EXPECT_FALSE(restored->favourite);
    EXPECT_EQ(restored->icon, "");
    EXPECT_TRUE(restored->extra.is_null());

    // The other case: the keys are written but hold empty text, nulls and empty containers.
    auto emptyProfile = std::make_shared<TestProfile>();
    const auto profile =
        KeyedUnarchiver::unarchiveObjectOfClass<TestProfile>(KeyedArchiver::archivedData(emptyProfile));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->spots.empty());
    EXPECT_TRUE(profile->byName.empty());
    EXPECT_EQ(profile->home, nullptr);
}

TEST_F(KeyedArchiverTest, CorruptDataGivesNullWithAReport) {
    const std::string good = KeyedArchiver::archivedData(spot(1, "A"));
    // The rows fail at different depths: no JSON, JSON of the wrong shape, an archive cut in half,
    // a wrong format mark, a version of 99, and then fields, class name or root of the wrong kind.
    // A change to the format has to keep the later rows valid up to their one wrong spot, or they
    // would fail for another reason.
    const std::string corrupt[] = {
        "",
        "not json at all",
        "{}",
        "[1,2]",
        good.substr(0, good.size() / 2),
        R"({"$archive":"something else","$version":1,"$root":null})",
        R"({"$archive":"velmora-keyed","$version":99,"$root":{"$class":"TestSpot","$fields":{}}})",
        R"({"$archive":"velmora-keyed","$version":1,"$root":{"$class":"TestSpot","$fields":[1]}})",
        R"({"$archive":"velmora-keyed","$version":1,"$root":{"$class":7,"$fields":{}}})",
        R"({"$archive":"velmora-keyed","$version":1,"$root":"text"})",
    };
    for (const auto& data : corrupt) {
        // Cleared for each text, so that a log line from the row before cannot satisfy the check.
        fnd::Log::clearCaptured();
        EXPECT_EQ(KeyedUnarchiver::unarchive(data), nullptr) << data;
        EXPECT_FALSE(fnd::Log::capturedLines().empty()) << data;
        EXPECT_EQ(KeyedUnarchiver::unarchiveList(data), std::nullopt) << data;
    }
    // Fields of the wrong kind read as defaults rather than failing.
    const auto odd = KeyedUnarchiver::unarchiveObjectOfClass<TestSpot>(
        R"({"$archive":"velmora-keyed","$version":1,"$root":{"$class":"TestSpot","$fields":
            {"id":"12","name":5,"latitude":"x","icon":{"$bytes":"!!"},"favourite":"YES"}}})");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->id, 12);
    EXPECT_EQ(odd->name, "5");
    EXPECT_EQ(odd->latitude, 0.0);
    EXPECT_EQ(odd->icon, "");
    EXPECT_TRUE(odd->favourite);
}

} // namespace
