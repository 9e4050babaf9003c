/*
 * Answers requests for spots: those in a map box, around a position, matching a search text, in a
 * profile, in a list of ids, or with firing alerts. Each handler first turns the request into a
 * Query, then collects candidates from the shared catalog and, for some requests, from the
 * caller's account, and builds SpotRow values from them. Distances and favourite marks are filled
 * in before rows are sorted, and sorting has to come before tableReply, which cuts out the
 * requested page. Failures take the same way through tableReply with no rows, so a client gets a
 * table in either case.
 */
#include "tools/standin-server/SpotService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/foundation/Clock.h"
#include "tools/standin-server/Account.h"
#include "tools/standin-server/AccountStore.h"
#include "tools/standin-server/AlertCheck.h"
#include "tools/standin-server/Envelope.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SpotCatalog.h"
#include "tools/standin-server/SpotTable.h"

namespace standin {

namespace {

constexpr const char* kSpotServiceName = "spot";
constexpr const char* kSpotSuccessMessage = "OK";
constexpr double kDefaultSearchKm = 100.0;
constexpr int kDefaultPerPage = 100;
constexpr double kDefaultMarkerPoints = 100.0;
// Upper end of the zoom clamp in getSpotSetByZoomLevel. It limits how large the cell numbers in
// thinnedForZoom can grow, since those share one 64-bit key.
constexpr double kMaximumZoom = 24.0;

// What every spot method reads from its request.
struct Query {
    std::string token;
    UnitWords units;
    SpotTable::Paging paging;
    std::string sort;
    // Kept apart from sort because sort is filled with a default when the request has none. The
    // list and alert methods need the difference: they leave their rows in gathering order unless
    // a sort was asked for.
    bool sortGiven = false;
    std::vector<int> types;
    std::optional<Account> account;
    double now = 0.0;

