/*
 * Fetches a gauge picture for a spot and passes the decoded image on in the request's user
 * information. requestWithSpot copies the spot's reading into the request and queues it, main()
 * turns those fields into the address, and requestFinished() ends either in failWithoutPicture or
 * in the base class's finish. A width or height of 0 marks a request that must not be sent.
 */
#include "Classes/server/KRAPIGraphGetGaugeRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Image.h"

namespace {
constexpr const char* kGaugeRequestService = "krengine/rest/graph/";
} // namespace

KRAPIGraphGetGaugeRequest::KRAPIGraphGetGaugeRequest(fnd::Passkey key) : KRAPIRequest(key) {
    // The address carries the reading, and the picture is drawn anew for it.
    setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
}

std::shared_ptr<KRAPIGraphGetGaugeRequest> KRAPIGraphGetGaugeRequest::requestWithSpot(
    const std::shared_ptr<KRSpot>& spot, std::uint64_t width, std::uint64_t height,
    const std::shared_ptr<KRAPIGraphGetGaugeRequestDelegate>& delegate) {
    auto request = fnd::make<KRAPIGraphGetGaugeRequest>();
    request->setDelegate(delegate, &KRAPIGraphGetGaugeRequestDelegate::gaugeRequestSucceeded,
                         &KRAPIGraphGetGaugeRequestDelegate::gaugeRequestFailed);
    if (width == 0 || height == 0) {
        KR_REPORT_ASSERT("A gauge of %lu x %lu points cannot be drawn.", width, height);
    } else {
        request->width_ = width;
        request->height_ = height;
    }
    // A null spot is accepted: the id stays 0, the reading stays empty, and the request is queued
    // all the same.
    if (spot) {
        const KRAPIUrlBuilder::GaugeKeys keys = KRAPIUrlBuilder::gaugeKeysForSpot(*spot, width, height);
        request->spotID_ = spot->spotID();
        request->windSpeed_ = keys.windSpeed;
        request->windDir_ = keys.windDirection;
        request->winDirText_ = keys.windDirectionText;
        request->arrowColor_ = keys.arrowColor;
    }
    request->passedSpot_ = spot;
    request->speedUnit_ = KRAPI::sharedKRAPI()->unitSettingIndex("units_wind_speed");
    // Queued last, because main() builds the address from the fields set above.
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::string KRAPIGraphGetGaugeRequest::copySpeedUnitKestalAbbreviationString(std::uint64_t index) const {
    return KRAPIUrlBuilder::speedUnitWord(index);
}

void KRAPIGraphGetGaugeRequest::main() {
    if (width_ == 0 || height_ == 0) {
        // Without an address the transfer ends in the failure callback.
        setUrl({});
        KRAPIRequest::main();
        return;
    }
    KRAPIUrlBuilder::GaugeKeys keys;
    // The status is read from the spot when the request runs, while the reading was copied at
    // creation, so a spot that changes in between can give a new status with the old reading.
    // Without a spot the status is 0.
    keys.spotStatus = passedSpot_ ? passedSpot_->spotStatus() : 0;
    keys.width = width_;
    keys.height = height_;
    keys.windSpeed = windSpeed_;
    keys.windDirection = windDir_;
    keys.windDirectionText = winDirText_;
    keys.arrowColor = arrowColor_;
    fnd::Value parameters = KRAPIUrlBuilder::gaugeParameters(keys);
    setURLForService(kGaugeRequestService, "getGauge", parameters);
    KRAPIRequest::main();
}

void KRAPIGraphGetGaugeRequest::requestFinished() {
    std::string problem;
    auto image = pictureOfReply(problem);
    if (!image) {
        failWithoutPicture(problem);
        return;
    }
    auto gauge = KRGraph::initWithImage(std::move(image));
    gauge->setReload(false);
    // Works on a copy and writes it back, so entries already in the user information are kept
    // beside the two new ones.
    KRUserInfo info = userInfo();
    info["gauge"] = std::move(gauge);
    info["spotID"] = spotID_;
    setUserInfo(std::move(info));
    // Comes after setUserInfo because the success callback expects to find the gauge there.
    KRAPIRequest::requestFinished();
}
