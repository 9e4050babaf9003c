#pragma once

#include <string>
#include <string_view>

namespace fnd {

class Md5 {
public:
    // The MD5 digest of `bytes` as 32 lower-case hexadecimal digits.
    static std::string hexDigest(std::string_view bytes);
};

} // namespace fnd
