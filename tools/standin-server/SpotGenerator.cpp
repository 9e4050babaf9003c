/*
 * Turns a JSON description into a world of providers, regions, places and spots that comes out the
 * same each time. The JSON is first read into a Description, where a missing or mistyped value
 * falls back to a default; then one RegionBuilder per region, in list order, appends to the shared
 * world. A single NameBook serves all regions and keeps place and spot names apart. Each region
 * draws from its own seeded random stream, so the order of draws is part of the result: a draw
 * added, removed or moved changes what follows it in that region.
 */
#include "tools/standin-server/SpotGenerator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"
#include "tools/standin-server/GeoMath.h"
#include "tools/standin-server/QueryValues.h"
#include "tools/standin-server/SeededRandom.h"

namespace standin {

namespace {


struct LatLon {
    double latitude = 0.0;
    double longitude = 0.0;
};

// The members stand in the order of the JSON list that boxOf reads: south, west, north, east.
struct Box {
    double latMin = 0.0;
    double lonMin = 0.0;
    double latMax = 0.0;
    double lonMax = 0.0;
};

// One coast line with the running length along it, so that a point at a
// random distance along the coast can be found quickly.
struct Coast {
    std::vector<LatLon> points;
    // As long as `points`, starting at 0 and never falling: points 3 km and then 4 km apart give
    // 0, 3, 7. pointAlong searches it by bisection.
    std::vector<double> runningKm;

