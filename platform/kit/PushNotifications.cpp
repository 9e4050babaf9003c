/*
 * Simulates a push service inside the process: it answers registrations, hands payloads to a
 * delegate and keeps a device token on disk. Requests may come from any thread; they read or
 * change the shared State under its mutex and post the rest to the main loop. There the delegate
 * is looked up, and it is called with the mutex released. A registration reads its delay when it
 * is asked for, but its error and delegate only when the answer runs, so changes made in between
 * still count.
 */
#include "platform/kit/PushNotifications.h"

#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/kit/PushNotificationDelegate.h"

namespace kit {

namespace {

constexpr char kPushHexDigits[] = "0123456789abcdef";

// Writes two digits a byte, the high half first: 0xA7 becomes "a7".
std::string pushTokenHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kPushHexDigits[byte >> 4]);
        text.push_back(kPushHexDigits[byte & 0x0F]);
    }
    return text;
}

// Gives -1 for anything but a lower-case digit, capitals included, since pushTokenHex() writes
// lower case only.
int pushHexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// None unless `text` is exactly the token's 64 lower-case hexadecimal digits
// (a final line break allowed).
std::optional<std::vector<std::uint8_t>> pushTokenFromHex(std::string_view text) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    if (text.size() != 2 * PushNotifications::kDeviceTokenLength) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = pushHexValue(text[i]), low = pushHexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Reverses pushTokenHex(): "a7" gives 10 and 7, and 10 << 4 | 7 is 167, or 0xA7.
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

} // namespace

// The mutex guards every other field and is not recursive: code holding it must not call a member
// function that locks it too, such as answerDelay() or deviceToken().
struct PushNotifications::State {
    mutable std::mutex mutex;
    std::weak_ptr<PushNotificationDelegate> delegate;
    std::optional<PushRegistrationError> error;
    double answerDelay = 0;
    RemoteNotificationType types = RemoteNotificationType::None;
    bool registered = false;
};

PushNotifications& PushNotifications::shared() {
    // Never destroyed: answers posted to the main loop may run late in the
    // process's life.
    static PushNotifications* const instance = new PushNotifications;
    return *instance;
}

PushNotifications::PushNotifications() : state_(std::make_unique<State>()) {}

PushNotifications::~PushNotifications() = default;

void PushNotifications::setDelegate(std::weak_ptr<PushNotificationDelegate> delegate) {
    std::scoped_lock lock(state_->mutex);
    state_->delegate = std::move(delegate);
}

bool PushNotifications::offersUserNotificationSettings() const {
    return fnd::Device::systemMajorVersion() >= 8;
}

// Replaces the earlier set of types and does not add to it.
void PushNotifications::registerUserNotificationSettings(RemoteNotificationType types) {
    std::scoped_lock lock(state_->mutex);
    state_->types = types;
}

// The answer is posted even without a delay, so the delegate is never called from inside this call
// and the caller can finish its own setup first.
void PushNotifications::registerForRemoteNotifications() {
    const double delay = answerDelay();
    auto answer = [] { PushNotifications::shared().answerRegistration(); };
    if (delay > 0) {
        fnd::MainLoop::main().postAfter(delay, std::move(answer));
    } else {
        fnd::MainLoop::main().post(std::move(answer));
    }
}

void PushNotifications::registerForRemoteNotificationTypes(RemoteNotificationType types) {
    // Stored first, so enabledTypes() already gives these types when the delegate hears the
    // answer.
    registerUserNotificationSettings(types);
    registerForRemoteNotifications();
}

RemoteNotificationType PushNotifications::enabledTypes() const {
    std::scoped_lock lock(state_->mutex);
    return state_->types;
}

bool PushNotifications::isRegisteredForRemoteNotifications() const {
    std::scoped_lock lock(state_->mutex);
    return state_->registered;
}

