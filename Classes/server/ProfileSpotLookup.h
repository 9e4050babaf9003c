#pragma once

#include <cstdint>
#include <optional>

class KRSpot;

// Whether a profile on the server holds a spot already, asked before the
// spot is sent to it: the server files a place without a spot id (a point
// of the map) as often as it is sent.
class ProfileSpotLookup {
public:
    // Blocking, off the main thread; `spot` must not change meanwhile. The
    // profile 0 is the account's main one, as for the add. None when the
    // profile's spots could not be read. As many spots are looked at as
    // the favourites list shows.
    static std::optional<bool> holds(std::int64_t profileId, const KRSpot& spot);
};
