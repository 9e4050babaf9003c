/*
 * Routes a service's requests to handlers under its REST path and runs account work through the
 * shared account store. A handler usually goes through onAccount, which finds the session's
 * account and turns a missing one into the fitting error reply, and picks a profile of that
 * account with requestedProfile.
 */
#include "tools/standin-server/SignedInService.h"

#include <utility>

#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/Server.h"
#include "tools/standin-server/SpotCatalog.h"

namespace standin {

SignedInService::SignedInService(std::string_view serviceName, std::shared_ptr<const SpotCatalog> spots,
                                 std::shared_ptr<AccountStore> accounts)
    : serviceName_(serviceName), spots_(spots ? std::move(spots) : std::make_shared<const SpotCatalog>()),
      accounts_(accounts ? std::move(accounts) : std::make_shared<AccountStore>()) {}

SignedInService::~SignedInService() = default;

void SignedInService::addRoute(Server& server, std::string_view method, Handler handler) {
    server.setRoute(restPath(serviceName_, method), std::move(handler));
}

Reply SignedInService::onAccount(const Request& request, const std::function<Reply(Account&)>& change) {
    std::string token = request.queryValue("tl_token");
    // An empty result means that the token leads to no account, so `change` gave no reply;
    // access() then tells an unknown token from a guest's session.
    if (auto reply = accounts_->withAccount(token, change)) {
        return *reply;
    }
    if (accounts_->access(token) == AccountStore::Access::unknownToken) {
        return Envelope::reply(Envelope::invalidToken, "Invalid token");
    }
    return Envelope::reply(Envelope::signInRequired, "Sign-in required");
}

Profile* SignedInService::requestedProfile(const Request& request, Account& account) {
    // A request without the value reads as 0, the same as asking for the master profile.
    auto id = QueryValues::integer(request, "profile_id").value_or(0);
    return id == 0 ? account.masterProfile() : account.profile(static_cast<std::uint64_t>(id));
}

} // namespace standin
