#pragma once

#include <memory>
#include <utility>

namespace fnd {

class Passkey;

template <typename T, typename... Args> std::shared_ptr<T> make(Args&&... args);

// Classes that rely on shared_from_this take a Passkey first in every
// constructor. Only fnd::make can create one, so their objects exist only
// inside a shared_ptr and weak_from_this() always finds the owner: a
// `protector = weak_from_this().lock()` guard is never null.
//
// A subclass takes the key first as well and hands it to its base.
class Passkey {
private:
    Passkey() {}

    template <typename T, typename... Args> friend std::shared_ptr<T> make(Args&&... args);
};

// The one way to create an object whose constructor takes a Passkey.
template <typename T, typename... Args> std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(Passkey{}, std::forward<Args>(args)...);
}

} // namespace fnd
