/*
 * Sends the user's three unit choices to the server as one request. The factory binds the
 * delegate, fills the fields and queues the request, and main() later turns those fields into the
 * address, so they have to be set before queueing.
 */
#include "Classes/server/KRAPIProfileUpdateUserSettings.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"

std::shared_ptr<KRAPIProfileUpdateUserSettings> KRAPIProfileUpdateUserSettings::updateUserSettings(
    std::string unitsDistance, std::string unitsSpeed, std::string unitsTemp,
    const std::shared_ptr<KRAPIProfileUpdateUserSettingsDelegate>& delegate) {
    auto request = fnd::make<KRAPIProfileUpdateUserSettings>();
    request->setDelegate(delegate, &KRAPIProfileUpdateUserSettingsDelegate::updateUserSettingsSucceeded,
                         &KRAPIProfileUpdateUserSettingsDelegate::updateUserSettingsFailed);
    request->setManualRequest(false);
    // The call changes data on the server, so a cached reply must not stand in for it.
    request->setCachePolicy(net::CachePolicy::DoNotReadFromNorWriteToCache);
    request->unitsDistance_ = std::move(unitsDistance);
    request->unitsSpeed_ = std::move(unitsSpeed);
    request->unitsTemp_ = std::move(unitsTemp);
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIProfileUpdateUserSettings::main() {
    fnd::Value parameters{
        {"units_temp", unitsTemp_}, {"units_distance", unitsDistance_}, {"units_speed", unitsSpeed_}};
    setURLForService("krengine/rest/profile/", "updateUserSettings", parameters);
    KRAPIJSONRequest::main();
}