    double lengthKm() const { return runningKm.empty() ? 0.0 : runningKm.back(); }
};

struct Range {
    double low = 0.0;
    double high = 0.0;
};

// One region as the description asks for it. The initial wind and breeze ranges are also the
// fallbacks that regionOf passes to rangeOr.
struct RegionDescription {
    std::string name;
    // The number asked for; a region with neither a coast nor an offshore box gets none.
    int spots = 0;
    int places = 0;
    double spreadKm = 3.0;
    bool inland = false;
    double prevailingDirection = 270.0;
    double breezeDirection = 270.0;
    Range wind{3.0, 6.0};
    Range breeze{2.0, 5.0};
    std::vector<Coast> coasts;
    std::optional<Box> offshoreBox;
    // The chance that a spot lies in the offshore box rather than by the coast. It has no effect
    // without a box, and a region without coasts puts all its spots in the box.
    double offshoreShare = 0.0;
};

// Shares are weights and need not add up to 1: shares of 2, 1 and 1 give a half, a quarter and a
// quarter of the stations.
struct ProviderChoice {
    int id = 0;
    double share = 0.0;
};

struct Syllables {
    std::vector<std::string> first;
    std::vector<std::string> middle;
    std::vector<std::string> last;
    std::vector<std::string> prefixes;
    double prefixShare = 0.0;
};

struct Description {
    std::uint64_t seed = 0;
    std::uint64_t firstSpotId = 1;
    // The tide and nowcast shares are parts of the coastal spots only; what they leave over
    // becomes weather stations.
    double tideShare = 0.0;
    double nowcastShare = 0.0;
    // The three status shares are parts of the weather stations and buoys; the rest are reporting.
    double inactiveShare = 0.0;
    double downShare = 0.0;
    double lateShare = 0.0;
    int buoyProvider = 1;
    int tideProvider = 1;
    int nowcastProvider = 1;
    std::vector<ProviderChoice> stationProviders;
    // Keyed by provider id; setTiming uses 10 minutes for a provider that is not listed.
    std::map<int, int> reportMinutes;
    std::vector<std::string> spotMessages;
    Syllables syllables;
    std::vector<std::string> features;
    std::vector<RegionDescription> regions;
};

// Answers a shared null value instead of failing, so lookups can be chained: without an "offshore"
// object its "share" is looked up in null and gets the default. The reference points into
// `object`, which has to outlive it.
const nlohmann::json& memberOrNull(const nlohmann::json& object, const char* key) {
    static const nlohmann::json null;
    if (!object.is_object()) {
        return null;
    }
    auto found = object.find(key);
    return found == object.end() ? null : *found;
}

// A value of another type counts as missing, so the text "5" gives the fallback, not 5.
double numberOr(const nlohmann::json& object, const char* key, double fallback) {
    const nlohmann::json& value = memberOrNull(object, key);
    return value.is_number() ? value.get<double>() : fallback;
}

std::vector<std::string> textsOf(const nlohmann::json& list) {
    std::vector<std::string> texts;
    if (list.is_array()) {
        for (const auto& item : list) {
            if (item.is_string()) {
                texts.push_back(item.get<std::string>());
            }
        }
    }
    return texts;
}

Range rangeOr(const nlohmann::json& object, const char* key, Range fallback) {
    const nlohmann::json& value = memberOrNull(object, key);
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        return {value[0].get<double>(), value[1].get<double>()};
    }
    return fallback;
}

std::optional<LatLon> latLonOf(const nlohmann::json& pair) {
    if (pair.is_array() && pair.size() == 2 && pair[0].is_number() && pair[1].is_number()) {
        return LatLon{pair[0].get<double>(), pair[1].get<double>()};
    }
    return std::nullopt;
}

Coast coastOf(const nlohmann::json& line) {
    Coast coast;
    if (!line.is_array()) {
        return coast;
    }
    for (const auto& pair : line) {
        auto point = latLonOf(pair);
        // An unreadable pair is left out, and the coast then runs straight from the point before
        // it to the one after.
        if (!point) {
            continue;
        }
        double running = 0.0;
        if (!coast.points.empty()) {
            const LatLon& last = coast.points.back();
            running = coast.runningKm.back() +
                      GeoMath::distanceKm(last.latitude, last.longitude, point->latitude, point->longitude);
        }
        coast.points.push_back(*point);
        coast.runningKm.push_back(running);
    }
    return coast;
}

// Takes all four numbers or none; a partly readable box counts as no box.
std::optional<Box> boxOf(const nlohmann::json& list) {
    if (!list.is_array() || list.size() != 4) {
        return std::nullopt;
    }
    for (const auto& item : list) {
        if (!item.is_number()) {
            return std::nullopt;
        }
    }
    return Box{list[0].get<double>(), list[1].get<double>(), list[2].get<double>(), list[3].get<double>()};
}

RegionDescription regionOf(const nlohmann::json& entry) {
    RegionDescription region;
    const nlohmann::json& name = memberOrNull(entry, "name");
    region.name = name.is_string() ? name.get<std::string>() : "Unnamed Region";
    region.spots = std::max(0, static_cast<int>(numberOr(entry, "spots", 0)));
    region.places = std::max(0, static_cast<int>(numberOr(entry, "places", 0)));
    region.spreadKm = std::max(0.0, numberOr(entry, "spread_km", 3.0));
    // The type check has to come first: it also proves that the key exists, which operator[] on a
    // constant object requires.
    region.inland = memberOrNull(entry, "inland").is_boolean() && entry["inland"].get<bool>();
    region.prevailingDirection = numberOr(entry, "prevailing_dir", 270.0);
    // Read after the prevailing direction, which is its default.
    region.breezeDirection = numberOr(entry, "breeze_dir", region.prevailingDirection);
    region.wind = rangeOr(entry, "wind", region.wind);
    region.breeze = rangeOr(entry, "breeze", region.breeze);
    const nlohmann::json& coasts = memberOrNull(entry, "coasts");
    if (coasts.is_array()) {
        for (const auto& line : coasts) {
            Coast coast = coastOf(line);
            // randomCoastPoint and pointAlong take points without checking for an empty coast, so
            // none may enter the list.
            if (!coast.points.empty()) {
                region.coasts.push_back(std::move(coast));
            }
        }
    }
    const nlohmann::json& offshore = memberOrNull(entry, "offshore");
    region.offshoreBox = boxOf(memberOrNull(offshore, "box"));
    region.offshoreShare = std::clamp(numberOr(offshore, "share", 0.0), 0.0, 1.0);
    return region;
}

Description descriptionOf(const nlohmann::json& json) {
    Description description;
    // The number passes through a double, so whole seeds up to 2^53 keep their exact value.
    description.seed = static_cast<std::uint64_t>(numberOr(json, "seed", 1.0));
    description.firstSpotId = static_cast<std::uint64_t>(std::max(1.0, numberOr(json, "first_spot_id", 1.0)));
    const nlohmann::json& types = memberOrNull(json, "type_mix");
    description.tideShare = numberOr(types, "tide", 0.0);
    description.nowcastShare = numberOr(types, "nowcast", 0.0);
    const nlohmann::json& statuses = memberOrNull(json, "status_mix");
    description.inactiveShare = numberOr(statuses, "inactive", 0.0);
    description.downShare = numberOr(statuses, "down", 0.0);
    description.lateShare = numberOr(statuses, "late", 0.0);
    description.buoyProvider = static_cast<int>(numberOr(json, "buoy_provider", 1));
    description.tideProvider = static_cast<int>(numberOr(json, "tide_provider", 1));
    description.nowcastProvider = static_cast<int>(numberOr(json, "nowcast_provider", 1));
    const nlohmann::json& providers = memberOrNull(json, "providers");
    if (providers.is_array()) {
        for (const auto& provider : providers) {
            int id = static_cast<int>(numberOr(provider, "id", 0));
            // Kept for every provider, also those without a share, since tide stations, nowcast
            // points and buoys look up their interval too. Of two entries with the same id the
            // later one counts.
            description.reportMinutes[id] =
                std::max(1, static_cast<int>(numberOr(provider, "report_minutes", 10)));
            double share = numberOr(provider, "share", 0.0);
            if (share > 0) {
                description.stationProviders.push_back({id, share});
            }
        }
    }
    // drawStationProvider ends at the last entry, so the list must not be empty; provider 1 then
    // runs all drawn stations.
    if (description.stationProviders.empty()) {
        description.stationProviders.push_back({1, 1.0});
    }
    description.spotMessages = textsOf(memberOrNull(json, "spot_messages"));
    const nlohmann::json& syllables = memberOrNull(json, "syllables");
    description.syllables.first = textsOf(memberOrNull(syllables, "first"));
    description.syllables.middle = textsOf(memberOrNull(syllables, "middle"));
    description.syllables.last = textsOf(memberOrNull(syllables, "last"));
    description.syllables.prefixes = textsOf(memberOrNull(syllables, "prefixes"));
    description.syllables.prefixShare = numberOr(syllables, "prefix_share", 0.0);
    // Without this a description that has no syllables would give empty place names.
    if (description.syllables.first.empty()) {
        description.syllables.first = {"Spot"};
    }
    description.features = textsOf(memberOrNull(json, "features"));
    // stationNames makes a name for each feature, and firstFree needs at least one name to fall
    // back on.
    if (description.features.empty()) {
        description.features = {"Beach"};
    }
    const nlohmann::json& regions = memberOrNull(json, "regions");
    if (regions.is_array()) {
        for (const auto& entry : regions) {
            description.regions.push_back(regionOf(entry));
        }
    }
    return description;
}

std::vector<Provider> providersOf(const nlohmann::json& json) {
    std::vector<Provider> providers;
    const nlohmann::json& list = memberOrNull(json, "providers");
    if (!list.is_array()) {
        return providers;
    }
    for (const auto& entry : list) {
        Provider provider;
        provider.id = static_cast<int>(numberOr(entry, "id", 0));
        const nlohmann::json& name = memberOrNull(entry, "name");
        provider.name = name.is_string() ? name.get<std::string>() : std::string();
        const nlohmann::json& message = memberOrNull(entry, "source_message");
        provider.sourceMessage = message.is_string() ? message.get<std::string>() : std::string();
        providers.push_back(std::move(provider));
    }
    return providers;
}

// An empty list gives an empty text and uses no random number. Otherwise the reference points into
// `choices`.
const std::string& pick(SeededRandom& random, const std::vector<std::string>& choices) {
    static const std::string none;
    return choices.empty() ? none : choices[random.index(choices.size())];
}

LatLon moved(LatLon point, double northKm, double eastKm) {
    // The latitude is moved first and stays short of the poles; the width of a degree of longitude
    // is then taken at the new latitude.
    point.latitude = std::clamp(point.latitude + northKm / GeoMath::kKmPerDegree, -89.9, 89.9);
    // The lower bound keeps a small step east near a pole from turning into a leap around the
    // globe.
    double cosine = std::max(0.05, std::cos(point.latitude * GeoMath::kDegreesToRadians));
    point.longitude =
        GeoMath::normalizedLongitude(point.longitude + eastKm / (GeoMath::kKmPerDegree * cosine));
    return point;
}

// The coast must have a point. With running lengths 0, 3, 7 and km 5, the first greater entry is
// 7, the share is (5 - 3) / 4 = 0.5, and the result lies halfway between the second and third
// points.
LatLon pointAlong(const Coast& coast, double km) {
    if (coast.points.size() == 1 || coast.lengthKm() <= 0) {
        return coast.points.front();
    }
    // The first running length is 0, so for a km of 0 or more the entry found is never the first
    // and index - 1 is valid.
    auto after = std::upper_bound(coast.runningKm.begin(), coast.runningKm.end(), km);
    if (after == coast.runningKm.end()) {
        return coast.points.back();
    }
    auto index = static_cast<std::size_t>(after - coast.runningKm.begin());
    const LatLon& from = coast.points[index - 1];
    const LatLon& to = coast.points[index];
    double segment = coast.runningKm[index] - coast.runningKm[index - 1];
    double share = segment > 0 ? (km - coast.runningKm[index - 1]) / segment : 0.0;
    return {from.latitude + (to.latitude - from.latitude) * share,
            from.longitude + (to.longitude - from.longitude) * share};
}

// A point on one of the coasts, each coast as likely as its length.
LatLon randomCoastPoint(SeededRandom& random, const std::vector<Coast>& coasts) {
    double total = 0.0;
    for (const Coast& coast : coasts) {
        total += coast.lengthKm();
    }
    // Coasts without length, such as single points, cannot be weighted, so a coast and one of its
    // points are drawn evenly.
    if (total <= 0) {
        const Coast& coast = coasts[random.index(coasts.size())];
        return coast.points[random.index(coast.points.size())];
    }
    // One number picks both the coast and the spot on it: with coasts of 30 and 10 km, a draw of
    // 0.8 gives 32, which passes the first coast and lands 2 km along the second.
    double at = random.unit() * total;
    for (const Coast& coast : coasts) {
        if (at <= coast.lengthKm()) {
            return pointAlong(coast, at);
        }
        at -= coast.lengthKm();
    }
    // Reached only when rounding in the subtractions leaves a little more than the last coast's
    // length.
    return coasts.back().points.back();
}

LatLon scattered(SeededRandom& random, LatLon point, double spreadKm) {
    // Drawn one at a time: the order of a call's arguments is the
    // compiler's, and the data set must not depend on it.
    const double eastKm = random.gaussian() * spreadKm;
    // A spread of 0 still uses up both numbers, so setting it does not shift the draws that
    // follow.
    const double northKm = random.gaussian() * spreadKm;
    return moved(point, northKm, eastKm);
}

// Hands out names that no other place or spot in the world has, compared without regard to case.
// Region names are not entered. It keeps a reference to the syllables, which must outlive it.
class NameBook {
public:
    explicit NameBook(const Syllables& syllables) : syllables_(syllables) {}

