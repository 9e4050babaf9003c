/*
 * Prepares calls to the spot service and turns its table replies into spot objects. On the way
 * out, setURLForSpotServiceMethod() completes a method's parameters with the user's units and the
 * paging before the address is set. On the way back, readSpots() checks the status and
 * spotsFromReply() builds one spot per usable row. Column names are indexed once per reply, and
 * each row is then read through that index.
 */
#include "Classes/server/KRAPISpotRequest.h"

#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/UnitWords.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

constexpr const char* kSpotService = "krengine/rest/spot/";
constexpr const char* kTimestampPattern = "yyyy-MM-dd HH:mm:ssZZZ";
constexpr float kSpotReplyKilometresPerMile = 1.609344f;
constexpr const char* kTideStationsOnly = "10";
constexpr const char* kSpotTypesWithNowcastFirst = "100,101,1";
constexpr const char* kSpotTypes = "1,100,101";

// A missing parameter counts as no, as does one that cannot be read as an integer, through the
// default 0.
bool asksForNowcastFirst(const fnd::Value& parameters) {
    const fnd::Value* nowcast = fnd::member(parameters, "nowcast");
    return nowcast != nullptr && fnd::integerValue(*nowcast, 0) == 1;
}

void putSpotTypes(fnd::Value& parameters) {
    // Only the value 10 set by the caller survives. Any other value is overwritten with the same
    // three types, which start with 100 when nowcast is 1 and with 1 otherwise.
    const fnd::Value* types = fnd::member(parameters, "spot_types");
    if (types != nullptr && fnd::textValue(*types) == kTideStationsOnly) {
        fnd::Log::info("spot_types already set to 10");
        return;
    }
    parameters["spot_types"] = asksForNowcastFirst(parameters) ? kSpotTypesWithNowcastFirst : kSpotTypes;
}

std::optional<std::string> topLevelText(const fnd::Value& reply, std::string_view key) {
    const fnd::Value* value = fnd::member(reply, key);
    return value == nullptr ? std::nullopt : fnd::textValue(*value);
}

// A row must hold exactly one value per column: a value in the wrong place
// would land in another field of the spot.
void checkRowShape(const fnd::Value& row, std::size_t columnCount) {
    if (!row.is_array()) {
        throw KRException("InvalidRow", "A row of \"data_values\" is not a list.");
    }
    if (row.size() != columnCount) {
        throw KRException("InvalidRow", fnd::format("A row holds %lu values for %lu columns.",
                                                    static_cast<unsigned long>(row.size()),
                                                    static_cast<unsigned long>(columnCount)));
    }
}

} // namespace

std::shared_ptr<KRAPISpotRequest> KRAPISpotRequest::initWithToken() {
    return fnd::make<KRAPISpotRequest>();
}

std::string KRAPISpotRequest::sortOrderString(std::uint64_t sortOrder) {
    // The index is the sort code, so the order of the words must stay. Codes 3 and 4 both give
    // rank; 6 and above are out of range.
    static const std::array<const char*, 6> kSortWords{"name", "distance", "provider",
                                                       "rank", "rank",     "wind_speed"};
    if (sortOrder >= kSortWords.size()) {
        KR_REPORT_ERROR("Invalid sort order.");
        return "rank";
    }
    return kSortWords[sortOrder];
}

void KRAPISpotRequest::setURLForSpotServiceMethod(std::string_view method, fnd::Value& parameters) {
    // Parameters that are not an object, such as a null value, are replaced by an empty object so
    // that the keys below can be added.
    if (!parameters.is_object()) {
        parameters = fnd::Value::object();
    }
    const UnitWords units = UnitWords::fromSettings(*KRAPI::userDefaults());
    fnd::Log::info(fnd::format("distance unit: %@", units.distance));
    fnd::Log::info(fnd::format("speed unit: %@", units.windSpeed));
    fnd::Log::info(fnd::format("temp unit: %@", units.temperature));

    // Runs once the method's own parameters are in place, since it looks for spot_types and
    // nowcast among them.
    putSpotTypes(parameters);
    parameters["num_per_page"] = maxNumberOfSpotsReturned_;
    parameters["page"] = "1";
    parameters["sort"] = sortOrderString(sortOrder_);
    parameters["units_distance"] = units.distance;
    parameters["units_wind"] = units.windSpeed;
    parameters["units_temp"] = units.temperature;
    setURLForService(kSpotService, method, parameters);
}

void KRAPISpotRequest::readSpots() {
    // Cleared before the status check, so a failed reply leaves no spots from an earlier one.
    receivedSpots_.clear();
    if (statusCode() != kStatusSuccess) {
        return;
    }
    receivedSpots_ = spotsFromReply(jsonResponse(), manualRequest());
}

KRAPISpotRequest::SpotList KRAPISpotRequest::spotsFromReply(const fnd::Value& reply, bool manualRequest) {
    SpotList spots;
    const fnd::Value* names = fnd::member(reply, "data_names");
    const fnd::Value* rows = fnd::member(reply, "data_values");
    // A reply without a proper table gives an empty list, not an error.
    if (names == nullptr || rows == nullptr || !names->is_array() || !rows->is_array()) {
        return spots;
    }
    const KRDataRow::ColumnIndex columns = KRDataRow::indexColumns(*names);
    const auto temperatureUnit = topLevelText(reply, "units_temp");
    const auto speedUnit = topLevelText(reply, "units_wind");
    // The server measures "distance" in the unit the request asked for and
    // names it in the reply; spots keep kilometres, which the lists convert.
    const bool distanceInMiles = topLevelText(reply, "units_distance") == "mi";
    const fnd::DateFormatter parser(kTimestampPattern, fnd::TimeZone::device(), fnd::Locale::current());

    spots.reserve(rows->size());
    for (const fnd::Value& values : *rows) {
        try {
            // The check comes before the row is read by column. A throw here or further down loses
            // only this row, because the try block sits inside the loop and the spot is added as
            // its last step.
            checkRowShape(values, names->size());
            const KRDataRow row(columns, values);
            auto spot = KRSpot::initWithSpotData(row);
            spot->setForceGraphReload(manualRequest);
            if (distanceInMiles) {
                // A reply of 10 miles becomes 16.09344 km.
                spot->setDistanceInKM(spot->distanceInKM() * kSpotReplyKilometresPerMile);
            }
            auto observation =
                KRObservation::initWithObservationData(row, temperatureUnit, speedUnit, &parser);
            // Without valid data the spot still joins the list, but gets no observation from this
            // row.
            if (observation->containsValidData()) {
                spot->setObservation(std::move(observation));
            }
            spots.push_back(std::move(spot));
        } catch (const std::exception& exception) {
            KR_REPORT_ERROR("Exception on spot creation. Caught %@: %@", KRException::nameOf(exception),
                            exception.what());
        }
    }
    return spots;
}