    bool wants(int type) const { return std::find(types.begin(), types.end(), type) != types.end(); }
};

// Items that are not integers are dropped, so "100,abc,1" gives 100 and 1. The order of the
// request is kept because thinnedForZoom reads it as a preference.
std::vector<int> typesFrom(const Request& request) {
    std::vector<int> types;
    for (const std::string& item : QueryValues::items(request.queryValue("spot_types"))) {
        if (auto type = QueryValues::integer(item)) {
            types.push_back(static_cast<int>(*type));
        }
    }
    // Reached when the parameter is missing and also when none of its items was a number, so a bad
    // list widens to the default types instead of matching nothing.
    if (types.empty()) {
        types = {SpotCodes::weatherStation, SpotCodes::nowcastPoint, SpotCodes::userSpot};
    }
    return types;
}

SpotTable::Paging pagingFrom(const Request& request) {
    SpotTable::Paging paging;
    auto page = QueryValues::integer(request, "page");
    // A missing, zero or negative page becomes page 1. The cap is applied while the value still
    // has 64 bits, so the narrowing to int cannot overflow.
    paging.page = page && *page >= 1 ? static_cast<int>(std::min<std::int64_t>(*page, 1000000)) : 1;
    auto perPage = QueryValues::integer(request, "num_per_page");
    // Zero, negative or missing gives the default of 100, while too large a number is cut to
    // kMaximumPerPage.
    paging.perPage = perPage && *perPage >= 1
                         ? static_cast<int>(std::min<std::int64_t>(*perPage, SpotService::kMaximumPerPage))
                         : kDefaultPerPage;
    return paging;
}

// Reads the parameters the handlers share. The token serves twice: it finds the account's units,
// which are handed on as the fallback for units the request leaves out, and the account itself. An
// unknown token is not an error here; handlers that need an account check for it themselves.
Query queryFrom(const Request& request, const AccountStore& accounts, const char* defaultSort) {
    Query query;
    query.token = request.queryValue("tl_token");
    query.units = Units::fromRequest(request, accounts.units(query.token).value_or(UnitWords{}));
    query.paging = pagingFrom(request);
    // An empty "sort=" counts as not given, so the default applies.
    query.sortGiven = request.hasQuery("sort") && !request.queryValue("sort").empty();
    query.sort = query.sortGiven ? request.queryValue("sort") : defaultSort;
    query.types = typesFrom(request);
    query.account = accounts.snapshot(query.token);
    // Read once per request, so that all rows and alert checks of one reply are worked out for the
    // same moment.
    query.now = fnd::Clock::now();
    return query;
}

// Collects the catalog spots that appear in at least one profile. Entries for user spots are left
// out because markFavorites recognises those by their favSpotId instead.
std::set<std::uint64_t> favoriteIds(const std::optional<Account>& account) {
    std::set<std::uint64_t> ids;
    if (account) {
        for (const Profile& profile : account->profiles) {
            for (const FavoriteEntry& entry : profile.entries) {
                if (!entry.isUserSpot()) {
                    ids.insert(entry.spotId);
                }
            }
        }
    }
    return ids;
}

// Only ever adds marks: a row that is already a favourite stays one. Without an account the id set
// is empty, but user spots with a favSpotId are still marked. A spotId of 0 is kept from matching
// any entry.
void markFavorites(std::vector<SpotRow>& rows, const std::optional<Account>& account) {
    std::set<std::uint64_t> ids = favoriteIds(account);
    for (SpotRow& row : rows) {
        row.favorite = row.favorite || (row.spotId != 0 && ids.count(row.spotId) != 0) ||
                       (row.type == SpotCodes::userSpot && row.favSpotId.has_value());
    }
}

bool insideBox(double latitude, double longitude, double latMin, double lonMin, double latMax,
               double lonMax) {
    if (latitude < latMin || latitude > latMax) {
        return false;
    }
    // Has to come before the edges are wrapped. A box from -200 to 160 covers the whole globe, yet
    // both its edges wrap to 160 and the range test would accept just that one meridian.
    if (lonMax - lonMin >= 360.0) {
        return true;
    }
    double west = GeoMath::normalizedLongitude(lonMin);
    double east = GeoMath::normalizedLongitude(lonMax);
    if (east == -180.0 && lonMax > lonMin) {
        east = 180.0;
    }
    double at = GeoMath::normalizedLongitude(longitude);
    // West greater than east means that the box crosses the 180 degree line. From 170 to -170, a
    // spot at 175 passes the first half of the second test and one at -175 the other half, while
    // one at 0 fails both.
    return west <= east ? (at >= west && at <= east) : (at >= west || at <= east);
}

// For a box across the 180 degree line the eastern edge is moved one turn on before averaging: 170
// to -170 becomes 170 to 190 with its middle at 180. A plain average would give 0, on the far side
// of the globe.
double boxCentreLongitude(double lonMin, double lonMax) {
    double east = lonMax < lonMin ? lonMax + 360.0 : lonMax;
    return GeoMath::normalizedLongitude((lonMin + east) / 2.0);
}

// perUnit is the number of steps in one unit, so 1e5 keeps five decimals: 47.1234567 becomes
// 47.12346.
double rounded(double value, double perUnit) {
    return std::round(value * perUnit) / perUnit;
}

nlohmann::json searchMeta(double latitude, double longitude, double radiusKm, int accuracy) {
    return {{"search_lat", rounded(latitude, 1e5)},
            {"search_lon", rounded(longitude, 1e5)},
            {"search_dist", static_cast<std::int64_t>(std::llround(radiusKm))},
            {"accuracy", accuracy}};
}

// The highest-ranked spot of each marker-sized cell of the screen at that
// zoom, as a map shows one marker where several would overlap.
// One spot per marker cell: the type that comes first in "spot_types" wins
// the cell (the nowcast map asks for "100,101,1", so that its points are not
// all hidden by stations), then the higher rank, then the older spot.
std::vector<const SpotRecord*> thinnedForZoom(const std::vector<const SpotRecord*>& spots, double zoom,
                                              double markerWidth, double markerHeight,
                                              const std::vector<int>& typeOrder) {
    // A lower number is better. With "100,101,1", type 100 gets 0 and type 1 gets 2; a type not in
    // the list would get the length of the list and lose to those that are.
    const auto preference = [&typeOrder](const SpotRecord* spot) {
        return std::find(typeOrder.begin(), typeOrder.end(), spot->type) - typeOrder.begin();
    };
    const auto better = [&preference](const SpotRecord* spot, const SpotRecord* held) {
        const auto mine = preference(spot);
        const auto theirs = preference(held);
        if (mine != theirs) {
            return mine < theirs;
        }
        // The id settles equal ranks, so the winner of a cell does not depend on the order in
        // which the spots arrive.
        return spot->rank > held->rank || (spot->rank == held->rank && spot->id < held->id);
    };
    std::unordered_map<std::uint64_t, const SpotRecord*> best;
    best.reserve(spots.size());
    for (const SpotRecord* spot : spots) {
        // Cells are counted from the origin of the world map and not from the requested box, so
        // moving the map at one zoom leaves the cell borders in place. The division is cut to a
        // whole number: a point at 250 with markers 100 wide falls in column 2.
        auto column = static_cast<std::uint64_t>(GeoMath::worldPointX(spot->longitude(), zoom) / markerWidth);
        auto row = static_cast<std::uint64_t>(GeoMath::worldPointY(spot->latitude(), zoom) / markerHeight);
        // The column takes the upper 32 bits of the key and the row the lower 32, so a row number
        // must fit in 32 bits or it would run into the column. When the cell is already taken,
        // emplace changes nothing and slot points to the spot that holds it.
        auto [slot, added] = best.emplace((column << 32) | row, spot);
        if (!added && better(spot, slot->second)) {
            slot->second = spot;
        }
    }
    std::vector<const SpotRecord*> kept;
    kept.reserve(best.size());
    // The map yields its entries in no defined order, so the caller has to sort the rows made from
    // this result.
    for (const auto& entry : best) {
        kept.push_back(entry.second);
    }
    return kept;
}

// Gives nothing when the separator is missing, a half is not a number or the position is out of
// range. searchFor relies on that to go on and treat the text as a name: "100,5" is no position
// because its latitude exceeds 90.
std::optional<std::pair<double, double>> positionFrom(std::string_view text, char separator) {
    auto split = text.find(separator);
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    auto latitude = QueryValues::number(text.substr(0, split));
    auto longitude = QueryValues::number(text.substr(split + 1));
    if (!latitude || !longitude || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0) {
        return std::nullopt;
    }
    return std::make_pair(*latitude, *longitude);
}

// Where a search landed: the centre, how exactly the text named it, how far
// around it spots count, and the spots.
struct SearchHit {
    double latitude = 0.0;
    double longitude = 0.0;
    // 3 for a position or a spot name, 2 for a place, 1 for a region. The replies for a map box
    // and for a search without a hit report 0 instead.
    int accuracy = 0;
    double radiusKm = 0.0;
    std::vector<SpotCatalog::Found> found;
};

} // namespace

SpotService::SpotService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts)
    : SignedInService(kSpotServiceName, std::move(spots), std::move(accounts)) {}