    std::string placeName(SeededRandom& random) {
        std::string name;
        // A short syllable list soon runs out of fresh names, so after 50 tries the last one is
        // made into a variant. Each failed try uses up draws, so the names that earlier regions
        // took can change what a later region draws next.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Drawn last syllable first, one at a time (see scattered()).
            const std::string& last = pick(random, syllables_.last);
            const std::string& middle = pick(random, syllables_.middle);
            const std::string& first = pick(random, syllables_.first);
            name = first + middle + last;
            if (random.chance(syllables_.prefixShare)) {
                // Joined without a space, so a prefix that stands as its own word has to bring its
                // own.
                name = pick(random, syllables_.prefixes) + name;
            }
            if (claim(name)) {
                return name;
            }
        }
        return unique(name);
    }

    // `name` itself when no spot has it yet, else a variant that is free.
    std::string unique(const std::string& name) {
        if (claim(name)) {
            return name;
        }
        return variantOf(name);
    }

    // The first of `names` that is free, else a variant of the first.
    std::string firstFree(const std::vector<std::string>& names) {
        // `names` must not be empty. Only the name returned is taken; those after it stay free for
        // other spots.
        for (const std::string& name : names) {
            if (claim(name)) {
                return name;
            }
        }
        return variantOf(names.front());
    }

private:
    // Tries the six sides and then numbers from 2 up: "Bay" leads to "Bay North", later to "Bay
    // Lower", then "Bay 2". The numbers have no end, so it always finds a free one.
    std::string variantOf(const std::string& name) {
        for (const char* side : {"North", "South", "East", "West", "Upper", "Lower"}) {
            std::string variant = name + " " + side;
            if (claim(variant)) {
                return variant;
            }
        }
        for (int number = 2;; ++number) {
            std::string variant = name + " " + std::to_string(number);
            if (claim(variant)) {
                return variant;
            }
        }
    }

