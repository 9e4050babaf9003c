/*
 * Finds an account's profiles, spots, alerts and devices by linear search, returning the first
 * match or null. The pointers lead straight into the account's vectors, so adding to or erasing
 * from such a vector can leave them dangling.
 */
#include "tools/standin-server/Account.h"

#include <algorithm>

namespace standin {

Profile* Account::profile(std::uint64_t id) {
    auto found =
        std::find_if(profiles.begin(), profiles.end(), [id](const Profile& p) { return p.id == id; });
    return found == profiles.end() ? nullptr : &*found;
}

const Profile* Account::profile(std::uint64_t id) const {
    // Shares the search of the overload above; casting const away is harmless here because the
    // search changes nothing and the result is const again on return.
    return const_cast<Account*>(this)->profile(id);
}

// The first profile marked as master wins if several are.
Profile* Account::masterProfile() {
    auto found = std::find_if(profiles.begin(), profiles.end(), [](const Profile& p) { return p.master; });
    return found == profiles.end() ? nullptr : &*found;
}

const Profile* Account::masterProfile() const {
    return const_cast<Account*>(this)->masterProfile();
}

const UserSpot* Account::userSpot(std::uint64_t favSpotId) const {
    auto found = std::find_if(userSpots.begin(), userSpots.end(),
                              [favSpotId](const UserSpot& spot) { return spot.favSpotId == favSpotId; });
    return found == userSpots.end() ? nullptr : &*found;
}

AlertRule* Account::alert(std::uint64_t id) {
    auto found = std::find_if(alerts.begin(), alerts.end(), [id](const AlertRule& a) { return a.id == id; });
    return found == alerts.end() ? nullptr : &*found;
}

AlertDevice* Account::deviceWithAddress(const std::string& pushToken) {
    auto found = std::find_if(devices.begin(), devices.end(),
                              [&](const AlertDevice& device) { return device.address == pushToken; });
    return found == devices.end() ? nullptr : &*found;
}

} // namespace standin
