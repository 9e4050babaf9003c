#pragma once

#include <memory>
#include <string>

class KRProfile;
namespace standin {
class SessionService;
}

namespace velmora::test {

// Signs the stand-in's account "tester" in on a new token and stores the
// session as the facade and the settings keep a signed-in user. Returns the
// token.
std::string signInTester(standin::SessionService& session);

// The tester's master profile, as the facade holds the active profile.
std::shared_ptr<KRProfile> testersMasterProfile();

} // namespace velmora::test
