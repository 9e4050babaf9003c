/*
 * Prepares a signed-in user without running the sign-in operation, by setting the server's session
 * and the client's stored state to match.
 */
#include "support/app/SignedInTester.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRProfile.h"
#include "tools/standin-server/SessionService.h"

namespace velmora::test {

std::string signInTester(standin::SessionService& session) {
    const std::string token = session.issueToken();
    // EXPECT is used because ASSERT needs a function returning void; a failed sign-in is reported
    // and the token still returned.
    EXPECT_TRUE(session.signIn(token, "tester"));
    const auto api = KRAPI::sharedKRAPI();
    api->saveSettingsValue(token, "tl_token");
    api->saveSettingsValue("tester", "credentials_username");
    api->setAccessLevel(1);
    return token;
}

std::shared_ptr<KRProfile> testersMasterProfile() {
    return KRProfile::initWithProfileData(KRDataRow(fnd::Value{{"profile_id", 501}, {"name", "Favorites"}}));
}

} // namespace velmora::test
