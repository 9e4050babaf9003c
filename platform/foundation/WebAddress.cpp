/*
 * Checks the text before the first colon against http and https, then what follows it.
 */
#include "platform/foundation/WebAddress.h"

#include "platform/foundation/TextCase.h"

namespace fnd {

bool isWebAddress(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view scheme = address.substr(0, colon);
    if (!TextCase::equalIgnoringCase(scheme, "http") && !TextCase::equalIgnoringCase(scheme, "https")) {
        return false;
    }
    const std::string_view rest = address.substr(colon + 1);
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
}

} // namespace fnd
