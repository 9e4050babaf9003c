#pragma once

#include <memory>
#include <vector>

class KRSpot;

// A guest's favourites: the spots of the local profile, kept on the device
// as a keyed archive of KRSpot under the setting "localProfileSpots", since
// the server keeps profiles only for accounts.
class KRAPIProfileLocalSpots {
public:
    using SpotList = std::vector<std::shared_ptr<KRSpot>>;

    static constexpr const char* kSettingsKey = "localProfileSpots";

    // A missing or unreadable archive reads as no spots.
    static SpotList load();
    // Stores the list and writes the suite to disk at once.
    static void save(const SpotList& spots);
    // Stores the list in the order of `ordered`, which names the spots by
    // their names (the list on screen holds the server's copies); spots it
    // does not name keep their order after those it does. Each stored spot's
    // user-defined sort order becomes its new position.
    static void saveOrder(const SpotList& ordered);
    // `spots` (a reply for the stored list, which the server may sort its own
    // way) in the stored order; spots the list does not name come last.
    static SpotList inStoredOrder(const SpotList& spots);

    // The list knows a spot by its name; a spot without a name is never in it.
    static bool holdsSameName(const SpotList& spots, const KRSpot& spot);
    static bool contains(const KRSpot& spot);
};
