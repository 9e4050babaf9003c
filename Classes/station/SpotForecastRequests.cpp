/*
 * Holds the rules for asking about a spot's forecast and for sizing its table, as functions that
 * keep no state of their own. The two aim functions fill in a request that the caller has made and
 * will enqueue. modelToShow combines the model saved in the user defaults with the ids the server
 * listed and those it refused. The remaining functions work out the row height from the steps and
 * open the settings screen when a notification asks for it.
 */
#include "Classes/station/SpotForecastRequests.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIGetAvailableModelsRequest.h"
#include "Classes/server/KRAPIGetModelDataBySpot.h"
#include "Classes/server/KRModelData.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/ForecastTableSettingsViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"

namespace {

// The cast matches the argument to %lu. The result is plain decimal digits, the form in which ids
// are both sent and compared with the saved ones.
std::string spotIdText(std::uint64_t id) {
    return fnd::format("%lu", static_cast<unsigned long>(id));
}

// A place tapped on the forecast map has neither a spot id nor a favourite
// id; the server knows it only by its position.
bool knownOnlyByPosition(const KRSpot& spot) {
    return spot.spotID() == 0 && spot.favSpotID() == 0;
}

} // namespace

void SpotForecastRequests::aimModelsRequest(KRAPIGetAvailableModelsRequest& request, const KRSpot& spot,
                                            bool placedByUser) {
    // Comes before the look at `placedByUser`, because a spot without ids has nothing to send for
    // either kind; the virtual flag is then left unset. %f writes six decimals, so 52.1 is sent as
    // "52.100000".
    if (knownOnlyByPosition(spot)) {
        request.setLat(fnd::format("%f", spot.coordinate().latitude));
        request.setLon(fnd::format("%f", spot.coordinate().longitude));
        return;
    }
    if (placedByUser) {
        request.setIsVirtual(1);
        request.setFavSpotId(spotIdText(spot.favSpotID()));
    } else {
        request.setIsVirtual(0);
        request.setSpotId(spotIdText(spot.spotID()));
    }
}

std::optional<std::string> SpotForecastRequests::savedModelIdForSpot(std::uint64_t spotId) {
    const auto saved = KRAPI::userDefaults()->objectForKey("modelRequestParams");
    if (!saved || !saved->is_array()) {
        return std::nullopt;
    }
    const std::string wanted = spotIdText(spotId);
    // Each entry is a pair of spot id and model id; anything else is skipped. With
    // [["12","3"],["40","7"]], spot 40 gives "7". The first pair for the spot ends the search,
    // even when its model id has no text and the answer is none.
    for (const auto& pair : *saved) {
        if (!pair.is_array() || pair.size() < 2) {
            continue;
        }
        if (fnd::textValue(pair[0]).value_or("") == wanted) {
            return fnd::textValue(pair[1]);
        }
    }
    return std::nullopt;
}

std::optional<std::string> SpotForecastRequests::modelToShow(std::uint64_t spotId,
                                                             const std::vector<std::string>& availableIds,
                                                             const std::vector<std::string>& refusedIds) {
    // Ids are compared as exact text, so "3" and "03" would be different models.
    const auto servable = [&](const std::string& id) {
        return std::find(availableIds.begin(), availableIds.end(), id) != availableIds.end() &&
               std::find(refusedIds.begin(), refusedIds.end(), id) == refusedIds.end();
    };
    // The saved choice wins only while it is servable; otherwise the server's own order decides.
    // With "3" and "7" available, "3" saved and "3" refused, the result is "7". None comes back
    // when the list is empty or wholly refused.
    if (auto saved = savedModelIdForSpot(spotId); saved && servable(*saved)) {
        return saved;
    }
    const auto first = std::find_if(availableIds.begin(), availableIds.end(), servable);
    if (first == availableIds.end()) {
        return std::nullopt;
    }
    return *first;
}

