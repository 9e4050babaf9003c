#include "platform/foundation/Md5.h"

#include <openssl/evp.h>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {
// Fetching the algorithm costs more than digesting a short text, so it is
// fetched once for the process (and never freed: digests may run at exit).
const EVP_MD* md5Algorithm() {
    static const EVP_MD* algorithm = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return algorithm;
}
} // namespace

std::string Md5::hexDigest(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* algorithm = md5Algorithm();
    if (algorithm == nullptr || EVP_Digest(bytes.data(), bytes.size(), digest, &length, algorithm, nullptr) != 1) {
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
