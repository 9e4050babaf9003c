#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Classes/server/KRAPISpotRequest.h"
#include "Classes/server/KRUserInfo.h"

class KRSpot;

// The spots of an explicit list: spot objects, spot ids or id texts. A
// user-defined spot goes by its favourite-spot id, every other by its spot
// id.
class KRAPISpotGetSpotSetByListRequest : public KRAPISpotRequest {
public:
    using KRAPISpotRequest::KRAPISpotRequest;
    // A null spot is a caller error: it is reported and sends nothing.
    using SpotListEntry = std::variant<std::shared_ptr<KRSpot>, std::int64_t, std::string>;
    using SpotListEntries = std::vector<SpotListEntry>;

    // `userInfo` comes back with the request in the callback. An empty list
    // still reaches the server, but its reply is never read: the callback
    // comes with status 6 and no spots.
    static std::shared_ptr<KRAPISpotGetSpotSetByListRequest>
    requestWithSpotList(SpotListEntries spotList, std::optional<KRUserInfo> userInfo,
                        const std::shared_ptr<KRSpotSetRequestDelegate>& delegate);
    static std::shared_ptr<KRAPISpotGetSpotSetByListRequest>
    requestWithSpotList(SpotListEntries spotList, const std::shared_ptr<KRSpotSetRequestDelegate>& delegate);

    // The "spot_list" and "fav_spot_list" texts of a list, ids joined by ",".
    static std::pair<std::string, std::string> spotListTexts(const SpotListEntries& spotList);

    const SpotListEntries& spotList() const { return spotList_; }
    void setSpotList(SpotListEntries spotList) { spotList_ = std::move(spotList); }

protected:
    void main() override;
    void requestFinished() override;

private:
    SpotListEntries spotList_;
};
