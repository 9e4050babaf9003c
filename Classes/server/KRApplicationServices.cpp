/*
 * Holds the one installed set of application-delegate services and supplies the defaults used when
 * none is installed. current() and setCurrent() share a pointer slot guarded by one mutex, and
 * current() fills an empty slot with a default object. The defaults log, do nothing or return
 * none, except that userDefaults() opens the named settings suite and startSessionTokenFetch()
 * passes a receiver on to KRAPI when there is one.
 */
#include "Classes/server/KRApplicationServices.h"

#include <mutex>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRServerConstants.h"
#include "Classes/server/KestalAPISessionTokenDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"

namespace {
std::mutex& servicesLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<KRApplicationServices>& installedServices() {
    // Allocated once and never deleted, so the slot can still be used while other static objects
    // are destroyed at exit.
    static auto* services = new std::shared_ptr<KRApplicationServices>();
    return *services;
}
} // namespace

std::shared_ptr<fnd::SettingsSuite> KRApplicationServices::userDefaults() {
    return fnd::SettingsSuite::named(KRServerConstants::settingsSuiteName);
}

void KRApplicationServices::showAlert(const std::string& title, const std::string& message,
                                      const std::string&) {
    fnd::Log::warning(title + ": " + message);
}

void KRApplicationServices::startSessionTokenFetch() {
    // sessionTokenDelegate() is virtual, so a subclass that overrides only that method already
    // gets a working token fetch from this default.
    if (auto delegate = sessionTokenDelegate()) {
        KRAPI::sharedKRAPI()->sessionGetTokenDelegate(delegate);
        return;
    }
    fnd::Log::info("no application delegate to fetch a new session token");
}

std::shared_ptr<KestalAPISessionTokenDelegate> KRApplicationServices::sessionTokenDelegate() {
    return nullptr;
}

std::optional<KRApplicationServices::Coordinate> KRApplicationServices::lastKnownLocation() {
    return std::nullopt;
}

std::optional<std::string> KRApplicationServices::pushNotificationDeviceToken() {
    return std::nullopt;
}

void KRApplicationServices::dispatchAlertMessage(const std::string& title, const std::string& message,
                                                 const std::vector<MessageAction>&) {
    fnd::Log::info("server message: " + title + ": " + message);
}

void KRApplicationServices::dfpGetAdBanner() {}

std::shared_ptr<KRApplicationServices> KRApplicationServices::current() {
    std::scoped_lock guard(servicesLock());
    auto& services = installedServices();
    // Checked and filled under the same lock, so two threads making the first call get the same
    // default object.
    if (!services) {
        services = std::make_shared<KRApplicationServices>();
    }
    return services;
}

void KRApplicationServices::setCurrent(std::shared_ptr<KRApplicationServices> services) {
    std::scoped_lock guard(servicesLock());
    installedServices() = std::move(services);
}