    // Tests and takes the name in one step: insert reports true only for a name that was not
    // there. A caller that gets true owns the name and has to use it.
    bool claim(const std::string& name) { return used_.insert(QueryValues::lowerCase(name)).second; }

    const Syllables& syllables_;
    std::set<std::string> used_;
};

// Appends one region with its places and spots to the shared world. Made for a single build()
// call; it only refers to the description, the name book and the world, and all of them must
// outlive it.
class RegionBuilder {
public:
    // `regionIndex` must be the position that the region's summary will take in world.regions,
    // because places and spots store it. It is mixed with the seed as well, which gives each
    // region a random stream of its own.
    RegionBuilder(const Description& description, const RegionDescription& region, std::size_t regionIndex,
                  NameBook& names, SpotWorld& world)
        : description_(description), region_(region), regionIndex_(regionIndex),
          random_(SeededRandom::mix(description.seed, regionIndex + 1)), names_(names), world_(world) {}

    // The order matters: the two marks come first, as they tell this region's places and spots
    // from earlier ones; places come before spots, which are named after them; the summary comes
    // last, as it measures the finished spots.
    void build() {
        firstPlace_ = world_.places.size();
        firstSpot_ = world_.spots.size();
        // Places are set along a coast, so a region that has only an offshore box gets none.
        if (!region_.coasts.empty()) {
            for (int i = 0; i < region_.places; ++i) {
                addPlace();
            }
        }
        for (int i = 0; i < region_.spots; ++i) {
            addSpot();
        }
        world_.regions.push_back(summary());
    }

private:
    void addPlace() {
        // Half the spread keeps towns closer to the coast line than the spots around them. The
        // coast point is an argument, so it is drawn before the two offsets.
        LatLon point = scattered(random_, randomCoastPoint(random_, region_.coasts), region_.spreadKm * 0.5);
        world_.places.push_back({names_.placeName(random_), regionIndex_, point.latitude, point.longitude});
    }

