/*
 * Reduces an address to a comparable scheme, host and port by letting libcurl parse it and reading
 * the parts back.
 */
#include "platform/net/UrlOrigin.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include <curl/curl.h>

#include "platform/foundation/TextCase.h"

namespace net {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
// Strings from curl_url_get belong to the caller and must be released with curl_free.
struct UrlPartDeleter {
    void operator()(char* part) const { curl_free(part); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;
using UrlPart = std::unique_ptr<char, UrlPartDeleter>;

std::optional<std::string> partOf(CURLU* handle, CURLUPart which, unsigned int flags) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    const UrlPart owned(text);
    return std::string(text);
}

} // namespace

std::optional<UrlOrigin> UrlOrigin::of(std::string_view url) {
    // libcurl needs a terminated string, which a string_view does not promise, hence the copy
    // passed below.
    const UrlHandle handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    // Schemes libcurl does not know (velmora:, about:) are parsed as well:
    // a caller compares them, it does not connect to them.
    if (curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = partOf(handle.get(), CURLUPART_SCHEME, 0);
    auto host = partOf(handle.get(), CURLUPART_HOST, 0);
    if (!scheme || !host || host->empty()) {
        return std::nullopt;
    }
    UrlOrigin origin;
    origin.scheme = fnd::TextCase::lower(std::move(*scheme));
    origin.host = fnd::TextCase::lower(std::move(*host));
    if (const auto port = partOf(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
        std::from_chars(port->data(), port->data() + port->size(), origin.port);
    }
    return origin;
}

} // namespace net
