#pragma once

#include <string>
#include <string_view>

namespace net {

// Why a transfer produced no reply. A reply with an HTTP error status is not
// an HttpError: it is a reply, and the caller reads its status.
struct HttpError {
    enum class Code {
        InvalidUrl,
        UnsupportedScheme,
        ConnectionFailure,
        TimedOut,
        TooManyRedirects,
        // The body, as sent or once decoded, is larger than the request allows.
        ReplyTooLarge,
        Cancelled,
        Internal,
    };

    Code code = Code::Internal;
    std::string message;

    static std::string_view codeName(Code code);
    // "TimedOut: Operation timed out after 300 milliseconds"
    std::string description() const;
};

} // namespace net