void SpotForecastRequests::aimModelDataRequest(KRAPIGetModelDataBySpot& request, const KRSpot& spot,
                                               bool placedByUser, const std::string& modelId) {
    request.setModelId(modelId);
    // A spot known only by its position has spot id 0, so the inner test sends it by its
    // coordinates whatever `placedByUser` says.
    if (placedByUser || knownOnlyByPosition(spot)) {
        if (spot.spotID() != 0) {
            request.setFavSpotId(spot.favSpotID());
        } else {
            request.setLat(fnd::format("%f", spot.coordinate().latitude));
            request.setLon(fnd::format("%f", spot.coordinate().longitude));
        }
    } else {
        request.setSpotId(spotIdText(spot.spotID()));
    }
    request.setManualRequest(true);
}

double SpotForecastRequests::rowHeight(const std::vector<std::shared_ptr<KRModelData>>& steps, bool advanced) {
    bool windSpeed = false, windGust = false, cloudCover = false, temperature = false, pressure = false;
    bool waveHeight = false, waveDirection = false, wavePeriod = false, totalPrecip = false;
    // One step with a value is enough to give that field its room across the whole row. A value of
    // zero counts as present, as only has_value() is asked. The pointers must not be null.
    for (const auto& step : steps) {
        windSpeed |= step->windSpeed().has_value();
        windGust |= step->windGust().has_value();
        cloudCover |= step->cloud_cover().has_value();
        temperature |= step->temperature().has_value();
        pressure |= step->pressure().has_value();
        waveHeight |= step->waveHeight().has_value();
        waveDirection |= step->waveDirection().has_value();
        wavePeriod |= step->wavePeriod().has_value();
        totalPrecip |= step->totalPrecip().has_value();
    }
    // Height is added per group of fields, so wave height and direction share one 60, and cloud
    // cover and precipitation share one 30. Steps with wind speed, gust and temperature give 170 +
    // 110 + 30 + 30 = 340.
    double height = kBareRowHeight + (windSpeed ? kWindGraphHeight : 0);
    height += waveHeight || waveDirection ? 60 : 0;
    height += wavePeriod ? 30 : 0;
    height += windGust ? 30 : 0;
    height += temperature ? 30 : 0;
    height += cloudCover || totalPrecip ? 30 : 0;
    // The advanced view adds to the basic groups and does not replace them: cloud cover and
    // precipitation get their own room on top of the shared 30. The last 50 does not depend on the
    // steps, so the 340 above becomes 390, and a row without any steps 220.
    if (advanced) {
        height += totalPrecip ? 60 : 0;
        height += cloudCover ? 30 : 0;
        height += pressure ? 30 : 0;
        height += 30 + 20;
    }
    return height;
}

std::shared_ptr<ForecastTableSettingsViewController>
SpotForecastRequests::settingsScreen(std::int32_t modelID, const std::vector<std::string>& availableIds,
                                     const std::vector<std::string>& availableNames, std::uint64_t spotID) {
    auto settings = ForecastTableSettingsViewController::init();
    settings->setModelID(modelID);
    settings->setAvailableModelIds(availableIds);
    settings->setAvailableModels(availableNames);
    settings->setSpotID(spotID);
    return settings;
}

void SpotForecastRequests::pushSettingsWhenAsked(const fnd::Notification& notification,
                                                 const ui::ViewController& screen, std::int32_t modelID,
                                                 const std::vector<std::string>& availableIds,
                                                 const std::vector<std::string>& availableNames,
                                                 std::uint64_t spotID) {
    // An object without text reads as "" and is ignored like any other message under this name.
    if (fnd::textValue(notification.object).value_or("") != "presentSettings") {
        return;
    }
    // The settings screen is built only when there is a navigation to push it onto; without one
    // the ask has no effect.
    if (const auto navigation = screen.navigationController()) {
        navigation->pushViewController(settingsScreen(modelID, availableIds, availableNames, spotID), true);
    }
}
