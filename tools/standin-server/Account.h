#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin-server/Units.h"

namespace standin {

// A spot that a user placed on the map himself (type 101). It has no spot id,
// only its favourite id.
struct UserSpot {
    std::uint64_t favSpotId = 0;
    std::string name;
    double latitude = 0.0;
    double longitude = 0.0;
};

// One spot in a profile. The favourite id names the entry, so that the client
// can order and remove entries; a user spot's entry carries the user spot's
// own favourite id and spot id 0.
struct FavoriteEntry {
    std::uint64_t favSpotId = 0;
    std::uint64_t spotId = 0;

    bool isUserSpot() const { return spotId == 0; }
};

// A saved map view ("Map") or saved forecast ("Operational Forecast") of a
// profile. The server keeps its options as the JSON text the client sent.
struct SavedContainer {
    std::uint64_t id = 0;
    std::string typeId = "Map";
    std::string options = "{}";
    std::string name;
};

struct Profile {
    std::uint64_t id = 0;
    std::string name;
    bool master = false;
    bool alertsEnabled = false;
    // In the user's order.
    std::vector<FavoriteEntry> entries;
    // In the order they were saved.
    std::vector<SavedContainer> containers;
};

// A wind alert in the server's terms: thresholds in miles per hour, days 0
// (Sunday) to 6, directions 0 (north) to 15 clockwise, times "HH:mm:ss" in the
// spot's local time.
struct AlertRule {
    std::uint64_t id = 0;
    std::uint64_t spotId = 0;
    std::uint64_t profileId = 0;
    bool enabled = true;
    std::vector<std::uint64_t> devices;
    std::vector<int> days;
    std::vector<int> directions;
    std::string startTime = "06:00:00";
    std::string endTime = "18:00:00";
    int frequencyMinutes = 60;
    double minimumMph = 10.0;
    // None: no upper limit.
    std::optional<double> maximumMph;
    bool averageTrigger = true;
    std::vector<int> modelIds;
    bool extendedForecast = false;
};

// A phone or other receiver of alert pushes.
struct AlertDevice {
    std::uint64_t id = 0;
    std::string type = "iPhone";
    // The client asks for devices by this number ("device_type_ids"); 4 is a
    // phone.
    int typeId = 4;
    std::string name;
    std::string address;
    bool alertsEnabled = true;
    int maxMessageCount = 0;
    int messageCount = 0;
    // The wind unit word the phone registered its push token with.
    std::string windUnits;
};

// A button of a server message: what it does ("url", "dismiss", ...), its
// title and the address it opens, if any.
struct MessageAction {
    std::string type;
    std::string label;
    std::optional<std::string> url;
};

// A message the server shows a user once per run of the application, until
// it expires.
struct ServerMessage {
    std::uint64_t id = 0;
    std::string title;
    std::string message;
    std::string expireTime;
    std::vector<MessageAction> actions;
};

struct Account {
    std::string username;
    std::string password;
    std::string email;
    std::string memberId;
    int accessLevel = 1;
    bool showAds = true;
    std::vector<Profile> profiles;
    std::vector<UserSpot> userSpots;
    std::vector<AlertRule> alerts;
    std::vector<AlertDevice> devices;
    std::vector<ServerMessage> messages;
    std::optional<UnitWords> units;

    Profile* profile(std::uint64_t id);
    const Profile* profile(std::uint64_t id) const;
    Profile* masterProfile();
    const Profile* masterProfile() const;
    const UserSpot* userSpot(std::uint64_t favSpotId) const;
    UserSpot* userSpot(std::uint64_t favSpotId);
    // The saved container and the profile that holds it; nulls when none.
    std::pair<Profile*, SavedContainer*> container(std::uint64_t containerId);
    AlertRule* alert(std::uint64_t id);
    // The device that registered this push token, or null.
    AlertDevice* deviceWithAddress(const std::string& pushToken);
};

} // namespace standin