SpotService::~SpotService() = default;

void SpotService::registerRoutes(Server& server) {
    route(server, "getSpotSetByZoomLevel", &SpotService::getSpotSetByZoomLevel);
    route(server, "getSpotSetBySearch", &SpotService::getSpotSetBySearch);
    route(server, "getSpotSetByLatLon", &SpotService::getSpotSetByLatLon);
    route(server, "getSpotSetByProfile", &SpotService::getSpotSetByProfile);
    route(server, "getSpotSetByList", &SpotService::getSpotSetByList);
    route(server, "getSpotSetByActiveAlerts", &SpotService::getSpotSetByActiveAlerts);
}

namespace {

// Builds the reply for successes and failures alike. The code depends on the page and not on the
// full result: 250 rows at 100 per page fill pages 1 to 3, and asking for page 4 gives failureCode
// although spots were found.
Reply tableReply(std::vector<SpotRow> rows, const Query& query, const SpotCatalog& catalog,
                 nlohmann::json meta = nlohmann::json::object(), int failureCode = Envelope::noData,
                 std::string_view failureMessage = "No spots found") {
    // Must be taken before the rows are moved into the paging call, which leaves only one page of
    // them.
    std::size_t total = rows.size();
    std::vector<SpotRow> shown = SpotTable::page(std::move(rows), query.paging);
    nlohmann::json data =
        SpotTable::table(shown, query.units, query.paging, query.now, catalog.serverUtcOffsetHours());
    // Meta values replace table values of the same name, and a spot_count set by either is left
    // alone below.
    for (auto& [key, value] : meta.items()) {
        data[key] = std::move(value);
    }
    if (!data.contains("spot_count")) {
        data["spot_count"] = total;
    }
    bool empty = shown.empty();
    return Envelope::reply(empty ? failureCode : Envelope::success, empty ? failureMessage : kSpotSuccessMessage,
                           std::move(data));
}

Reply failure(int code, std::string_view message, const Query& query, const SpotCatalog& catalog,
              nlohmann::json meta = nlohmann::json::object()) {
    return tableReply({}, query, catalog, std::move(meta), code, message);
}

// An empty result means that the caller may go on. Guests and unknown tokens get different codes,
// so a client can tell a missing sign-in from a token that no longer works.
std::optional<Reply> refusalUnlessSignedIn(const AccountStore& accounts, const Query& query,
                                           const SpotCatalog& catalog) {
    switch (accounts.access(query.token)) {
    case AccountStore::Access::unknownToken:
        return failure(Envelope::invalidToken, "Invalid token", query, catalog);
    case AccountStore::Access::guest:
        return failure(Envelope::signInRequired, "Sign-in required", query, catalog);
    case AccountStore::Access::signedIn:
        break;
    }
    return std::nullopt;
}

// Drops the types the request did not ask for and carries over the distance that came with each
// hit. getSpotSetByLatLon relies on this filter, as it passes on the catalog's result unfiltered.
std::vector<SpotRow> rowsFor(const std::vector<SpotCatalog::Found>& found, const Query& query,
                             const SpotCatalog& catalog) {
    std::vector<SpotRow> rows;
    rows.reserve(found.size());
    for (const SpotCatalog::Found& hit : found) {
        if (query.wants(hit.spot->type)) {
            SpotRow row = SpotTable::rowFor(*hit.spot, catalog, query.now);
            row.distanceKm = hit.distanceKm;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<SpotCatalog::Found> ofType(std::vector<SpotCatalog::Found> found, const Query& query) {
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const SpotCatalog::Found& hit) { return !query.wants(hit.spot->type); }),
                found.end());
    return found;
}

// Tries the readings of the text from the most exact to the loosest, and the first that fits
// decides. A position, region or place counts as a hit even with no wanted spots around it, so the
// reply can still name its centre. Spot names differ: if the type filter leaves none, the search
// goes on.
std::optional<SearchHit> searchFor(const std::string& text, double radiusKm, const Query& query,
                                   const SpotCatalog& catalog) {
    auto around = [&](double latitude, double longitude, int accuracy) {
        return SearchHit{latitude, longitude, accuracy, radiusKm,
                         ofType(catalog.within(latitude, longitude, radiusKm), query)};
    };
    if (auto position = positionFrom(text, ',')) {
        return around(position->first, position->second, 3);
    }
    if (const Region* region = catalog.regionNamed(text)) {
        // A region brings its own radius, so the requested search distance has no effect here.
        SearchHit hit{region->latitude, region->longitude, 1, region->radiusKm, {}};
        for (const SpotRecord* spot : catalog.spotsIn(*region)) {
            if (query.wants(spot->type)) {
                hit.found.push_back({spot, GeoMath::distanceKm(region->latitude, region->longitude,
                                                               spot->latitude(), spot->longitude())});
            }
        }
        return hit;
    }
    if (const Place* place = catalog.placeNamed(text)) {
        return around(place->latitude, place->longitude, 2);
    }
    std::vector<const SpotRecord*> named = catalog.spotsNamedLike(text);
    named.erase(std::remove_if(named.begin(), named.end(),
                               [&](const SpotRecord* spot) { return !query.wants(spot->type); }),
                named.end());
    if (!named.empty()) {
        // The comparison puts the higher rank first and then the lower id, so the minimum is the
        // best spot. It becomes the centre of the result.
        const SpotRecord* best = *std::min_element(named.begin(), named.end(), [](auto* a, auto* b) {
            return a->rank != b->rank ? a->rank > b->rank : a->id < b->id;
        });
        SearchHit hit{best->latitude(), best->longitude(), 3, radiusKm, {}};
        for (const SpotRecord* spot : named) {
            // Distances are measured from the best match, which is itself at 0. No radius is
            // applied, so a spot of a similar name far away stays in the result.
            hit.found.push_back({spot, GeoMath::distanceKm(best->latitude(), best->longitude(),
                                                           spot->latitude(), spot->longitude())});
        }
        return hit;
    }
    if (const Place* place = catalog.placeContaining(text)) {
        return around(place->latitude, place->longitude, 2);
    }
    return std::nullopt;
}

} // namespace

