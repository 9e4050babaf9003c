#pragma once

namespace net {

// Which redirects a GET or HEAD transfer follows. Whatever the policy, a
// transfer with another method never follows one (a 307 or 308 would send its
// body, with whatever credentials it holds, to the new address), and none
// goes from https to http; a redirect not followed arrives as the 3xx reply.
enum class RedirectPolicy {
    // Only to the same scheme, host and port: API addresses carry the
    // session token and the API key.
    SameOrigin,
    // To any http or https address (pictures from hosts that hand over to others).
    AnyOrigin,
    // To none: every 3xx arrives as it is, whatever it points at, for a
    // caller that hands it on to a client of its own that decides.
    None,
};

} // namespace net
