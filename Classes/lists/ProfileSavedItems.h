#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Container;
class Tallomir;

// The saved maps and forecasts of the signed-in account that the profile
// screens list, and the count of the profile menu's entries they make: its
// two fixed entries ("Favorites Map", "Favorites List") and one per saved
// item. The side menu's badge shows that count, whichever screen stored it.
class ProfileSavedItems {
public:
    // The saved items of the profile `profileID` names (of every profile
    // for 0), in the server's order, and the name of the profile they come
    // from (the one asked for, else the master profile, else the first).
    struct Fetched {
        std::vector<std::shared_ptr<Container>> items;
        std::string profileName;
    };

    // Blocking, off the main thread. None when the server gave no answer.
    static std::optional<Fetched> fetch(Tallomir& client, std::int32_t profileID);
    // A saved map or a saved meteorologists' forecast; other containers are
    // not listed.
    static bool isSavedItem(const std::shared_ptr<Container>& container);
    // Whether the saved items of `profileID` (as fetch reads them) hold the
    // meteorologists' forecast `forecastId`. Blocking, off the main thread;
    // none when the server gave no answer.
    static std::optional<bool> holdsForecast(Tallomir& client, std::int32_t profileID,
                                             std::int64_t forecastId);
    // The container types of the saved items.
    static constexpr const char* kSavedMapType = "Map";
    static constexpr const char* kSavedForecastType = "Operational Forecast";

    static constexpr std::int64_t kFixedMenuEntries = 2;
    static std::int64_t menuEntryCount(std::size_t savedItems);
    // As "active_profile_object_count", flushed; 0 there means no count is
    // stored. Main thread.
    static void storeMenuEntryCount(std::int64_t count);
    static std::int64_t storedMenuEntryCount();
    // After a saved item was deleted: `stored` (the count before) less one,
    // where a stored 0 becomes 1, stored and shown on the side menu's badge.
    static std::int64_t lowerMenuEntryCount(std::int64_t stored);
    // After an item was saved: the stored count one higher, where a stored 0
    // takes the fixed entries with it, stored and shown on the badge.
    static std::int64_t raiseMenuEntryCount();

private:
    static void storeAndShowMenuEntryCount(std::int64_t count);
};