    void addSpot() {
        // Without a coast the chance is not drawn at all; with one, it decides between buoy and
        // coastal spot.
        bool offshore =
            region_.offshoreBox && (region_.coasts.empty() || random_.chance(region_.offshoreShare));
        if (!offshore && region_.coasts.empty()) {
            return;
        }
        SpotRecord spot;
        // Ids run on through all regions: with a first id of 1000 and 250 spots already made, the
        // next is 1250. One more spot in a region therefore renumbers those of later regions, and
        // their climate seeds change with the ids.
        spot.id = description_.firstSpotId + world_.spots.size();
        spot.region = regionIndex_;
        LatLon point = offshore
                           ? pointInBox(*region_.offshoreBox)
                           : scattered(random_, randomCoastPoint(random_, region_.coasts), region_.spreadKm);
        // The climate holds the position, so it has to be there before the spot looks for its
        // nearest places. Type, provider and status follow, and sensors and rank are chosen from
        // them.
        spot.climate = climateFor(spot.id, point, offshore);
        if (offshore) {
            makeBuoy(spot);
        } else {
            makeCoastalSpot(spot);
        }
        setSensors(spot, offshore);
        // Rounded to one decimal: 47.26 becomes 47.3.
        spot.rank = std::round(rankFor(spot, offshore) * 10.0) / 10.0;
        world_.spots.push_back(std::move(spot));
    }

    LatLon pointInBox(const Box& box) {
        // A braced list is evaluated from left to right, so the latitude is always drawn first.
        return {random_.between(box.latMin, box.latMax), random_.between(box.lonMin, box.lonMax)};
    }

