/*
 * Asks the profile service for the default units of a locale and keeps the four unit words of the
 * reply. The factory sets the delegate and locale before queuing, main fills in a fallback locale
 * and starts the transfer, and requestFinished stores the units before the base class finishes.
 */
#include "Classes/server/KRAPIGetDefaultUnits.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {
constexpr const char* kDefaultLocale = "en_US";

// Gives none for a missing key, so a unit the reply leaves out ends up unset and the others are
// still read.
std::optional<std::string> defaultUnitsTopLevelText(const fnd::Value& reply, std::string_view key) {
    const fnd::Value* value = fnd::member(reply, key);
    return value == nullptr ? std::nullopt : fnd::textValue(*value);
}
} // namespace

std::shared_ptr<KRAPIGetDefaultUnits>
KRAPIGetDefaultUnits::requestWithLocale(std::optional<std::string> locale,
                                        const std::shared_ptr<KRAPIGetDefaultUnitsDelegate>& delegate) {
    auto request = fnd::make<KRAPIGetDefaultUnits>();
    request->setDelegate(delegate, &KRAPIGetDefaultUnitsDelegate::profileListRequestSucceeded,
                         &KRAPIGetDefaultUnitsDelegate::profileListRequestFailed);
    request->setManualRequest(false);
    request->setLocale(std::move(locale));
    KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
    return request;
}

void KRAPIGetDefaultUnits::main() {
    // Logged before the fallback is applied, so the line shows the locale as the caller gave it.
    fnd::Log::info(fnd::format("default units for locale: %@", locale_));
    // The fallback is written to the field, so locale() returns "en_US" afterwards. Only a missing
    // locale is replaced; an empty text is sent as it is.
    if (!locale_) {
        locale_ = kDefaultLocale;
    }
    fnd::Value parameters{{"code", *locale_}};
    setURLForService("krengine/rest/profile/", "getDefaultSettings", parameters);
    KRAPIJSONRequest::main();
}

void KRAPIGetDefaultUnits::requestFinished() {
    receivedProfiles_.clear();
    if (statusCode() == kStatusSuccess) {
        const fnd::Value& reply = jsonResponse();
        unitsDistance_ = defaultUnitsTopLevelText(reply, "units_distance");
        unitsSpeed_ = defaultUnitsTopLevelText(reply, "units_speed");
        unitsTemp_ = defaultUnitsTopLevelText(reply, "units_temp");
        unitsHeight_ = defaultUnitsTopLevelText(reply, "units_height");
    }
    KRAPIJSONRequest::requestFinished();
}
