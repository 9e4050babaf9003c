#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace fnd {

// What is posted. `object` carries a value (a text such as "RefreshCustom", a
// number, a list); `sender` carries an object by identity, for observers that
// want notifications from one object only and may cast it back. Either may be
// empty.
struct Notification {
    std::string name;
    Value object;
    std::shared_ptr<void> sender;
    Value userInfo;
};

// Synchronous notifications: post() calls every matching observer on the
// posting thread, in the order they were added, before it returns.
// Thread-safe. Observers may add and remove observers and post from inside a
// callback: an observer removed during a delivery is not called afterwards;
// one added during a delivery first hears the next post. (A removal on
// another thread cannot stop a callback that has already begun.) A callback that
// throws is reported on the console and the delivery goes on.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `observer` identifies the registration for removeObserver (usually the
    // observing object's `this`); it is never dereferenced. An empty `name`
    // observes every name. With a `sender`, only notifications posted with
    // that same object are delivered; the centre does not keep it alive, and
    // once it has gone the registration hears nothing more.
    void addObserver(const void* observer, std::string name, Callback callback,
                     const std::shared_ptr<const void>& sender = nullptr);

    // Every registration of `observer`, or only those for `name`.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    void post(const Notification& notification);
    void post(std::string name, Value object = nullptr, Value userInfo = nullptr);
    void postFromSender(std::string name, std::shared_ptr<void> sender, Value userInfo = nullptr);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace fnd
