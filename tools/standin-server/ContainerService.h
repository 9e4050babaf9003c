#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
struct Profile;
struct SavedContainer;

// The saved map views and saved forecasts of a signed-in account's profiles,
// methods of the "profile" service. A container's options are the JSON text
// the client sent, kept as it arrived; it must be a JSON object. A container
// or profile the account does not have is status 11, a missing or malformed
// parameter 12.
class ContainerService : public SignedInService {
public:
    explicit ContainerService(std::shared_ptr<AccountStore> accounts);
    ~ContainerService() override;

    void registerRoutes(Server& server) override;

    // container_id: the container in the server form, beside the status.
    Reply getContainer(const Request& request);
    // profile_id (the master profile when absent or 0), container_type_id,
    // options, name: answers the new "container_id".
    Reply addContainerToProfile(const Request& request);
    // container_id, options, name: replaces both.
    Reply updateProfileContainer(const Request& request);
    // container_id.
    Reply removeContainerFromProfile(const Request& request);

    // {"container_id", "profile_id", "container_type_id", "options" (the JSON
    // text), "container_name"}, as replies carry a container.
    static nlohmann::json serverForm(const Profile& owner, const SavedContainer& saved);
};

} // namespace standin
