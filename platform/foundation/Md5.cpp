#include "platform/foundation/Md5.h"

#include <openssl/evp.h>

#include "platform/foundation/Log.h"

namespace fnd {

std::string Md5::hexDigest(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        // Only a crypto library without MD5 (a FIPS-only build) gets here.
        Log::error("MD5 is not available from the crypto library");
        return {};
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += kHexDigits[digest[i] >> 4];
        text += kHexDigits[digest[i] & 0x0F];
    }
    return text;
}

} // namespace fnd
