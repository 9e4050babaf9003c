#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace ui {

class Application;

// The application's side of its lifecycle. Every callback is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const fnd::Value& options) {
        (void)options;
        return true;
    }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    // Another application asks this one to open `url`. Answers whether it did.
    virtual bool applicationOpenURL(Application&, const std::string& url,
                                    const std::string& sourceApplication) {
        (void)url;
        (void)sourceApplication;
        return false;
    }
    // The push service delivers a payload (a dictionary) while the
    // application runs.
    virtual void applicationDidReceiveRemoteNotification(Application&,
                                                         [[maybe_unused]] const fnd::Value& userInfo) {}
};

} // namespace ui