Reply SpotService::getSpotSetByZoomLevel(const Request& request) {
    Query query = queryFrom(request, accounts(), "distance");
    auto latMin = QueryValues::number(request, "lat_min");
    auto lonMin = QueryValues::number(request, "lon_min");
    auto latMax = QueryValues::number(request, "lat_max");
    auto lonMax = QueryValues::number(request, "lon_max");
    if (!latMin || !lonMin || !latMax || !lonMax) {
        return failure(Envelope::invalidParameter, "lat_min, lon_min, lat_max and lon_max must be numbers",
                       query, spots());
    }
    // Only the latitudes are swapped. A lonMin above lonMax is meaningful, since it describes a
    // box across the 180 degree line.
    if (*latMin > *latMax) {
        std::swap(*latMin, *latMax);
    }
    // Edits the type list itself, before it is used, so it affects the filter and the thinning
    // alike. If nowcast points were the only type asked for, the list ends up empty and no spot
    // matches.
    if (request.queryValue("nowcast") == "0") {
        query.types.erase(std::remove(query.types.begin(), query.types.end(), SpotCodes::nowcastPoint),
                          query.types.end());
    }
    std::vector<const SpotRecord*> inside = spots().inBox(*latMin, *lonMin, *latMax, *lonMax);
    // Filtering has to precede the thinning, or a spot of an unwanted type could win a cell and
    // then vanish, taking the wanted spots of that cell with it.
    inside.erase(std::remove_if(inside.begin(), inside.end(),
                                [&](const SpotRecord* spot) { return !query.wants(spot->type); }),
                 inside.end());
    // Without a zoom there is no thinning and the result holds every wanted spot in the box.
    if (auto zoom = QueryValues::number(request, "zoom")) {
        // The minimum of 1 keeps a marker size of zero or less from reaching the divisions in
        // thinnedForZoom.
        double markerWidth =
            std::max(1.0, QueryValues::number(request, "marker_w").value_or(kDefaultMarkerPoints));
        double markerHeight =
            std::max(1.0, QueryValues::number(request, "marker_h").value_or(kDefaultMarkerPoints));
        inside = thinnedForZoom(inside, std::clamp(*zoom, 0.0, kMaximumZoom), markerWidth, markerHeight,
                                query.types);
    }

    double centreLat = (*latMin + *latMax) / 2.0;
    double centreLon = boxCentreLongitude(*lonMin, *lonMax);
    std::vector<SpotRow> rows;
    rows.reserve(inside.size());
    for (const SpotRecord* spot : inside) {
        SpotRow row = SpotTable::rowFor(*spot, spots(), query.now);
        row.distanceKm = GeoMath::distanceKm(centreLat, centreLon, spot->latitude(), spot->longitude());
        rows.push_back(std::move(row));
    }
    // The account's own spots join after the thinning, so they neither lose their place to a
    // catalog spot nor take one away.
    if (query.account && query.wants(SpotCodes::userSpot)) {
        for (const UserSpot& spot : query.account->userSpots) {
            if (insideBox(spot.latitude, spot.longitude, *latMin, *lonMin, *latMax, *lonMax)) {
                SpotRow row = SpotTable::rowFor(spot, query.now);
                row.distanceKm = GeoMath::distanceKm(centreLat, centreLon, spot.latitude, spot.longitude);
                rows.push_back(std::move(row));
            }
        }
    }
    markFavorites(rows, query.account);
    SpotTable::sort(rows, query.sort);
    // Reported as the search radius: half the distance between two opposite corners of the box.
    double halfDiagonal = GeoMath::distanceKm(*latMin, *lonMin, *latMax, *lonMax) / 2.0;
    return tableReply(std::move(rows), query, spots(), searchMeta(centreLat, centreLon, halfDiagonal, 0));
}

