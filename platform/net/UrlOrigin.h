#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// The scheme, host and port of an absolute address, as a browser compares
// origins: the scheme and host in lower case, the port filled in with the
// scheme's default when the address names none.
struct UrlOrigin {
    std::string scheme;
    std::string host;
    int port = 0;

    // None for what is not an absolute address with a host.
    static std::optional<UrlOrigin> of(std::string_view url);

    bool operator==(const UrlOrigin&) const = default;
};

} // namespace net
