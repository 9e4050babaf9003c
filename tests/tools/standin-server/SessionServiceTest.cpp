#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string>

#include "StandinClient.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AtomicFile.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/SessionService.h"

namespace {

using standin::Envelope;
using velmora::test::StandinServerTest;

// Has the length of a valid key, 36 characters, but is not the configured one, so its refusal
// below is due to its value.
const std::string kOtherKey = "00000000-1111-2222-3333-444444444444";

class SessionServiceTest : public StandinServerTest {
protected:
    // Calls a session method the way the application's session operations
    // build their addresses.
    nlohmann::json call(const std::string& method, const std::string& query) {
        auto client = standin_rest::clientFor(server().port());
        auto answer = client.Get("/krengine/rest/session/" + method + "?" + query);
        // The null returned here has no "status", so statusCode() throws on it and the calling
        // test fails rather than going on with an empty reply.
        if (!answer) {
            ADD_FAILURE() << "no reply from " << method;
            return nullptr;
        }
        // Refusals such as an invalid token also arrive with HTTP status 200; the outcome is in
        // the envelope, so this check holds for failed calls too.
        EXPECT_EQ(answer->status, 200);
        return nlohmann::json::parse(answer->body, nullptr, false);
    }

    // The default argument is evaluated at each call, so it follows the key configured at that
    // moment.
    nlohmann::json getToken(const std::string& apiKey = fnd::AppConfig::apiKey()) {
        return call("getToken", "tl_apikey=" + apiKey + "&format=json&v=1.3");
    }

