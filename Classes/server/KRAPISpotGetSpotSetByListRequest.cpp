/*
 * Fetches the spots named by a mixed list of objects, numbers and texts. The factory stores the
 * list and queues the request; main() sorts the entries into two comma-joined id lists and builds
 * the address from them. When the reply is in, requestFinished() reads the spots before the base
 * class completes the request.
 */
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Log.h"

namespace {

// The comma goes in front of every id but the first: "12" and then "7" give "12,7", with none left
// at the end.
void appendId(std::string& list, std::string_view id) {
    if (!list.empty()) {
        list += ',';
    }
    list += id;
}

} // namespace

std::shared_ptr<KRAPISpotGetSpotSetByListRequest> KRAPISpotGetSpotSetByListRequest::requestWithSpotList(
    SpotListEntries spotList, std::optional<KRUserInfo> userInfo,
    const std::shared_ptr<KRSpotSetRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPISpotGetSpotSetByListRequest>();
    request->setDelegate(delegate, &KRSpotSetRequestDelegate::spotSetRequestSucceeded,
                         &KRSpotSetRequestDelegate::spotSetRequestFailed);
    request->setSpotList(std::move(spotList));
    // Without user info the request keeps the value it was made with.
    if (userInfo) {
        request->setUserInfo(std::move(*userInfo));
    }
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::shared_ptr<KRAPISpotGetSpotSetByListRequest> KRAPISpotGetSpotSetByListRequest::requestWithSpotList(
    SpotListEntries spotList, const std::shared_ptr<KRSpotSetRequestDelegate>& delegate) {
    return requestWithSpotList(std::move(spotList), std::nullopt, delegate);
}

// Entries keep their order within each text. A user-defined spot with favourite id 9, a spot with
// id 12, the number 34 and the text "56" give "12,34,56" and "9".
std::pair<std::string, std::string>
KRAPISpotGetSpotSetByListRequest::spotListTexts(const SpotListEntries& spotList) {
    std::string spotIds;
    std::string favoriteSpotIds;
    for (const SpotListEntry& entry : spotList) {
        if (const auto* spot = std::get_if<std::shared_ptr<KRSpot>>(&entry)) {
            // A null spot is left out and the remaining entries are still used.
            if (!*spot) {
                KR_REPORT_ASSERT("");
            } else if ((*spot)->type() == KRSpot::UserDefinedSpot) {
                appendId(favoriteSpotIds, std::to_string((*spot)->favSpotID()));
            } else {
                appendId(spotIds, std::to_string((*spot)->spotID()));
            }
        } else if (const auto* id = std::get_if<std::int64_t>(&entry)) {
            appendId(spotIds, std::to_string(*id));
        } else {
            // Texts are not checked: "12,13" would go in as it stands and count as two ids.
            appendId(spotIds, std::get<std::string>(entry));
        }
    }
    return {spotIds, favoriteSpotIds};
}

void KRAPISpotGetSpotSetByListRequest::main() {
    fnd::Value parameters = fnd::Value::object();
    if (spotList_.empty()) {
        fnd::Log::info("broken url!");
        // Has to come before the base main(), so that the status is settled before the request
        // goes out.
        ignoreJSONResponeAndSetStatusCode(kStatusNoData);
        parameters["spot_list"] = "0";
    } else {
        auto [spotIds, favoriteSpotIds] = spotListTexts(spotList_);
        // Both keys are sent for a list with entries, even when one of the texts is empty.
        parameters["spot_list"] = std::move(spotIds);
        parameters["fav_spot_list"] = std::move(favoriteSpotIds);
    }
    setURLForSpotServiceMethod("getSpotSetByList", parameters);
    KRAPISpotRequest::main();
}

void KRAPISpotGetSpotSetByListRequest::requestFinished() {
    readSpots();
    KRAPISpotRequest::requestFinished();
}
