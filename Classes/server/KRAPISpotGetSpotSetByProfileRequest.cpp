/*
 * Fetches a profile with its spots and makes sure that the reply belongs to the profile asked for.
 * The factory sends the local profile down another path, a list request built from the spots
 * stored on the device. For other profiles main() builds the address, and requestFinished() passes
 * usable replies to readProfile(), which either fills receivedProfile_ with spots or replaces the
 * status with a mismatch.
 */
#include "Classes/server/KRAPISpotGetSpotSetByProfileRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIProfileLocalSpots.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"

std::shared_ptr<KRAPISpotRequest> KRAPISpotGetSpotSetByProfileRequest::requestWithProfile(
    std::shared_ptr<KRProfile> profile, bool isManualRequest,
    const std::shared_ptr<KRProfileRequestDelegate>& delegate) {
    fnd::Log::info("requestWithProfile hit!");
    // A null profile is allowed and takes the server path; acceptsProfile() then lets any non-zero
    // id through.
    if (profile && profile->profileID() == KRProfile::kLocalProfileID) {
        return requestLocalProfileSpots(isManualRequest, delegate);
    }
    auto request = fnd::make<KRAPISpotGetSpotSetByProfileRequest>();
    request->setDelegate(delegate, &KRProfileRequestDelegate::profileRequestSucceeded,
                         &KRProfileRequestDelegate::profileRequestFailed);
    request->setRequestedProfile(std::move(profile));
    request->setLocation(KRApplicationServices::current()->lastKnownLocation());
    request->setManualRequest(isManualRequest);
    request->setMaxNumberOfSpotsReturned(kDefaultPageSize);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

std::shared_ptr<KRAPISpotRequest> KRAPISpotGetSpotSetByProfileRequest::requestLocalProfileSpots(
    bool isManualRequest, const std::shared_ptr<KRProfileRequestDelegate>& delegate) {
    KRAPISpotGetSpotSetByListRequest::SpotListEntries entries;
    for (auto& spot : KRAPIProfileLocalSpots::load()) {
        entries.emplace_back(std::move(spot));
    }
    auto request = fnd::make<KRAPISpotGetSpotSetByListRequest>();
    // The explicit type binds the delegate as its base class. Success and failure of the local
    // profile therefore arrive in the spotSetRequest callbacks, not in the profileRequest ones.
    request->setDelegate<KRSpotSetRequestDelegate>(delegate,
                                                   &KRSpotSetRequestDelegate::spotSetRequestSucceeded,
                                                   &KRSpotSetRequestDelegate::spotSetRequestFailed);
    request->setSpotList(std::move(entries));
    request->setManualRequest(isManualRequest);
    request->setMaxNumberOfSpotsReturned(kDefaultPageSize);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPISpotGetSpotSetByProfileRequest::main() {
    fnd::Value parameters = fnd::Value::object();
    // The id sent is the setting's value when main() runs; requestedProfile_ serves to check the
    // reply. The setting must therefore name the requested profile by then, and 0 leaves the key
    // out.
    const std::int64_t profileID = KRAPI::userDefaults()->integerForKey("lastProfileViewed");
    if (profileID != 0) {
        parameters["profile_id"] = profileID;
    }
    // The position was taken when the request was made. Without one, both coordinates are left
    // out.
    if (location_) {
        parameters["lat"] = location_->latitude;
        parameters["lon"] = location_->longitude;
    }
    setURLForSpotServiceMethod("getSpotSetByProfile", parameters);
    KRAPISpotRequest::main();
}

void KRAPISpotGetSpotSetByProfileRequest::requestFinished() {
    const std::int64_t status = statusCode();
    // A reply without data may still describe the profile, so it is read too. Other statuses go
    // straight to the base class.
    if (status == kStatusSuccess || status == kStatusNoData) {
        readProfile();
    }
    KRAPISpotRequest::requestFinished();
}

// With 12 requested, a reply for 12 passes and one for 15 does not. Id 0 is refused in each case,
// even when no profile was requested.
bool KRAPISpotGetSpotSetByProfileRequest::acceptsProfile(const KRProfile& profile) const {
    return profile.profileID() != 0 &&
           (!requestedProfile_ || requestedProfile_->profileID() == profile.profileID());
}

void KRAPISpotGetSpotSetByProfileRequest::readProfile() {
    // An exception ends here: it is reported, and if no profile is held the code below sets the
    // mismatch status.
    try {
        receivedProfile_ = KRProfile::initWithProfileMetaData(KRDataRow(jsonResponse()));
    } catch (const std::exception& exception) {
        KR_REPORT_ERROR("Exception on profile creation. Caught %@: %@", KRException::nameOf(exception),
                        exception.what());
    }
    if (receivedProfile_ && acceptsProfile(*receivedProfile_)) {
        // The flag is carried over from the requested profile; with none requested, the received
        // one counts as the master.
        receivedProfile_->setIsMaster(requestedProfile_ ? requestedProfile_->isMaster() : true);
        // Must run before setSpots(), since it fills the list that receivedSpots() hands over.
        readSpots();
        receivedProfile_->setSpots(receivedSpots());
        return;
    }
    // For the report only: 0 stands for a profile that is missing on that side.
    const std::uint64_t requestedID = requestedProfile_ ? requestedProfile_->profileID() : 0;
    const std::uint64_t receivedID = receivedProfile_ ? receivedProfile_->profileID() : 0;
    // No spots are read: nothing of another profile may reach the screen
    // that asked for this one.
    overrideStatusCode(kStatusProfileMismatch);
    KR_REPORT_STATUS(kStatusProfileMismatch,
                     "Requested profile ID (%i) does not match received profile ID (%i) or is invalid.",
                     requestedID, receivedID);
}
