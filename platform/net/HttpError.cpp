/*
 * Turns an HttpError into text for logs and messages, as the code's name followed by the message
 * when there is one.
 */
#include "platform/net/HttpError.h"

namespace net {

std::string_view HttpError::codeName(Code code) {
    switch (code) {
    case Code::InvalidUrl:
        return "InvalidUrl";
    case Code::UnsupportedScheme:
        return "UnsupportedScheme";
    case Code::ConnectionFailure:
        return "ConnectionFailure";
    case Code::TimedOut:
        return "TimedOut";
    case Code::TooManyRedirects:
        return "TooManyRedirects";
    case Code::ReplyTooLarge:
        return "ReplyTooLarge";
    case Code::Cancelled:
        return "Cancelled";
    case Code::Internal:
        return "Internal";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

std::string HttpError::description() const {
    std::string text(codeName(code));
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    return text;
}

} // namespace net
