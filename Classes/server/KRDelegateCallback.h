#pragma once

#include <cstddef>
#include <functional>

#include "platform/net/HttpRequest.h"

// One callback of a request's delegate: a member function that takes the
// finished request, or one that takes nothing. Requests hold these with a
// weak reference to the delegate and call them on the main thread.
template <typename Delegate> class KRDelegateCallback {
public:
    KRDelegateCallback() = default;
    KRDelegateCallback(std::nullptr_t) {}

    template <typename Request>
    KRDelegateCallback(void (Delegate::*withRequest)(Request&))
        : call_([withRequest](Delegate& delegate, net::HttpRequest& request) {
              (delegate.*withRequest)(static_cast<Request&>(request));
          }) {}

    KRDelegateCallback(void (Delegate::*withoutArgument)())
        : call_([withoutArgument](Delegate& delegate, net::HttpRequest&) { (delegate.*withoutArgument)(); }) {
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(Delegate& delegate, net::HttpRequest& request) const { call_(delegate, request); }

private:
    std::function<void(Delegate&, net::HttpRequest&)> call_;
};
