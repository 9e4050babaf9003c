#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class AccountStore;
class DataSet;

// The "session" service: anonymous tokens, their check, sign-in of a token to
// an account and the end of a session.
//
// Data file "session.json": "accepted_api_key" (the one API key the service
// accepts; empty or absent accepts any 36-character key) and "guest_user"
// (the "tl_user" object of an anonymous session). Issued tokens live in
// memory for the life of the service, and are announced to the account store
// that the services of a signed-in user share.
class SessionService : public Service {
public:
    static constexpr std::size_t kApiKeyLength = 36;
    static constexpr std::size_t kTokenLength = 32;

    // Without an account store the service keeps one of its own, without
    // accounts.
    explicit SessionService(const DataSet& data, std::shared_ptr<AccountStore> accounts = nullptr);
    ~SessionService() override;

    void registerRoutes(Server& server) override;

    // Empty text accepts any key of kApiKeyLength characters.
    void setAcceptedApiKey(std::string key);
    bool isAcceptedApiKey(const std::string& key) const;

    // A new anonymous session, as getToken makes it.
    std::string issueToken();
    bool isKnownToken(const std::string& token) const;
    // The server ends the session: the token reads as invalid from now on.
    void forgetToken(const std::string& token);
    std::size_t sessionCount() const;

    // Signs an issued token in to an account of the account store, as a
    // sign-in would; checkToken then answers the account's user. False when
    // the token or the account is unknown.
    bool signIn(const std::string& token, const std::string& username);
    AccountStore& accounts() const;

    // getToken?tl_apikey=…: a fresh token and the guest user.
    Reply getToken(const Request& request);
    // checkToken?tl_apikey=…&tl_token=…: the token's user (the account's
    // when signed in), or status 2.
    Reply checkToken(const Request& request);
    // authUser?tl_apikey=…&tl_token=…&tl_user=…&tl_pass=…: signs the token in
    // to the account and answers its user; 2 for an unknown token, 3 for an
    // unknown user, 4 for a wrong password.
    Reply authUser(const Request& request);
    // purgeToken?tl_apikey=…&tl_token=…: ends the session; 2 for an unknown
    // token.
    Reply purgeToken(const Request& request);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace standin
