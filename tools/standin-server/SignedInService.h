#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

class AccountStore;
class SpotCatalog;
struct Account;
struct Profile;

// A service that answers for the user of a request's session from the shared
// spot catalog and account store. Methods that work on the account of a
// signed-in session answer status 2 for an unknown token, 10 for a guest.
class SignedInService : public Service {
public:
    ~SignedInService() override;

protected:
    using Handler = std::function<Reply(const Request&)>;

    // Null stores stand for empty ones, so that a test can make a service
    // from nothing.
    SignedInService(std::string_view serviceName, std::shared_ptr<const SpotCatalog> spots,
                    std::shared_ptr<AccountStore> accounts);

    // Answers `method` of this service with a member function; the server
    // keeps the service alive as long as the route.
    template <class Self>
    void route(Server& server, std::string_view method, Reply (Self::*handler)(const Request&)) {
        addRoute(server, method, [self = static_cast<Self*>(this), handler](const Request& request) {
            return (self->*handler)(request);
        });
    }

    // Runs `change` on the account of the request's session ("tl_token")
    // under the store's lock.
    Reply onAccount(const Request& request, const std::function<Reply(Account&)>& change);

    // The profile that "profile_id" names, the master profile when it is
    // absent or 0; null when the account has no such profile.
    static Profile* requestedProfile(const Request& request, Account& account);

    const SpotCatalog& spots() const { return *spots_; }
    AccountStore& accounts() { return *accounts_; }

private:
    void addRoute(Server& server, std::string_view method, Handler handler);

    std::string serviceName_;
    std::shared_ptr<const SpotCatalog> spots_;
    std::shared_ptr<AccountStore> accounts_;
};

} // namespace standin