Reply SpotService::getSpotSetBySearch(const Request& request) {
    Query query = queryFrom(request, accounts(), "distance");
    std::string text = request.queryValue("search");
    auto radius = QueryValues::number(request, "search_dist");
    // A missing, zero or negative distance falls back to 100 km.
    double radiusKm = radius && *radius > 0 ? *radius : kDefaultSearchKm;
    auto hit = searchFor(text, radiusKm, query, spots());
    if (!hit) {
        return failure(Envelope::noData, "No spots found", query, spots(), searchMeta(0.0, 0.0, radiusKm, 0));
    }
    std::vector<SpotRow> rows = rowsFor(hit->found, query, spots());
    markFavorites(rows, query.account);
    SpotTable::sort(rows, query.sort);
    return tableReply(std::move(rows), query, spots(),
                      searchMeta(hit->latitude, hit->longitude, hit->radiusKm, hit->accuracy));
}

Reply SpotService::getSpotSetByLatLon(const Request& request) {
    Query query = queryFrom(request, accounts(), "distance");
    auto latitude = QueryValues::number(request, "lat");
    auto longitude = QueryValues::number(request, "lon");
    // Out of range is an error here, whereas a search text with such numbers is tried as a name.
    if (!latitude || !longitude || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0) {
        return failure(Envelope::invalidParameter, "lat and lon must be a position", query, spots());
    }
    auto radius = QueryValues::number(request, "search_dist");
    double radiusKm = radius && *radius > 0 ? *radius : kDefaultSearchKm;
    std::vector<SpotRow> rows = rowsFor(spots().within(*latitude, *longitude, radiusKm), query, spots());
    markFavorites(rows, query.account);
    SpotTable::sort(rows, query.sort);
    return tableReply(std::move(rows), query, spots(), searchMeta(*latitude, *longitude, radiusKm, 3));
}

