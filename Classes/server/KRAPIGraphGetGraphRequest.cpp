/*
 * Fetches a wind graph picture for a spot and passes the decoded image on in the request's user
 * information. The factory methods copy what they need from the spot and the unit setting, work
 * out canvas and scale, and queue the request. main() later builds the address from the stored
 * fields alone, so changes to the spot or the setting after creation do not reach it.
 * requestFinished() ends either in failWithoutPicture or in the base class's finish.
 */
#include "Classes/server/KRAPIGraphGetGraphRequest.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/UIDevice.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"

namespace {

constexpr const char* kGraphRequestService = "krengine/rest/graph/";
constexpr const char* kGraphRequestAxisColor = "0xffffff";

// The canvas side the server gets: the wanted side divided by the scale, in
// single precision, truncated.
std::uint64_t canvasSide(std::uint64_t side, float scale) {
    // A side of 320 at scale 0.5 gives 640, and 100 at scale 3 gives 33. A side of 1 at scale 2
    // gives 0, which main() refuses to send.
    const float canvas = static_cast<float>(side) / scale;
    // The largest 64-bit value rounds up to 2^64 as a float, so this catches every quotient too
    // big for the result type, infinity included; converting such a float would be undefined
    // behaviour. The caller has already ruled out a scale that is zero, negative or not a number.
    return canvas >= static_cast<float>(std::numeric_limits<std::uint64_t>::max())
               ? std::numeric_limits<std::uint64_t>::max()
               : static_cast<std::uint64_t>(canvas);
}

} // namespace

KRAPIGraphGetGraphRequest::KRAPIGraphGetGraphRequest(fnd::Passkey key) : KRAPIRequest(key) {
    // The address carries the time, so a stored reply would never be asked for again.
    setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
}

std::shared_ptr<KRAPIGraphGetGraphRequest> KRAPIGraphGetGraphRequest::requestWithSpot(
    const KRSpot& spot, std::uint64_t width, std::uint64_t height, float scale, bool windDirectionArrows,
    std::string_view backgroundColor, const std::shared_ptr<KRAPIGraphGetGraphRequestDelegate>& delegate,
    std::uint64_t type) {
    return requestWithSpotAndEvent(spot, width, height, scale, windDirectionArrows, backgroundColor, delegate,
                                   "ignore", type);
}

std::shared_ptr<KRAPIGraphGetGraphRequest> KRAPIGraphGetGraphRequest::requestWithSpotAndEvent(
    const KRSpot& spot, std::uint64_t width, std::uint64_t height, float scale, bool windDirectionArrows,
    std::string_view backgroundColor, const std::shared_ptr<KRAPIGraphGetGraphRequestDelegate>& delegate,
    std::string event, std::uint64_t type) {
    auto request = fnd::make<KRAPIGraphGetGraphRequest>();
    request->setDelegate(delegate, &KRAPIGraphGetGraphRequestDelegate::graphRequestSucceeded,
                         &KRAPIGraphGetGraphRequestDelegate::graphRequestFailed);
    request->spotID_ = spot.spotID();
    request->favSpotID_ = spot.favSpotID();
    request->spotType_ = spot.type();
    request->loadExtendedGraph_ = spot.loadExtendedGraph();
    // isfinite is needed beside the comparison, because NaN <= 0 is false and would slip through.
    if (width == 0 || height == 0 || !std::isfinite(scale) || scale <= 0.0f) {
        // Left at 0, so that main() refuses to send it.
        KR_REPORT_ASSERT("A graph of %lu x %lu points at scale %f cannot be drawn.", width, height,
                         static_cast<double>(scale));
    } else {
        request->width_ = canvasSide(width, scale);
        request->height_ = canvasSide(height, scale);
        // With width 320, scale 0.5 and a screen scale of 2, the canvas is 640 and this scale is
        // 1.0, so the picture comes out 640 pixels wide, which is 320 times 2.
        request->scale_ = static_cast<float>(static_cast<double>(scale) * UIDevice::mainScreenScale());
    }
    request->showWindDirectionArrows_ = windDirectionArrows;
    request->backgroundColor_ = backgroundColor;
    request->axisColor_ = kGraphRequestAxisColor;
    request->speedUnit_ = KRAPI::sharedKRAPI()->unitSettingIndex("units_wind_speed");
    request->setManualRequest(false);
    request->event_ = std::move(event);
    request->type_ = type;
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::string KRAPIGraphGetGraphRequest::copySpeedUnitKestalAbbreviationString(std::uint64_t index) const {
    return KRAPIUrlBuilder::speedUnitWord(index);
}

void KRAPIGraphGetGraphRequest::main() {
    // Checked again although the factory checks its arguments: the setters can change these
    // fields, and canvasSide can truncate a small side to 0.
    if (width_ == 0 || height_ == 0 || !std::isfinite(scale_) || scale_ <= 0.0f) {
        // Without an address the transfer ends in the failure callback.
        setUrl({});
        KRAPIRequest::main();
        return;
    }
    KRAPIUrlBuilder::GraphKeys keys;
    keys.width = width_;
    keys.height = height_;
    keys.scale = scale_;
    // This scale already includes the screen's scale, unlike the one the caller passed to the
    // factory.
    keys.windowHours = KRAPIUrlBuilder::graphWindowHours(loadExtendedGraph_, scale_);
    keys.windDirectionArrows = showWindDirectionArrows_;
    keys.unitWord = copySpeedUnitKestalAbbreviationString(speedUnit_);
    keys.backgroundColor = backgroundColor_;
    keys.axisColor = axisColor_;
    keys.type = type_;
    keys.event = event_;
    fnd::Value parameters = KRAPIUrlBuilder::graphParameters(keys);
    // A user-defined spot is addressed by its favourite id and the others by their spot id; just
    // one of the two keys is sent.
    if (spotType_ == KRSpot::UserDefinedSpot) {
        parameters["fav_spot_id"] = favSpotID_;
    } else {
        parameters["spot_id"] = spotID_;
        // Among spots sent by spot id, only a nowcast point keeps this key. Erasing a key that is
        // absent does nothing.
        if (spotType_ != KRSpot::NowcastPoint) {
            parameters.erase("show_virtual_obs");
        }
    }
    parameters["cache_buster"] = fnd::Clock::now();
    fnd::Log::info(fnd::format("spot type for graph request: %lu", spotType_));
    setURLForService(kGraphRequestService, "getGraph", parameters);
    KRAPIRequest::main();
}

void KRAPIGraphGetGraphRequest::requestFinished() {
    std::string problem;
    auto image = pictureOfReply(problem);
    if (!image) {
        failWithoutPicture(problem);
        return;
    }
    auto graph = KRGraph::initWithImage(std::move(image));
    graph->setReload(false);
    // Works on a copy and writes it back before the base class's finish, so earlier entries
    // survive and the success callback finds the graph.
    KRUserInfo info = userInfo();
    info["graph"] = std::move(graph);
    info["spotID"] = spotID_;
    setUserInfo(std::move(info));
    KRAPIRequest::requestFinished();
}
