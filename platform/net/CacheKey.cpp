/*
 * Builds a cache key from a URL by copying it without its credential fields. forUrl() walks the
 * query field by field and asks isCredentialField() about each; the other fields, their order and
 * the fragment stay as written.
 */
#include "platform/net/CacheKey.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/foundation/TextCase.h"
#include "platform/foundation/UrlEscape.h"

namespace net {

namespace {

constexpr std::array<std::string_view, 2> kCredentialFields = {"tl_token", "tl_apikey"};

bool isCredentialField(std::string_view field) {
    // A field without '=' counts as a name as a whole. Unescaping comes before lowering, so that
    // letters written as escapes are lowered too.
    const std::string name = fnd::TextCase::lower(fnd::UrlEscape::unescape(field.substr(0, field.find('='))));
    return std::find(kCredentialFields.begin(), kCredentialFields.end(), name) != kCredentialFields.end();
}

} // namespace

std::string CacheKey::forUrl(std::string_view url) {
    const std::size_t mark = url.find('?');
    if (mark == std::string_view::npos) {
        return std::string(url);
    }
    const std::size_t hash = url.find('#', mark);
    const std::string_view query =
        url.substr(mark + 1, hash == std::string_view::npos ? std::string_view::npos : hash - mark - 1);
    std::string kept;
    // A flag rather than kept.empty(), because a kept field may itself be empty: the query "&a=1"
    // keeps its leading '&'.
    bool first = true;
    std::size_t start = 0;
    // The <= also takes in the empty field after a trailing '&'. The last field sets start to size
    // + 1, which ends the loop.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view field = query.substr(start, end - start);
        if (!isCredentialField(field)) {
            kept += first ? "" : "&";
            kept += field;
            first = false;
        }
        start = end + 1;
    }
    std::string key(url.substr(0, mark));
    // The '?' stays even when no field is left: "u?tl_token=x" becomes "u?", and
    // "u?a=1&tl_token=x&b=2#f" becomes "u?a=1&b=2#f".
    key += '?';
    key += kept;
    if (hash != std::string_view::npos) {
        key += url.substr(hash);
    }
    return key;
}

} // namespace net