Reply SpotService::getSpotSetByProfile(const Request& request) {
    Query query = queryFrom(request, accounts(), "distance");
    if (auto refusal = refusalUnlessSignedIn(accounts(), query, spots())) {
        return *refusal;
    }
    // The account was copied by queryFrom in a call separate from the access check, so the two may
    // disagree if the account changes in between. This test guards the dereferences below.
    if (!query.account) {
        return failure(Envelope::invalidToken, "Invalid token", query, spots());
    }
    const Profile* profile = requestedProfile(request, *query.account);
    if (!profile) {
        return failure(Envelope::notFound, "Profile not found", query, spots());
    }
    auto latitude = QueryValues::number(request, "lat");
    auto longitude = QueryValues::number(request, "lon");
    // The position is optional: if it is missing or out of range, the profile is still returned,
    // just without distances set here.
    bool hasOrigin = latitude && longitude && std::fabs(*latitude) <= 90.0 && std::fabs(*longitude) <= 180.0;

    std::vector<SpotRow> rows;
    for (std::size_t i = 0; i < profile->entries.size(); ++i) {
        const FavoriteEntry& entry = profile->entries[i];
        std::optional<SpotRow> row;
        if (entry.isUserSpot()) {
            if (const UserSpot* spot = query.account->userSpot(entry.favSpotId)) {
                row = SpotTable::rowFor(*spot, query.now);
            }
        } else if (const SpotRecord* spot = spots().find(entry.spotId)) {
            row = SpotTable::rowFor(*spot, spots(), query.now);
        }
        // An entry whose spot can no longer be found is left out without failing the request.
        if (!row) {
            continue;
        }
        row->favSpotId = entry.favSpotId;
        // The position in the profile and not in the reply, so skipped entries leave gaps: if the
        // second of three is dropped, the others keep 0 and 2.
        row->sortOrder = static_cast<int>(i);
        // Being in the profile makes the row a favourite, so markFavorites is not needed in this
        // method.
        row->favorite = true;
        if (hasOrigin) {
            row->distanceKm = GeoMath::distanceKm(*latitude, *longitude, row->latitude, row->longitude);
        }
        rows.push_back(std::move(*row));
    }
    nlohmann::json meta = {{"profile_id", profile->id},
                           {"profile_name", profile->name},
                           {"profile_alerts_enabled", profile->alertsEnabled}};
    return tableReply(std::move(rows), query, spots(), std::move(meta), Envelope::noData,
                      "The profile has no spots");
}

