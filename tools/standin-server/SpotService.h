#pragma once

#include <memory>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SpotCatalog;

// The "spot" service: the spot sets of a map box, a search text, a position,
// a profile, a list and the active alerts, each as the columnar spot table.
//
// Every method takes "units_wind", "units_temp" and "units_distance" (else the
// units the session chose with updateUserSettings, else mph, f and mi),
// "num_per_page" (1 to kMaximumPerPage, 100 when absent), "page" (from 1),
// "sort" ("name", "distance", "provider", "rank", "wind_speed") and, where
// they make sense, "spot_types" (comma-separated type codes). A reply without
// rows has status 6. Spot sets are public: any token, or none, may ask,
// except for the profile and active-alert sets, which need a signed-in
// session (status 2 for an unknown token, 10 for a guest).
class SpotService : public SignedInService {
public:
    static constexpr int kMaximumPerPage = 10000;

    SpotService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts);
    ~SpotService() override;

    void registerRoutes(Server& server) override;

    const SpotCatalog& catalog() const { return spots(); }

    // lat_min, lon_min, lat_max, lon_max, zoom, marker_w, marker_h, nowcast:
    // the spots inside the box; with a zoom, one spot of each marker-sized
    // cell of the screen: of the type "spot_types" names first, the highest
    // ranked. "nowcast" 0 leaves out nowcast points. Distances from the box's centre; sorted by distance unless told.
    Reply getSpotSetByZoomLevel(const Request& request);
    // search, search_dist: a position "lat,lon" (accuracy 3), a region's name
    // (accuracy 1), a place's name (accuracy 2, spots within search_dist km),
    // else spots whose names contain the text (accuracy 3), else a place whose
    // name contains it (accuracy 2). With the search meta-data.
    Reply getSpotSetBySearch(const Request& request);
    // lat, lon, search_dist: the spots within search_dist km, nearest first
    // unless told otherwise.
    Reply getSpotSetByLatLon(const Request& request);
    // profile_id (the master profile when absent or 0), lat, lon: the
    // profile's spots in the user's order, with the profile meta-data; status
    // 11 for a profile the account does not have.
    Reply getSpotSetByProfile(const Request& request);
    // spot_list (spot ids, or positions "lat:lon" for a forecast point) and
    // fav_spot_list (favourite ids of the session's account), comma-separated.
    Reply getSpotSetByList(const Request& request);
    // device_type_ids: the spots whose alerts fire now, for the account's
    // devices of those types.
    Reply getSpotSetByActiveAlerts(const Request& request);
};

} // namespace standin
