#pragma once

#include <string>

namespace web {

// Why a load failed, as the web view's delegate hears it.
struct WebError {
    enum class Domain {
        // The engine could not fetch the page (no connection, host unknown,
        // cancelled, ...).
        Network,
        // The engine would not show what it fetched (a download, a blocked
        // navigation).
        Policy,
        // The page's process went away while loading.
        WebProcess,
        // The engine cannot run in this environment.
        Engine,
        // Not an address at all (empty, no scheme, malformed); nothing was
        // asked or started.
        BadAddress,
        // The page or a part of it broke a limit of the engine's loads (too
        // large, too slow, a redirect to another host); the message says
        // which, and the page stopped loading.
        Limit,
    };

    Domain domain = Domain::Network;
    // The engine's own code within the domain.
    int code = 0;
    std::string message;
    std::string failingUrl;
    // A load that another load or stopLoading() replaced; callers often
    // ignore these.
    bool cancelled = false;

    std::string description() const;
};

} // namespace web