    nlohmann::json checkToken(const std::string& token,
                              const std::string& apiKey = fnd::AppConfig::apiKey()) {
        return call("checkToken", "tl_apikey=" + apiKey + "&tl_token=" + token + "&format=json&v=1.3");
    }
};

// at() throws when a field is missing, so a malformed reply cannot pass for some status code.
int statusCode(const nlohmann::json& reply) {
    return reply.at("status").at("status_code").get<int>();
}

TEST_F(SessionServiceTest, IssuedTokenPassesCheckTokenWithTheGuestUser) {
    auto issued = getToken();
    ASSERT_EQ(statusCode(issued), Envelope::success);
    EXPECT_TRUE(issued["status"]["status_message"].is_string());
    std::string token = issued.at("tl_token").get<std::string>();
    EXPECT_EQ(token.size(), 32u);
    // Taking an unsigned char keeps the character tests defined for every byte value. Digits and a
    // to f pass; A to F are hexadecimal but fail as upper case.
    EXPECT_TRUE(std::all_of(token.begin(), token.end(), [](unsigned char c) {
        return std::isxdigit(c) && !std::isupper(c);
    })) << token;

    const nlohmann::json& user = issued.at("tl_user");
    for (const char* key : {"access_level", "tl_username", "email", "show_ads", "show_ads_toggle",
                            "default_ads_toggle_state", "member_id", "active_profile_id", "messages"}) {
        EXPECT_TRUE(user.contains(key)) << key;
    }
    EXPECT_EQ(user["access_level"], 0) << "a fresh token is anonymous";
    EXPECT_TRUE(user["messages"].is_array());

    auto checked = checkToken(token);
    ASSERT_EQ(statusCode(checked), Envelope::success);
    // The whole user object must match, so checkToken reports the same user that getToken handed
    // out.
    EXPECT_EQ(checked.at("tl_user"), user);

    EXPECT_NE(getToken().at("tl_token"), token) << "every call opens a new session";
}

TEST_F(SessionServiceTest, UnknownOrForgottenTokenIsInvalid) {
    // This token has the right shape, 32 lower-case hexadecimal digits, so it is refused because
    // it was never issued.
    auto unknown = checkToken("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(statusCode(unknown), Envelope::invalidToken);
    EXPECT_EQ(unknown["status"]["status_message"], "Invalid token");
    EXPECT_FALSE(unknown.contains("tl_user"));

    EXPECT_EQ(statusCode(call("checkToken", "tl_apikey=" + fnd::AppConfig::apiKey())), Envelope::invalidToken)
        << "no token at all";

    // The token is issued directly on the service and then checked over HTTP, which works because
    // both reach the same sessions.
    std::string token = session().issueToken();
    EXPECT_EQ(statusCode(checkToken(token)), Envelope::success);
    session().forgetToken(token);
    EXPECT_EQ(statusCode(checkToken(token)), Envelope::invalidToken);
}

TEST_F(SessionServiceTest, AuthUserSignsTheTokenInAndPurgeTokenEndsTheSession) {
    const std::string token = getToken().at("tl_token").get<std::string>();
    // User and password are escaped here because call() puts the query into the address as it
    // stands, and characters such as "@" or "&" could change its meaning.
    auto signIn = [&](const std::string& sessionToken, const std::string& user, const std::string& password) {
        return call("authUser", "tl_apikey=" + fnd::AppConfig::apiKey() + "&tl_token=" + sessionToken +
                                    "&tl_user=" + httplib::detail::encode_query_param(user) + "&tl_pass=" +
                                    httplib::detail::encode_query_param(password) + "&format=json&v=1.3");
    };
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int status;
    };
    // The first two cases pair a bad user with a password that is valid for the known account, so
    // the user name decides the answer. The last two use the known user, so that only the password
    // can be at fault.
    for (const Case& refused :
         {Case{"unknown user", "nobody@example.com", "offshore-2014", Envelope::wrongUsername},
          Case{"no user", "", "offshore-2014", Envelope::wrongUsername},
          Case{"wrong password", "rider@example.com", "offshore-2015", Envelope::wrongPassword},
          Case{"no password", "rider@example.com", "", Envelope::wrongPassword}}) {
        SCOPED_TRACE(refused.name);
        EXPECT_EQ(statusCode(signIn(token, refused.user, refused.password)), refused.status);
    }
    // All four refusals used this same token, which must still be valid and still belong to the
    // guest.
    EXPECT_EQ(checkToken(token)["tl_user"]["access_level"], 0) << "a refused sign-in leaves a guest";

    auto signedIn = signIn(token, "rider@example.com", "offshore-2014");
    ASSERT_EQ(statusCode(signedIn), Envelope::success);
    EXPECT_FALSE(signedIn.contains("tl_token")) << "the account is attached to the same token";
    const nlohmann::json& user = signedIn.at("tl_user");
    EXPECT_EQ(user["access_level"], 1);
    EXPECT_EQ(user["tl_username"], "rider@example.com");
    EXPECT_EQ(user["member_id"], "100044");
    EXPECT_EQ(user["active_profile_id"], 701);
    ASSERT_EQ(user["messages"].size(), 1u);
    EXPECT_EQ(user["messages"][0]["id"], 4401);
    EXPECT_EQ(user["messages"][0]["actions"], nlohmann::json::parse(R"([{"type":"url","label":"Read more",
                                         "url":"https://www.velmora.example/news/forecast-maps"},
                                        {"type":"dismiss","label":"Close","url":null}])"));
    // Asking again shows that the account is stored with the session and was not just part of the
    // sign-in reply.
    EXPECT_EQ(checkToken(token).at("tl_user"), user);

    auto purge = [&](const std::string& sessionToken) {
        return call("purgeToken", "tl_apikey=" + fnd::AppConfig::apiKey() + "&tl_token=" + sessionToken +
                                      "&format=json&v=1.3");
    };
    EXPECT_EQ(statusCode(purge(token)), Envelope::success);
    EXPECT_FALSE(session().isKnownToken(token));
    EXPECT_EQ(statusCode(checkToken(token)), Envelope::invalidToken);
    // Ending a session twice is reported as an invalid token, not as a second success.
    EXPECT_EQ(statusCode(purge(token)), Envelope::invalidToken);
    // Correct credentials do not revive a purged token; a new one has to come from getToken first.
    EXPECT_EQ(statusCode(signIn(token, "rider@example.com", "offshore-2014")), Envelope::invalidToken);
}

