#pragma once

#include <memory>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SessionService;

// Sign-in and sign-out of a session, and the push tokens of a signed-in
// account's phones: the session methods authUser and purgeToken and the
// alert methods registerIPhoneToken and unregisterIPhoneToken. Each route is
// added only when no other service answers it yet, so that a fuller model of
// these methods takes precedence wherever the catalogue installs it.
class AccountSessionService : public SignedInService {
public:
    explicit AccountSessionService(std::shared_ptr<AccountStore> accounts);
    ~AccountSessionService() override;

    // Finds the session service among the server's services.
    void registerRoutes(Server& server) override;

    // tl_token, tl_user, tl_pass: binds the session to the account; answers
    // "tl_token" and the account's "tl_user". Status 2 for an unknown token,
    // 3 for an unknown or missing user name, 4 for a wrong password.
    Reply authUser(const Request& request);
    // tl_token: ends the session; answers an empty "tl_token".
    Reply purgeToken(const Request& request);
    // iphone_token: the account's phone with that address (added as a new
    // phone alert device when the account has none); answers its
    // "alert_device_id". Status 12 for an empty token.
    Reply registerIPhoneToken(const Request& request);
    // iphone_token: removes the account's device with that address; status 11
    // when it has none.
    Reply unregisterIPhoneToken(const Request& request);

private:
    std::shared_ptr<SessionService> sessions_;
};

} // namespace standin