    Climate climateFor(std::uint64_t id, LatLon point, bool offshore) {
        Climate climate;
        // Five decimals are about a metre on the ground.
        climate.latitude = std::round(point.latitude * 1e5) / 1e5;
        climate.longitude = std::round(point.longitude * 1e5) / 1e5;
        // Made from the id instead of drawn, so other draws in the region do not change it.
        climate.seed = SeededRandom::mix(description_.seed, id);
        climate.baseWind = random_.between(region_.wind.low, region_.wind.high) + (offshore ? 1.5 : 0.0);
        climate.breezeAmplitude =
            offshore ? random_.between(0.0, 1.0) : random_.between(region_.breeze.low, region_.breeze.high);
        climate.breezePeakHour = random_.between(13.5, 16.5);
        // fmod keeps the sign of its input, so 720 is added to get above zero first: a direction
        // of 10 with a draw of -1 gives 710, then 350.
        climate.prevailingDirection =
            std::fmod(region_.prevailingDirection + 20.0 * random_.gaussian() + 720.0, 360.0);
        climate.breezeDirection =
            std::fmod(region_.breezeDirection + 20.0 * random_.gaussian() + 720.0, 360.0);
        climate.gustFactor = random_.between(1.2, 1.55);
        climate.lullFactor = random_.between(0.55, 0.85);
        // Inland water gets a fixed offset and uses no random number.
        climate.waterOffset = region_.inland ? -2.0 : random_.gaussian();
        return climate;
    }

    void makeBuoy(SpotRecord& spot) {
        spot.type = SpotCodes::weatherStation;
        spot.provider = description_.buoyProvider;
        spot.status = drawStatus();
        // Buoys are numbered from 1 in each region; unique() settles the clash when two regions
        // share a name.
        spot.name = names_.unique(region_.name + " Buoy " + std::to_string(++buoys_));
        spot.place = nearestPlace(spot);
        // Needs the provider for the interval and the status for the age of a late reading, so
        // both are set before.
        setTiming(spot);
    }

    void makeCoastalSpot(SpotRecord& spot) {
        // Up to three places, nearest first: a spot is tied to the first and may take its name
        // from the others once the first one's names are used up.
        std::vector<std::size_t> nearby = nearestPlaces(spot, 3);
        spot.place = nearby.empty() ? world_.places.size() : nearby.front();
        double draw = random_.unit();
        // One draw decides the type: with shares of 0.1 for tide and 0.2 for nowcast, 0.05 is a
        // tide station, 0.25 a nowcast point and 0.6 a weather station. The first two draw no
        // status and keep the default, reporting.
        if (draw < description_.tideShare) {
            spot.type = SpotCodes::tideStation;
            spot.provider = description_.tideProvider;
            spot.name = names_.firstFree(namesWith(nearby, " Tide Station"));
        } else if (draw < description_.tideShare + description_.nowcastShare) {
            spot.type = SpotCodes::nowcastPoint;
            spot.provider = description_.nowcastProvider;
            spot.name = names_.firstFree(namesWith(nearby, " Nowcast"));
        } else {
            spot.type = SpotCodes::weatherStation;
            spot.provider = drawStationProvider();
            spot.status = drawStatus();
            spot.name = names_.firstFree(stationNames(nearby));
            // About one weather station in 25 carries a note.
            if (!description_.spotMessages.empty() && random_.chance(0.04)) {
                spot.spotMessage = pick(random_, description_.spotMessages);
            }
        }
        setTiming(spot);
    }

    void setTiming(SpotRecord& spot) {
        auto minutes = description_.reportMinutes.find(spot.provider);
        spot.reportMinutes = minutes == description_.reportMinutes.end() ? 10 : minutes->second;
        // Gives 1 to 4 minutes.
        spot.latencyMinutes = 1 + static_cast<int>(random_.index(4));
        // Only a late station has an age here; for the others it stays 0 and no number is drawn.
        if (spot.status == SpotCodes::late) {
            spot.lateHours = random_.between(2.0, 9.0);
        }
    }

