/*
 * Builds the one-line text of a load error: the domain's name and the code come first, then the
 * message and the failing address, each left out when empty.
 */
#include "platform/web/WebError.h"

namespace web {

namespace {

const char* webErrorDomainName(WebError::Domain domain) {
    switch (domain) {
    case WebError::Domain::Network:
        return "network";
    case WebError::Domain::Policy:
        return "policy";
    case WebError::Domain::WebProcess:
        return "web process";
    case WebError::Domain::Engine:
        return "engine";
    case WebError::Domain::BadAddress:
        return "bad address";
    case WebError::Domain::Limit:
        return "limit";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // about a domain left unnamed.
    return "unknown";
}

} // namespace

std::string WebError::description() const {
    std::string text = std::string(webErrorDomainName(domain)) + " error " + std::to_string(code);
    if (!message.empty()) {
        text += ": " + message;
    }
    if (!failingUrl.empty()) {
        text += " (" + failingUrl + ")";
    }
    return text;
}

} // namespace web
