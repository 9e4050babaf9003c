#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Classes/server/KRDelegateCallback.h"
#include "Classes/server/KRUserInfo.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequest.h"

namespace gfx {
class Image;
}

// A request of the maker's REST server: knows how addresses are built (base
// address, service, method, the caller's parameters and the common keys that
// identify device, application, session and activity) and how replies are
// cached and retried.
//
// The request does not own its delegate: callbacks go to the delegate only
// while it is alive, on the main thread.
class KRAPIRequest : public net::HttpRequest {
public:
    static std::shared_ptr<KRAPIRequest> initWithToken();
    explicit KRAPIRequest(fnd::Passkey);

    // Adds the common keys to `parameters` and sets the request's address.
    void setURLForService(std::string_view service, std::string_view method, fnd::Value& parameters);

    const std::optional<std::string>& token() const { return token_; }
    const std::optional<std::string>& primaryActivity() const { return primaryActivity_; }
    bool manualRequest() const { return manualRequest_; }
    void setManualRequest(bool manual) { manualRequest_ = manual; }
    // The caller's own objects, handed back with the request in its callback.
    // Replaces the HTTP request's JSON user info, which cannot hold model
    // objects.
    const KRUserInfo& userInfo() const { return userInfo_; }
    void setUserInfo(KRUserInfo userInfo) { userInfo_ = std::move(userInfo); }

    // Binds the delegate's callbacks; either may be empty (the delegate does
    // not implement it). They run on the main thread, and only while the
    // delegate is alive.
    template <typename Delegate>
    void setDelegate(const std::shared_ptr<Delegate>& delegate,
                     KRDelegateCallback<std::type_identity_t<Delegate>> success,
                     KRDelegateCallback<std::type_identity_t<Delegate>> failure = {}) {
        setOnSuccess(bindToDelegate(delegate, std::move(success)));
        setOnFailure(bindToDelegate(delegate, std::move(failure)));
    }
    // Detaches the delegate; call on the main thread.
    void clearDelegate() { clearCallbacks(); }

    // The device identifier sent as "device_id": MD5 of the hardware address
    // followed by the bundle identifier.
    static std::string deviceIdentifier();

    // The address of a server method: the common keys (with this token and
    // activity, each only when there is one) are put into `parameters`,
    // replacing entries of the same name, and every key and value is escaped
    // on its own. Requests and the address builder compose addresses here.
    static std::string addressForService(std::string_view service, std::string_view method,
                                         fnd::Value& parameters, const std::optional<std::string>& token,
                                         const std::optional<std::string>& activity);

protected:
    // For requests whose reply is a picture: the image of a 2xx reply whose
    // bytes decode (at the main screen's scale), else null with the reason.
    std::shared_ptr<gfx::Image> pictureOfReply(std::string& problem) const;
    // Ends a reply that brought no usable picture in the failure callback.
    void failWithoutPicture(const std::string& problem);

private:
    template <typename Delegate>
    static Callback bindToDelegate(const std::shared_ptr<Delegate>& delegate,
                                   KRDelegateCallback<Delegate> callback) {
        if (!delegate || !callback) {
            return {};
        }
        std::weak_ptr<Delegate> weakDelegate = delegate;
        return [weakDelegate, callback = std::move(callback)](HttpRequest& request) {
            if (auto strongDelegate = weakDelegate.lock()) {
                callback(*strongDelegate, request);
            }
        };
    }
    static void addCommonKeys(fnd::Value& parameters, const std::optional<std::string>& token,
                              const std::optional<std::string>& activity);

    std::optional<std::string> token_;
    std::optional<std::string> primaryActivity_;
    bool manualRequest_ = true;
    KRUserInfo userInfo_;
};
