/*
 * Follows a saved map through the container methods of the profile service: added to a profile,
 * read, changed, removed. Each step is checked by reading the container or its profile again. The
 * second test sends requests that must fail and then makes sure that the seeded containers are
 * still there. It also tries a container from another account and as a guest.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "StandinRest.h"
#include "tools/standin-server/Envelope.h"

namespace container_service_test {

using standin::Envelope;
using standin_rest::Params;
using standin_rest::statusOf;

// A seeded container of the signed-in account, written as text because request parameters are
// strings.
constexpr const char* kRadarMap = "8001";
const std::string kOptions =
    R"({"lat":52.1,"lon":4.25,"zoom":9,"mapBackground":"Map","mapMode":"obs","overlays":{}})";

class ContainerServiceTest : public standin_rest::SignedInTest {
protected:
    // Reads the containers through the profile and not through getContainer, so a test can tell
    // whether the two views agree. The status is checked with EXPECT because the ASSERT macros
    // return without a value and do not compile in a function that returns one.
    nlohmann::json containersOf(std::uint64_t profileId) {
        auto reply = asUser("profile", "getProfiles", {{"profile_id", std::to_string(profileId)}});
        EXPECT_EQ(statusOf(reply), Envelope::success);
        return reply["profiles"][0]["containers"];
    }
};

TEST_F(ContainerServiceTest, SavedMapsAreAddedReadChangedAndRemoved) {
    auto added = asUser(
        "profile", "addContainerToProfile",
        {{"profile_id", "502"}, {"container_type_id", "Map"}, {"options", kOptions}, {"name", "Dunes"}});
    ASSERT_EQ(statusOf(added), Envelope::success);
    const std::string id = std::to_string(added["container_id"].get<std::uint64_t>());

    auto read = asUser("profile", "getContainer", {{"container_id", id}});
    ASSERT_EQ(statusOf(read), Envelope::success);
    EXPECT_EQ(read["profile_id"], 502);
    EXPECT_EQ(read["container_type_id"], "Map");
    EXPECT_EQ(read["container_name"], "Dunes");
    // This compares text, not parsed JSON. Parsing and writing the options again would sort the
    // keys, putting "zoom" last instead of third, and the check would fail.
    EXPECT_EQ(read["options"], kOptions) << "the options text is kept as it arrived";
    EXPECT_EQ(containersOf(502).size(), 1u);

    const std::string changed = R"({"zoom":12})";
    ASSERT_EQ(statusOf(asUser("profile", "updateProfileContainer",
                              {{"container_id", id}, {"options", changed}, {"name", "Dunes up close"}})),
              Envelope::success);
    read = asUser("profile", "getContainer", {{"container_id", id}});
    EXPECT_EQ(read["options"], changed);
    EXPECT_EQ(read["container_name"], "Dunes up close");

    ASSERT_EQ(statusOf(asUser("profile", "removeContainerFromProfile", {{"container_id", id}})),
              Envelope::success);
    EXPECT_EQ(statusOf(asUser("profile", "getContainer", {{"container_id", id}})), Envelope::notFound);
    EXPECT_TRUE(containersOf(502).empty());
}

TEST_F(ContainerServiceTest, RefusesBadRequestsAndOtherAccountsContainers) {
    struct Case {
        const char* name;
        const char* method;
        Params params;
        int status;
    };
    // Options must be valid JSON and also an object, so "[9]" is refused like the broken "{zoom:
    // 9". Leaving out the container id is answered with notFound, the same as an unknown id, and
    // not with invalidParameter.
    const Case cases[] = {
        {"options that are not JSON",
         "addContainerToProfile",
         {{"container_type_id", "Map"}, {"options", "{zoom: 9"}, {"name", "x"}},
         Envelope::invalidParameter},
        {"options that are no object",
         "addContainerToProfile",
         {{"container_type_id", "Map"}, {"options", "[9]"}, {"name", "x"}},
         Envelope::invalidParameter},
        {"no kind", "addContainerToProfile", {{"options", "{}"}, {"name", "x"}}, Envelope::invalidParameter},
        {"a profile of another account",
         "addContainerToProfile",
         {{"profile_id", "601"}, {"container_type_id", "Map"}, {"options", "{}"}},
         Envelope::notFound},
        {"an unknown container", "getContainer", {{"container_id", "1"}}, Envelope::notFound},
        {"no container id", "removeContainerFromProfile", {}, Envelope::notFound},
        {"bad options for an update",
         "updateProfileContainer",
         {{"container_id", kRadarMap}, {"options", "nope"}},
         Envelope::invalidParameter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf(asUser("profile", c.method, c.params)), c.status);
    }
    EXPECT_EQ(containersOf(kMasterProfile).size(), 2u) << "nothing changed";

    // Another signed-in account gets the same notFound as for a container that does not exist, so
    // the reply does not reveal that the id is in use. A guest is told to sign in instead.
    const std::string other = session().issueToken();
    ASSERT_TRUE(session().signIn(other, "second"));
    EXPECT_EQ(statusOf(withToken(other, "profile", "getContainer", {{"container_id", kRadarMap}})),
              Envelope::notFound);
    EXPECT_EQ(statusOf(asGuest("profile", "getContainer", {{"container_id", kRadarMap}})),
              Envelope::signInRequired);
}

} // namespace container_service_test