Reply SpotService::getSpotSetByList(const Request& request) {
    Query query = queryFrom(request, accounts(), "name");
    std::vector<SpotRow> rows;
    for (const std::string& item : QueryValues::items(request.queryValue("spot_list"))) {
        // An item is either a position such as "47.5:8.25", which becomes a point row without a
        // catalog lookup, or a spot id. Items that are neither, and ids the catalog does not know,
        // are passed over.
        if (auto position = positionFrom(item, ':')) {
            rows.push_back(SpotTable::pointAt(position->first, position->second, query.now));
        } else if (auto id = QueryValues::integer(item); id && *id > 0) {
            // The id was checked to be positive first, since a negative number would turn into a
            // huge unsigned id in this cast.
            if (const SpotRecord* spot = spots().find(static_cast<std::uint64_t>(*id))) {
                rows.push_back(SpotTable::rowFor(*spot, spots(), query.now));
            }
        }
    }
    // Without an account fav_spot_list is ignored and not refused, so the spots from spot_list are
    // still returned.
    if (query.account) {
        for (const std::string& item : QueryValues::items(request.queryValue("fav_spot_list"))) {
            auto id = QueryValues::integer(item);
            if (!id || *id <= 0) {
                continue;
            }
            auto favSpotId = static_cast<std::uint64_t>(*id);
            if (const UserSpot* spot = query.account->userSpot(favSpotId)) {
                rows.push_back(SpotTable::rowFor(*spot, query.now));
                continue;
            }
            // The id is not one of the user's own spots, so the profiles are searched for an entry
            // that carries it. The first one that leads to a catalog spot ends the search, which
            // gives one row per requested id even if several profiles match.
            for (const Profile& profile : query.account->profiles) {
                auto entry = std::find_if(profile.entries.begin(), profile.entries.end(),
                                          [&](const FavoriteEntry& e) { return e.favSpotId == favSpotId; });
                const SpotRecord* spot =
                    entry == profile.entries.end() ? nullptr : spots().find(entry->spotId);
                if (spot) {
                    SpotRow row = SpotTable::rowFor(*spot, spots(), query.now);
                    // The row was built from the catalog spot alone, so the requested favourite id
                    // is put on it here.
                    row.favSpotId = favSpotId;
                    rows.push_back(std::move(row));
                    break;
                }
            }
        }
    }
    markFavorites(rows, query.account);
    // Otherwise rows stay in the order of the request, those of spot_list before those of
    // fav_spot_list.
    if (query.sortGiven) {
        SpotTable::sort(rows, query.sort);
    }
    return tableReply(std::move(rows), query, spots());
}

Reply SpotService::getSpotSetByActiveAlerts(const Request& request) {
    Query query = queryFrom(request, accounts(), "name");
    if (auto refusal = refusalUnlessSignedIn(accounts(), query, spots())) {
        return *refusal;
    }
    if (!query.account) {
        return failure(Envelope::invalidToken, "Invalid token", query, spots());
    }
    auto deviceTypes = QueryValues::integers(request.queryValue("device_type_ids"));
    // Stricter than spot_types: a list that cannot be read as numbers is refused instead of being
    // reduced to its usable items.
    if (!deviceTypes) {
        return failure(Envelope::invalidParameter, "device_type_ids must be numbers", query, spots());
    }
    std::vector<int> types(deviceTypes->begin(), deviceTypes->end());
    // Ids of the spots that already have a row, so a spot with several firing alerts appears once.
    std::set<std::uint64_t> shown;
    std::vector<SpotRow> rows;
    for (const AlertRule& alert : query.account->alerts) {
        const SpotRecord* spot = spots().find(alert.spotId);
        // The null test must stay first, because the later conditions read the spot.
        if (!spot || shown.count(spot->id) != 0 ||
            !AlertCheck::reachesDeviceType(alert, *query.account, types) ||
            !AlertCheck::isFiring(alert, *spot, query.now)) {
            continue;
        }
        // Recorded only once an alert has passed all tests. Doing it earlier would let a silent
        // alert hide a firing one for the same spot.
        shown.insert(spot->id);
        rows.push_back(SpotTable::rowFor(*spot, spots(), query.now));
    }
    markFavorites(rows, query.account);
    if (query.sortGiven) {
        SpotTable::sort(rows, query.sort);
    }
    return tableReply(std::move(rows), query, spots(), nlohmann::json::object(), Envelope::noData,
                      "No active alerts");
}

} // namespace standin
