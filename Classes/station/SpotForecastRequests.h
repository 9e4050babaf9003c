#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ForecastTableSettingsViewController;
class KRAPIGetAvailableModelsRequest;
class KRAPIGetModelDataBySpot;
class KRModelData;
class KRSpot;

namespace fnd {
struct Notification;
}
namespace ui {
class ViewController;
}

// What the forecast table screen and the station page's dashboard share
// about a spot's forecast table: the models request, the choice of model, the
// model data request, the height of the table's row and its settings screen.
// Whether the spot counts as one the user placed is the caller's to say.
class SpotForecastRequests {
public:
    // Asks for the models at `spot`: a spot without any id by its
    // position, a placed spot by its favourite id, any other by its spot id.
    static void aimModelsRequest(KRAPIGetAvailableModelsRequest& request, const KRSpot& spot, bool placedByUser);
    // The model id saved for `spotId` in "modelRequestParams" (the first
    // matching pair), or none.
    static std::optional<std::string> savedModelIdForSpot(std::uint64_t spotId);
    // The saved model while the spot still serves it, else the first
    // available one; none without any. A model the server no longer lists
    // at the spot would only ever fail to load, and so would one whose steps
    // it has just refused (`refusedIds`), listed or not.
    static std::optional<std::string> modelToShow(std::uint64_t spotId,
                                                  const std::vector<std::string>& availableIds,
                                                  const std::vector<std::string>& refusedIds = {});
    // Asks for the steps of `modelId` at `spot`: a placed spot by its
    // favourite id, or by its position while it has no spot id; a spot
    // without any id by its position; any other by its spot id. The request
    // is one the user started.
    static void aimModelDataRequest(KRAPIGetModelDataBySpot& request, const KRSpot& spot, bool placedByUser,
                                    const std::string& modelId);
    // The table row's height for these steps and view parameters.
    static double rowHeight(const std::vector<std::shared_ptr<KRModelData>>& steps, bool advanced);
    // The settings of the table, for its model, the models at the spot and
    // the spot.
    static std::shared_ptr<ForecastTableSettingsViewController>
    settingsScreen(std::int32_t modelID, const std::vector<std::string>& availableIds,
                   const std::vector<std::string>& availableNames, std::uint64_t spotID);
    // The forecast table's cell asks for the table's settings by posting
    // kDetailPageNotification with "presentSettings"; the graph cells post
    // "graphScrolled" under the same name, which needs nothing. Answers the
    // ask by pushing settingsScreen(...) onto `screen`'s navigation.
    static void pushSettingsWhenAsked(const fnd::Notification& notification, const ui::ViewController& screen,
                                      std::int32_t modelID, const std::vector<std::string>& availableIds,
                                      const std::vector<std::string>& availableNames, std::uint64_t spotID);
    static constexpr const char* kDetailPageNotification = "detailPage";

    // The row without any forecast field, and the room the wind graph takes.
    static constexpr double kBareRowHeight = 170;
    static constexpr double kWindGraphHeight = 110;
};
