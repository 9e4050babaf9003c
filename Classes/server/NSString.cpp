/*
 * Passes tag removal to TagStripper and hashing to the foundation's Md5, keeping no state.
 */
#include "Classes/server/NSString.h"

#include "Classes/server/TagStripper.h"
#include "platform/foundation/Md5.h"

std::string NSString::flattenHTML(std::string_view text) {
    return TagStripper::strip(text);
}

std::string NSString::MD5Hash(std::string_view text) {
    return fnd::Md5::hexDigest(text);
}
