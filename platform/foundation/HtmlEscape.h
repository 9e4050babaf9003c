#pragma once

#include <string>
#include <string_view>

namespace fnd {

// Escaping of texts placed in HTML markup, in attribute values and in a page
// script's quoted strings.
class HtmlEscape {
public:
    // & < > " ' and \ become character references; every other byte stays.
    static std::string escape(std::string_view text);
};

} // namespace fnd
