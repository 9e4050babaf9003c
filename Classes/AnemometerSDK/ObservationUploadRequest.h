#pragma once

// A member holds a parsed body by value, which needs the whole type.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/net/HttpError.h"

// What came back from one exchange with the API host.
struct ObservationUploadAnswer {
    // Set when no reply arrived (refused, dropped, timed out).
    std::optional<net::HttpError> error;
    int statusCode = 0;
    std::string body;
    // The body when it is a JSON object; none for anything else.
    std::optional<fnd::Value> json;

    bool receivedReply() const { return !error.has_value(); }
    // A 2xx reply whose body is a JSON object: the only answer that can
    // confirm an upload.
    bool isAcceptedJson() const { return receivedReply() && statusCode / 100 == 2 && json.has_value(); }
    // A member of the JSON body, or null when there is none.
    const fnd::Value* member(std::string_view key) const;
    // "TimedOut: ...", "HTTP 500", "HTTP 200 without a JSON object", or "OK".
    std::string outcome() const;
};

// The uploads' own requests to the API host: built by hand rather than through
// the server client's request classes, and sent synchronously on the calling
// thread, so only ever from a background queue.
class ObservationUploadRequest {
public:
    // The API host (the configured server base address) joined with a path
    // and query such as "krengine/rest/collection/onsiteReport?...".
    static std::string apiAddress(std::string_view pathAndQuery);
    // The user's language and the country of the current locale, "en-US".
    static std::string acceptLanguage();
    // The HTTP client's default time-out, or 30 seconds when that sets no
    // limit: an upload never waits for ever.
    static double timeoutSeconds();

    // JSON body, with "Content-Type: application/json" and "Accept-Language".
    static ObservationUploadAnswer post(const std::string& url, std::string jsonBody);
    static ObservationUploadAnswer get(const std::string& url);
};
