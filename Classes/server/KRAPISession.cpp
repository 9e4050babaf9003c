// The facade's session and member category: the starters of the operations
// that get, check, sign in, sign out and manage accounts.

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KestalAPIMemberAddMemberOperation.h"
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"
#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"
#include "Classes/server/KestalAPISessionAuthUserOperation.h"
#include "Classes/server/KestalAPISessionCheckTokenOperation.h"
#include "Classes/server/KestalAPISessionGetTokenOperation.h"
#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"
#include "Classes/server/UnitSetting.h"
#include "platform/foundation/SettingsSuite.h"

// Read from the settings at each call, so an operation gets the token stored at the moment it is
// started, or none if there is none.
std::optional<std::string> KRAPI::storedToken() {
    return userDefaults()->stringForKey("tl_token");
}

// A negative index means no usable setting and becomes 0. Without the test, -1 would turn into
// 18446744073709551615 in the unsigned type.
std::uint64_t KRAPI::storedWindSpeedUnit() {
    const auto unit = UnitSetting::index(*userDefaults(), "units_wind_speed");
    return unit < 0 ? 0 : static_cast<std::uint64_t>(unit);
}

// Needs no stored token, which is why sessionCheckTokenDelegate() can fall back on it. The
// operation is already queued when it is returned.
std::shared_ptr<KestalAPISessionGetTokenOperation>
KRAPI::sessionGetTokenDelegate(const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate) {
    auto operation = KestalAPISessionGetTokenOperation::initWithDelegate(delegate);
    enqueueAPIRequest(operation);
    return operation;
}

// Returns the common base type because either of two operations may be started: a check of the
// stored token, or a request for a new one. The same delegate serves both, so the caller need not
// know which one ran.
std::shared_ptr<KestalAPISessionOperation>
KRAPI::sessionCheckTokenDelegate(const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate) {
    auto token = storedToken();
    // With no token there is nothing to check. The operation started instead is given neither the
    // push token nor the wind unit here.
    if (!token) {
        return sessionGetTokenDelegate(delegate);
    }
    // The token is moved into the operation and must not be read after this line.
    auto operation = KestalAPISessionCheckTokenOperation::initWithToken(std::move(token), delegate);
    operation->setPushNotificationDeviceToken(
        KRApplicationServices::current()->pushNotificationDeviceToken());
    operation->setWindSpeedUnit(storedWindSpeedUnit());
    enqueueAPIRequest(operation);
    return operation;
}

// A missing token does not stop the sign-in: the empty optional is passed on as it is. The
// operation is filled completely before it is queued, because it may start running from then on.
std::shared_ptr<KestalAPISessionAuthUserOperation>
KRAPI::sessionAuthUser(std::string_view username, std::string_view password,
                       const std::shared_ptr<KestalAPISessionAuthUserDelegate>& delegate) {
    auto operation = KestalAPISessionAuthUserOperation::initWithToken(storedToken(), delegate);
    operation->setPushNotificationDeviceToken(
        KRApplicationServices::current()->pushNotificationDeviceToken());
    operation->setWindSpeedUnit(storedWindSpeedUnit());
    // Copied into strings of their own, since the views may end with the caller's buffers while
    // the operation is still waiting in the queue.
    operation->setUsername(std::string(username));
    operation->setPassword(std::string(password));
    enqueueAPIRequest(operation);
    return operation;
}

// Hands over the stored token together with the push token of this device. The "tl_token" setting
// itself is not touched here, so storedToken() still returns it after this call.
std::shared_ptr<KestalAPISessionPurgeTokenOperation>
KRAPI::sessionPurgeTokenDelegate(const std::shared_ptr<KestalAPISessionPurgeTokenDelegate>& delegate) {
    auto operation = KestalAPISessionPurgeTokenOperation::initWithToken(storedToken(), delegate);
    operation->setPushNotificationDeviceToken(
        KRApplicationServices::current()->pushNotificationDeviceToken());
    enqueueAPIRequest(operation);
    return operation;
}

// Besides the account data, the operation takes along the push token, the wind unit and the
// primary activity, all as they stand when the call is made. Later changes to the settings do not
// reach an operation that is already queued.
std::shared_ptr<KestalAPIMemberAddMemberOperation>
KRAPI::memberCreateAccount(std::string_view email, std::string_view password, bool newsletter,
                           const std::shared_ptr<KestalAPIMemberAddMemberDelegate>& delegate) {
    auto operation = KestalAPIMemberAddMemberOperation::initWithToken(storedToken(), delegate);
    operation->setEmail(std::string(email));
    operation->setPassword(std::string(password));
    operation->setNewsletter(newsletter);
    operation->setPushNotificationDeviceToken(
        KRApplicationServices::current()->pushNotificationDeviceToken());
    operation->setWindSpeedUnit(storedWindSpeedUnit());
    operation->setPrimaryActivity(userDefaults()->stringForKey("primaryActivity"));
    enqueueAPIRequest(operation);
    return operation;
}

// The username fills the operation's email field. Current and new credentials go into separate
// fields, so one operation carries both pairs; empty new values are passed on unchanged, without a
// test here.
std::shared_ptr<KestalAPIMemberUpdateAccountOperation>
KRAPI::memberUpdateAccount(std::string_view username, std::string_view password, std::string_view newEmail,
                           std::string_view newPassword,
                           const std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>& delegate) {
    auto operation = KestalAPIMemberUpdateAccountOperation::initWithToken(storedToken(), delegate);
    operation->setEmail(std::string(username));
    operation->setPassword(std::string(password));
    operation->setAnewEmail(std::string(newEmail));
    operation->setAnewPassword(std::string(newPassword));
    enqueueAPIRequest(operation);
    return operation;
}

// Takes the address alone, because the caller has no password to offer; the stored token goes
// along if there is one.
std::shared_ptr<KestalAPIMemberResetPasswordOperation>
KRAPI::memberResetPasswordForAccount(std::string_view email,
                                     const std::shared_ptr<KestalAPIMemberResetPasswordDelegate>& delegate) {
    auto operation = KestalAPIMemberResetPasswordOperation::initWithToken(storedToken(), delegate);
    operation->setEmail(std::string(email));
    enqueueAPIRequest(operation);
    return operation;
}
