#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class SettingsSuite;
}
class KestalAPISessionTokenDelegate;

// What the server client needs from the application delegate: the settings
// suite it opens at start-up, a way to show a short alert, a new anonymous
// session after the server refused the token, the device's last known
// position and push token, the place where server messages are shown, and the
// shared advertising banner. The application delegate installs its own; until
// then (and in tests that need nothing else) the defaults below serve.
class KRApplicationServices {
public:
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };
    // One button of a server message.
    struct MessageAction {
        std::string type;
        std::string label;
        std::string url;

        bool operator==(const MessageAction&) const = default;
    };

    virtual ~KRApplicationServices() = default;

    // The application-group settings suite "group.com.velmora".
    virtual std::shared_ptr<fnd::SettingsSuite> userDefaults();
    // Shown on the main thread; the caller does not wait for it.
    virtual void showAlert(const std::string& title, const std::string& message, const std::string& button);
    // Starts fetching a new anonymous session token, with the application
    // delegate receiving the result. The default queues a token fetch for
    // sessionTokenDelegate(), or only logs when there is none.
    virtual void startSessionTokenFetch();
    // The receiver of new tokens and token checks (the application delegate);
    // none by default.
    virtual std::shared_ptr<KestalAPISessionTokenDelegate> sessionTokenDelegate();
    // Main thread: the location manager writes it there; requests read it
    // when they are made, not on the queue's threads.
    virtual std::optional<Coordinate> lastKnownLocation();
    // 64 lower-case hexadecimal digits, or none until the platform gave one.
    virtual std::optional<std::string> pushNotificationDeviceToken();
    // Shows a message the server sent for the user, with one button per
    // action. Main thread.
    virtual void dispatchAlertMessage(const std::string& title, const std::string& message,
                                      const std::vector<MessageAction>& actions);
    // Shows (or keeps) the shared advertising banner over the current
    // screen; screens ask for it as they appear. Nothing by default.
    virtual void dfpGetAdBanner();

    static std::shared_ptr<KRApplicationServices> current();
    // None restores the defaults.
    static void setCurrent(std::shared_ptr<KRApplicationServices> services);
};
