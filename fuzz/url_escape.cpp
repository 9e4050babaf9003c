// Percent escapes and query strings: addresses and values from other programs
// and from server replies. Escaping either way must read back unchanged, and
// a parsed query must rebuild to a query that parses to the same fields.
#include <string>

#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/UrlEscape.h"

using fnd::UrlEscape;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = velmora::fuzz::textOf(data, size);
    if (UrlEscape::unescape(UrlEscape::escapeComponent(text)) != text) {
        velmora::fuzz::fail("an escaped component does not read back");
    }
    if (UrlEscape::unescape(UrlEscape::escapeQueryString(text)) != text) {
        velmora::fuzz::fail("an escaped query does not read back");
    }
    const std::string unescaped = UrlEscape::unescape(text);
    if (unescaped.size() > text.size()) {
        velmora::fuzz::fail("unescaping made a text longer");
    }
    const UrlEscape::Pairs fields = UrlEscape::parseQuery(text);
    if (UrlEscape::parseQuery(UrlEscape::buildQuery(fields)) != fields) {
        velmora::fuzz::fail("a rebuilt query parses to other fields");
    }
    velmora::fuzz::finishInput();
    return 0;
}
