#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin {

class Gzip {
public:
    // The bytes in gzip format (RFC 1952), or nothing when zlib fails.
    static std::optional<std::string> compress(std::string_view bytes);
};

} // namespace standin
