// Push notifications: the device token, a failed registration and the
// payloads that arrive while the application runs.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/shell/ActiveAlertsRefresh.h"
#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace {

// The system has no push service at all (a simulator): nothing worth a
// server report.
constexpr long kPushUnavailableErrorCode = 3010;

std::string hexadecimalDeviceToken(const std::vector<std::uint8_t>& deviceToken) {
    static constexpr char kPushTokenDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(deviceToken.size() * 2);
    for (const std::uint8_t byte : deviceToken) {
        text.push_back(kPushTokenDigits[byte >> 4]);
        text.push_back(kPushTokenDigits[byte & 0x0f]);
    }
    return text;
}

// Badge counts from the payload; a count that is no whole number the badge
// can show is read as none.
std::optional<unsigned> pushBadgeCount(const fnd::Value& payload) {
    const fnd::Value* aps = fnd::member(payload, "aps");
    const fnd::Value* badge = aps ? fnd::member(*aps, "badge") : nullptr;
    if (!badge || !badge->is_number()) {
        return std::nullopt;
    }
    const double count = badge->get<double>();
    if (!std::isfinite(count) || count < 0) {
        return 0U;
    }
    if (count > std::numeric_limits<int>::max()) {
        return static_cast<unsigned>(std::numeric_limits<int>::max());
    }
    return static_cast<unsigned>(count);
}

} // namespace

std::optional<std::string> AppDelegate::pushNotificationDeviceToken() {
    std::scoped_lock guard(pushTokenLock_);
    return pushNotificationDeviceToken_;
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const std::vector<std::uint8_t>& deviceToken) {
    const std::string token = hexadecimalDeviceToken(deviceToken);
    // The token addresses pushes to this device: it never reaches a log in
    // the clear.
    fnd::Log::addSecretValue(token);
    {
        std::scoped_lock guard(pushTokenLock_);
        pushNotificationDeviceToken_ = token;
    }
    remoteNotificationTokenCallReturned_ = true;
    fnd::Log::info("push notification device token: " + token);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    ui::Application&, const kit::PushRegistrationError& error) {
    if (error.code != kPushUnavailableErrorCode) {
        KR_REPORT_ERROR(
            "Registration for remote notification failed: %@",
            fnd::format("Error Domain=%@ Code=%ld \"%@\"", error.domain, error.code, error.description));
    }
    {
        std::scoped_lock guard(pushTokenLock_);
        pushNotificationDeviceToken_.reset();
    }
    remoteNotificationTokenCallReturned_ = true;
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application&, const fnd::Value& userInfo) {
    const auto badge = pushBadgeCount(userInfo);
    if (!badge) {
        return;
    }
    setAlertBadge(*badge);
    // No screen ever takes the reply: the request only refreshes the cached
    // active-alert spots for the alert screens.
    if (!activeAlertsRefresh_) {
        activeAlertsRefresh_ = std::make_shared<ActiveAlertsRefresh>();
    }
    activeAlertsRefresh_->request(
        std::dynamic_pointer_cast<KRSpotSetRequestDelegate>(activeAlertsViewController_));
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    const std::vector<std::uint8_t>& deviceToken) {
    applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application::shared(), deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const kit::PushRegistrationError& error) {
    applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application::shared(), error);
}

void AppDelegate::didReceiveRemoteNotification(const fnd::Value& payload) {
    applicationDidReceiveRemoteNotification(ui::Application::shared(), payload);
}

void AppDelegate::setAlertBadge(unsigned count) {
    ui::Application::shared().setApplicationIconBadgeNumber(static_cast<long>(count));
}