    void setSensors(SpotRecord& spot, bool offshore) {
        // Relies on the type set by makeBuoy or makeCoastalSpot. A buoy counts as a weather
        // station and gets all three sensors without a draw, as `offshore` ends each condition
        // early.
        switch (spot.type) {
        case SpotCodes::tideStation:
            spot.hasWaterTemperature = true;
            spot.hasWaves = false;
            spot.hasPressure = random_.chance(0.5);
            break;
        case SpotCodes::nowcastPoint:
            spot.hasWaterTemperature = false;
            spot.hasWaves = false;
            spot.hasPressure = true;
            break;
        default:
            spot.hasWaterTemperature = offshore || random_.chance(0.3);
            // Coastal stations on inland water never measure waves.
            spot.hasWaves = offshore || (!region_.inland && random_.chance(0.1));
            spot.hasPressure = offshore || random_.chance(0.7);
            break;
        }
    }

    int drawStatus() {
        // One draw is measured against the shares in turn: with 0.05 inactive and 0.03 down, a
        // draw of 0.07 leaves 0.02 after the first step, which is below 0.03, so the station is
        // down.
        double draw = random_.unit();
        if (draw < description_.inactiveShare) {
            return SpotCodes::inactive;
        }
        draw -= description_.inactiveShare;
        if (draw < description_.downShare) {
            return SpotCodes::down;
        }
        draw -= description_.downShare;
        return draw < description_.lateShare ? SpotCodes::late : SpotCodes::reporting;
    }

    int drawStationProvider() {
        double total = 0.0;
        for (const auto& choice : description_.stationProviders) {
            total += choice.share;
        }
        // The draw covers the sum of the shares: with shares of 3 and 1, a unit of 0.8 gives 3.2,
        // which passes the first provider and picks the second with 0.2 left.
        double draw = random_.unit() * total;
        for (const auto& choice : description_.stationProviders) {
            if (draw < choice.share) {
                return choice.id;
            }
            draw -= choice.share;
        }
        // Catches a draw that rounding pushes past the last share.
        return description_.stationProviders.back().id;
    }

    // Higher is more important: the maker's own stations first, forecast
    // points last; a station that does not report loses half its standing.
    double rankFor(const SpotRecord& spot, bool offshore) {
        double rank = 0.0;
        if (spot.type == SpotCodes::tideStation) {
            rank = random_.between(5.0, 40.0);
        } else if (spot.type == SpotCodes::nowcastPoint) {
            rank = random_.between(1.0, 25.0);
        } else if (offshore) {
            rank = random_.between(30.0, 70.0);
        } else if (spot.provider == 1) {
            rank = random_.between(40.0, 100.0);
        } else {
            rank = random_.between(10.0, 80.0);
        }
        // A late station still sends readings and keeps its full rank.
        if (spot.status == SpotCodes::inactive || spot.status == SpotCodes::down) {
            rank *= 0.5;
        }
        return rank;
    }

    // The index of the region's nearest place, or past the end when the region
    // has none.
    std::size_t nearestPlace(const SpotRecord& spot) const {
        std::vector<std::size_t> nearest = nearestPlaces(spot, 1);
        return nearest.empty() ? world_.places.size() : nearest.front();
    }

