#pragma once

#include <string>
#include <string_view>

// Text operations the server client needs on plain texts.
class NSString {
public:
    // The text with every tag, from "<" to the next ">", removed; character
    // entities stay as they are.
    static std::string flattenHTML(std::string_view text);
    // 32 lower-case hexadecimal digits of the MD5 digest of the UTF-8 bytes.
    static std::string MD5Hash(std::string_view text);
};