void PushNotifications::answerRegistration() {
    std::shared_ptr<PushNotificationDelegate> delegate;
    std::optional<PushRegistrationError> error;
    {
        std::scoped_lock lock(state_->mutex);
        // Locking the weak pointer yields an owner that keeps the delegate alive through the
        // callback, even if the last other owner lets go meanwhile.
        delegate = state_->delegate.lock();
        error = state_->error;
    }
    if (error) {
        {
            std::scoped_lock lock(state_->mutex);
            // A failure also takes back an earlier success: isRegisteredForRemoteNotifications()
            // turns false again.
            state_->registered = false;
        }
        if (delegate) {
            delegate->didFailToRegisterForRemoteNotificationsWithError(*error);
        }
        return;
    }
    // Fetched between the two locked blocks because deviceToken() takes the same mutex and would
    // deadlock inside either. The flag is set before the callback, so a delegate that asks sees
    // itself registered.
    const auto token = deviceToken();
    {
        std::scoped_lock lock(state_->mutex);
        state_->registered = true;
    }
    if (delegate) {
        delegate->didRegisterForRemoteNotificationsWithDeviceToken(token);
    }
}

void PushNotifications::setRegistrationError(std::optional<PushRegistrationError> error) {
    std::scoped_lock lock(state_->mutex);
    state_->error = std::move(error);
}

double PushNotifications::answerDelay() const {
    std::scoped_lock lock(state_->mutex);
    return state_->answerDelay;
}

void PushNotifications::setAnswerDelay(double seconds) {
    std::scoped_lock lock(state_->mutex);
    // Negative values become 0, and so does NaN, as it fails the comparison.
    state_->answerDelay = seconds > 0 ? seconds : 0;
}

// True means the payload was queued, not that a delegate took it: the delegate is looked up only
// on delivery, and without one the payload is logged and lost.
bool PushNotifications::deliverRemoteNotification(const fnd::Value& payload) {
    if (!payload.is_object()) {
        fnd::Log::warning("push: a payload must be a JSON object; dropped");
        return false;
    }
    // Captures a copy, as the caller's payload may be gone by the time the main loop gets to it.
    fnd::MainLoop::main().post([payload] {
        std::shared_ptr<PushNotificationDelegate> delegate;
        {
            auto& self = PushNotifications::shared();
            std::scoped_lock lock(self.state_->mutex);
            delegate = self.state_->delegate.lock();
        }
        if (delegate) {
            delegate->didReceiveRemoteNotification(payload);
        } else {
            fnd::Log::info("push: a payload arrived with no one to take it");
        }
    });
    return true;
}

bool PushNotifications::deliverRemoteNotificationJson(std::string_view text) {
    std::string fault;
    const auto payload = fnd::parseJson(text, &fault);
    if (!payload) {
        fnd::Log::warning("push: the payload is not JSON (" + fault + "); dropped");
        return false;
    }
    // Text can be valid JSON and still be refused here: "[1]" parses, but is no object.
    return deliverRemoteNotification(*payload);
}

std::filesystem::path PushNotifications::deviceTokenPath() {
    const auto folder = fnd::AppDirectories::libraryFolder("Push");
    return folder ? *folder / "device-token" : std::filesystem::path();
}

std::vector<std::uint8_t> PushNotifications::deviceToken() {
    // Held through the reading and the writing, so two threads asking before a token is stored
    // cannot each make one and end up with different tokens.
    std::scoped_lock lock(state_->mutex);
    const auto path = deviceTokenPath();
    if (const auto stored = path.empty() ? std::nullopt : fnd::AtomicFile::readPrivate(path)) {
        if (auto token = pushTokenFromHex(*stored)) {
            return *token;
        }
        fnd::Log::warning("push: the stored device token is damaged; a new one is made");
    }
    std::random_device device;
    std::vector<std::uint8_t> token(kDeviceTokenLength);
    for (auto& byte : token) {
        byte = static_cast<std::uint8_t>(device() & 0xFF);
    }
    // The file holds 65 characters, 64 digits and the line break that pushTokenFromHex() strips.
    // If storing fails, the error is logged and the caller gets the token all the same.
    if (path.empty() || !fnd::AtomicFile::write(path, pushTokenHex(token) + "\n")) {
        fnd::Log::error("push: cannot store the device token" +
                        (path.empty() ? std::string(": its folder is refused") : " in " + path.string()));
    }
    return token;
}

// Leaves the token file in place and does not recall answers already posted; one that runs after
// the reset can set registered again.
void PushNotifications::resetForTests() {
    std::scoped_lock lock(state_->mutex);
    state_->delegate.reset();
    state_->error.reset();
    state_->answerDelay = 0;
    state_->types = RemoteNotificationType::None;
    state_->registered = false;
}

} // namespace kit