TEST_F(SessionServiceTest, OnlyTheAcceptedApiKeyGetsIn) {
    std::string token = session().issueToken();
    // Counted after the token was issued, so any later increase could only come from the refused
    // calls.
    std::size_t sessionsBefore = session().sessionCount();

    // The third key is the accepted one with a character added, which shows that a matching
    // beginning is not enough.
    for (const std::string& key : {std::string(), kOtherKey, fnd::AppConfig::apiKey() + "0"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        auto refused = getToken(key);
        EXPECT_EQ(statusCode(refused), Envelope::invalidApiKey);
        EXPECT_FALSE(refused.contains("tl_token"));
        // The token is valid, yet the reply names the API key: a good token does not make up for a
        // bad key.
        EXPECT_EQ(statusCode(checkToken(token, key)), Envelope::invalidApiKey);
    }
    EXPECT_EQ(session().sessionCount(), sessionsBefore) << "a refused call opens no session";

    // Without a configured key, any key of the right length is accepted.
    session().setAcceptedApiKey("");
    EXPECT_EQ(statusCode(getToken(kOtherKey)), Envelope::success);
    // Dropping the first character leaves 35 instead of 36, so the length is still checked when no
    // key is configured.
    EXPECT_EQ(statusCode(getToken(kOtherKey.substr(1))), Envelope::invalidApiKey);
}

TEST_F(SessionServiceTest, FixturePointsTheApplicationAtTheServer) {
    EXPECT_EQ(fnd::AppConfig::serverBaseAddress(), server().baseAddress());
}

TEST(StandinServerLifetimeTest, GivesTheBaseAddressBackWhenItEnds) {
    std::string before = fnd::AppConfig::serverBaseAddress();
    std::string during;
    {
        // The inner scope ends this object's life before the last check, as its destructor is what
        // restores the address. The address in use meanwhile is copied out first.
        velmora::test::StandinServer standin;
        during = fnd::AppConfig::serverBaseAddress();
    }
    EXPECT_NE(during, before);
    EXPECT_EQ(fnd::AppConfig::serverBaseAddress(), before);
}

TEST(SessionServiceDataTest, BrokenOrMissingDataFileFallsBackToABuiltInGuest) {
    velmora::test::TempHome home;
    const std::string sessionFile = "session.json";
    struct Case {
        const char* name;
        const char* contents; // nullptr: no file at all
    };
    // The last case is valid JSON with wrong types in both fields, so it gets past the parser and
    // tests the handling of the values themselves.
    for (const Case& test : {Case{"missing", nullptr}, Case{"not JSON", "{\"guest_user\": "},
                             Case{"guest not an object", R"({"guest_user": 7, "accepted_api_key": 5})"}}) {
        SCOPED_TRACE(test.name);
        // Clears what the previous case wrote. Removing a file that does not exist is not an
        // error, so the first case passes here as well.
        std::filesystem::remove(home.path() / sessionFile);
        if (test.contents) {
            ASSERT_TRUE(fnd::AtomicFile::write(home.path() / sessionFile, test.contents));
        }
        // Built anew for each case, after the file is in place, so that it works from this case's
        // data.
        standin::SessionService service{standin::DataSet(home.path())};

        standin::Request request;
        // No server runs here: the request is filled in by hand and given straight to the service.
        request.setQueryText("tl_apikey=" + kOtherKey);
        auto reply = nlohmann::json::parse(service.getToken(request).body);
        // The key is accepted because none of the cases supplies a usable accepted key; in the
        // last one it is the number 5.
        EXPECT_EQ(statusCode(reply), Envelope::success);
        EXPECT_EQ(reply["tl_user"]["tl_username"], "Guest");
        EXPECT_EQ(reply["tl_user"]["access_level"], 0);
    }
}

TEST(EnvelopeTest, StatusStandsBesideTheDataAndWinsOverADataStatus) {
    // The data brings a "status" of its own, which must give way to the envelope's, while "spots"
    // stays at the top level beside it.
    auto envelope =
        Envelope::make(6, "No data", {{"spots", nlohmann::json::array()}, {"status", "overwritten"}});
    EXPECT_EQ(envelope,
              nlohmann::json::parse(R"({"spots":[],"status":{"status_code":6,"status_message":"No data"}})"));
}

} // namespace
