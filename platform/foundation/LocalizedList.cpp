/*
 * Looks up each key's text at the time of the call; lists already returned do not follow a later
 * language change.
 */
#include "platform/foundation/LocalizedList.h"

#include "platform/foundation/LocalizedStrings.h"

namespace fnd {

std::vector<std::string> localizedList(std::initializer_list<const char*> keys) {
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    for (const char* key : keys) {
        texts.push_back(localized(key));
    }
    return texts;
}

} // namespace fnd
