#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

// What tells one page's requests from another's on their way through the
// engine's proxy. The engine's web process stamps every plain http request
// of a page with the field kField (see platform/webextension), whose value
// is the page's identifier with a keyed hash of it: a page's script cannot
// pass its requests off as another page's, nor leave its own unstamped (the
// web process sets the field over anything the script put there), and the
// proxy takes the field off before the request leaves the machine. The stamp
// names its page by itself: the engine gives a page a new identifier when it
// moves it to another web process, and the page's requests carry it before
// the page's view hears of it. https requests carry no stamp: the proxy
// cannot read them, and their servers are not to see it.
//
// Links only GLib, so that the web process's extension can use it too.
class PageStamp {
public:
    static constexpr const char* kField = "Velmora-Page";

    // With a new secret from the kernel's random source.
    static PageStamp withNewSecret();
    explicit PageStamp(std::string secret) : secret_(std::move(secret)) {}

    // The stamp of the page the engine knows as `pageId`.
    std::string of(std::uint64_t pageId) const;
    // The page `stamp` is of; none for a text that is no stamp made with this
    // secret.
    std::optional<std::uint64_t> pageOf(std::string_view stamp) const;
    const std::string& secret() const { return secret_; }

private:
    std::string secret_;
};

} // namespace web