    // Up to `count` of the region's places, nearest first.
    std::vector<std::size_t> nearestPlaces(const SpotRecord& spot, std::size_t count) const {
        // A flat-map distance orders places within one region well enough, at
        // a fraction of the great-circle formula's cost.
        double shrink = std::cos(spot.latitude() * GeoMath::kDegreesToRadians);
        std::vector<std::pair<double, std::size_t>> byDistance;
        // Places are only appended, so those from firstPlace_ on are this region's.
        for (std::size_t i = firstPlace_; i < world_.places.size(); ++i) {
            const Place& place = world_.places[i];
            double north = place.latitude - spot.latitude();
            double east = (place.longitude - spot.longitude()) * shrink;
            // The squared distance gives the same order without a root. At equal distance the
            // pair's index decides, so the earlier place comes first.
            byDistance.emplace_back(north * north + east * east, i);
        }
        // partial_sort needs its middle inside the range, so a region with fewer places than asked
        // for lowers the count.
        count = std::min(count, byDistance.size());
        std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(count),
                          byDistance.end());
        std::vector<std::size_t> nearest;
        for (std::size_t i = 0; i < count; ++i) {
            nearest.push_back(byDistance[i].second);
        }
        return nearest;
    }

    // An index beyond the list gives the region's name.
    std::string placeName(std::size_t index) const {
        return index < world_.places.size() ? world_.places[index].name : region_.name;
    }

    // "<place><suffix>" for each nearby place; the region's name when there
    // is none.
    std::vector<std::string> namesWith(const std::vector<std::size_t>& places,
                                       const std::string& suffix) const {
        std::vector<std::string> names;
        for (std::size_t place : places) {
            names.push_back(placeName(place) + suffix);
        }
        // Keeps the list from being empty, as firstFree falls back on its first name.
        if (names.empty()) {
            names.push_back(region_.name + suffix);
        }
        return names;
    }

    // The nearest place with each feature in a random order, then the next
    // places: a station takes a free feature of its own town before it
    // borrows a neighbour's name.
    std::vector<std::string> stationNames(const std::vector<std::size_t>& places) {
        // A copy, as the description is shared by all regions and its order must stay.
        std::vector<std::string> features = description_.features;
        // A Fisher-Yates shuffle whose result depends on the region's seeded draws alone. It runs
        // for every weather station by the coast, also when the first name turns out to be free.
        for (std::size_t i = features.size(); i > 1; --i) {
            std::swap(features[i - 1], features[random_.index(i)]);
        }
        std::vector<std::string> names;
        // All features of the nearest place come before those of the next: places A and B with
        // features x and y give A x, A y, B x, B y, in the shuffled order of the features.
        for (const std::string& base : namesWith(places, "")) {
            for (const std::string& feature : features) {
                names.push_back(base + " " + feature);
            }
        }
        return names;
    }

    Region summary() const {
        Region region;
        region.name = region_.name;
        // The region's spots are the ones added since build() began.
        auto ownSpots = std::span(world_.spots).subspan(firstSpot_);
        // A region without spots keeps a centre and radius of 0. It still enters the list, so that
        // region numbers go on matching their positions.
        if (ownSpots.empty()) {
            return region;
        }
        double latitudes = 0.0;
        double longitudes = 0.0;
        for (const SpotRecord& spot : ownSpots) {
            latitudes += spot.latitude();
            longitudes += spot.longitude();
        }
        region.latitude = latitudes / static_cast<double>(ownSpots.size());
        region.longitude = longitudes / static_cast<double>(ownSpots.size());
        // A second pass, because distances need the finished centre. The radius reaches the
        // farthest spot, so a circle of that size holds the whole region.
        for (const SpotRecord& spot : ownSpots) {
            region.radiusKm =
                std::max(region.radiusKm, GeoMath::distanceKm(region.latitude, region.longitude,
                                                              spot.latitude(), spot.longitude()));
        }
        return region;
    }

    const Description& description_;
    const RegionDescription& region_;
    std::size_t regionIndex_;
    // Every draw of the region comes from this stream, so the order of calls decides the outcome.
    SeededRandom random_;
    NameBook& names_;
    SpotWorld& world_;
    // The sizes of the world's lists when build() began; entries from there on belong to this
    // region.
    std::size_t firstPlace_ = 0;
    std::size_t firstSpot_ = 0;
    int buoys_ = 0;
};

} // namespace

// Never throws for a bad description: one that is no object, or that fails on the way, is logged
// and gives an empty world.
SpotWorld SpotGenerator::generate(const nlohmann::json& json) {
    SpotWorld world;
    if (!json.is_object()) {
        fnd::Log::error("standin: the spot description is not a JSON object; the spot service has no spots");
        return world;
    }
    try {
        Description description = descriptionOf(json);
        world.providers = providersOf(json);
        world.serverUtcOffsetHours = static_cast<int>(numberOr(json, "server_utc_offset_hours", 0));
        // Shared by all regions, so that a name taken in one is not used again in another.
        NameBook names(description.syllables);
        for (std::size_t i = 0; i < description.regions.size(); ++i) {
            // Each builder adds one entry to world.regions, so going through the list in order
            // keeps `i` equal to the region's position there.
            RegionBuilder(description, description.regions[i], i, names, world).build();
        }
    } catch (const std::exception& error) {
        fnd::Log::error(std::string("standin: cannot make the spots from their description: ") +
                        error.what());
        // Drops what was made before the failure, so a caller gets the whole world or an empty
        // one.
        world = SpotWorld{};
    }
    return world;
}

} // namespace standin
