/*
 * Reads, adds, changes and removes the containers saved in the profiles of an account. Each
 * handler takes its parameters from the query, then works inside a callback that onAccount()
 * supplies with the Account. The checks come before any change, so a request refused by the
 * callback leaves the containers as they were. Results and refusals alike go back as Envelope
 * replies.
 */
#include "tools/standin-server/ContainerService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/QueryValues.h"

namespace standin {

namespace {

constexpr const char* kContainerServiceName = "profile";
constexpr const char* kContainerSuccessMessage = "OK";

Reply containerNotFound() {
    return Envelope::reply(Envelope::notFound, "Container not found");
}

// A missing, malformed, zero or negative id gives none, which the handlers answer as a container
// that was not found. The test comes before the cast, which would turn -1 into a huge
// valid-looking id.
std::optional<std::uint64_t> requestedContainerId(const Request& request) {
    auto id = QueryValues::integer(request, "container_id");
    return id && *id > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*id)) : std::nullopt;
}

// Looks only at the outer form: "{}" passes, "[]" and "3" do not. The parsed value is dropped, and
// the handlers store the text as it was sent.
bool isContainerOptionsObject(const std::string& options) {
    auto parsed = fnd::parseJson(options);
    return parsed && parsed->is_object();
}

// "  Dawn " has its first letter at 2 and its last at 5, so 5 - 2 + 1 = 4 characters are kept. A
// blank text has no first letter and gives an empty name, which the handlers accept.
std::string trimmedContainerName(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

ContainerService::ContainerService(std::shared_ptr<AccountStore> accounts)
    : SignedInService(kContainerServiceName, nullptr, std::move(accounts)) {}

ContainerService::~ContainerService() = default;

void ContainerService::registerRoutes(Server& server) {
    route(server, "getContainer", &ContainerService::getContainer);
    route(server, "addContainerToProfile", &ContainerService::addContainerToProfile);
    route(server, "updateProfileContainer", &ContainerService::updateProfileContainer);
    route(server, "removeContainerFromProfile", &ContainerService::removeContainerFromProfile);
}

// `options` goes out as it is stored, without being parsed into nested JSON. The owner is passed
// in because the profile id is taken from it, not from the saved container.
nlohmann::json ContainerService::serverForm(const Profile& owner, const SavedContainer& saved) {
    return {{"container_id", saved.id},
            {"profile_id", owner.id},
            {"container_type_id", saved.typeId},
            {"options", saved.options},
            {"container_name", saved.name}};
}

Reply ContainerService::getContainer(const Request& request) {
    auto containerId = requestedContainerId(request);
    return onAccount(request, [&](Account& account) {
        // Without a usable id the pair holds two null pointers, so a bad id and an unknown one
        // share the same reply.
        auto [owner, saved] =
            containerId ? account.container(*containerId) : std::pair<Profile*, SavedContainer*>{};
        if (!saved) {
            return containerNotFound();
        }
        return Envelope::reply(Envelope::success, kContainerSuccessMessage, serverForm(*owner, *saved));
    });
}

Reply ContainerService::addContainerToProfile(const Request& request) {
    std::string type = request.queryValue("container_type_id");
    std::string options = request.queryValue("options");
    std::string name = trimmedContainerName(request.queryValue("name"));
    return onAccount(request, [&](Account& account) {
        // The profile is checked first, then the type, then the options; a request with several
        // faults hears only of the first.
        Profile* profile = requestedProfile(request, account);
        if (!profile) {
            return Envelope::reply(Envelope::notFound, "Profile not found");
        }
        if (type.empty()) {
            return Envelope::reply(Envelope::invalidParameter, "container_type_id must name a kind");
        }
        if (!isContainerOptionsObject(options)) {
            return Envelope::reply(Envelope::invalidParameter, "options must be a JSON object");
        }
        // The id is drawn after the checks, so a refused request does not use one up.
        SavedContainer saved{accounts().newId(), type, options, name};
        profile->containers.push_back(saved);
        // Answers with the two ids only, where getContainer() and updateProfileContainer() send
        // the whole container.
        return Envelope::reply(Envelope::success, kContainerSuccessMessage,
                               {{"container_id", saved.id}, {"profile_id", profile->id}});
    });
}

Reply ContainerService::updateProfileContainer(const Request& request) {
    auto containerId = requestedContainerId(request);
    std::string options = request.queryValue("options");
    std::string name = trimmedContainerName(request.queryValue("name"));
    return onAccount(request, [&](Account& account) {
        auto [owner, saved] =
            containerId ? account.container(*containerId) : std::pair<Profile*, SavedContainer*>{};
        if (!saved) {
            return containerNotFound();
        }
        if (!isContainerOptionsObject(options)) {
            return Envelope::reply(Envelope::invalidParameter, "options must be a JSON object");
        }
        // Both fields are overwritten together, so a request with a blank name clears the old one.
        // The type and the id stay as they were when the container was added.
        saved->options = options;
        saved->name = name;
        return Envelope::reply(Envelope::success, kContainerSuccessMessage, serverForm(*owner, *saved));
    });
}

Reply ContainerService::removeContainerFromProfile(const Request& request) {
    auto containerId = requestedContainerId(request);
    return onAccount(request, [&](Account& account) {
        auto [owner, saved] =
            containerId ? account.container(*containerId) : std::pair<Profile*, SavedContainer*>{};
        if (!saved) {
            return containerNotFound();
        }
        // Copied before the removal, because remove_if() moves entries while it compares them and
        // `saved` may point at one of those.
        const std::uint64_t removed = saved->id;
        auto& list = owner->containers;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [removed](const SavedContainer& entry) { return entry.id == removed; }),
                   list.end());
        return Envelope::reply(Envelope::success, kContainerSuccessMessage);
    });
}

} // namespace standin
