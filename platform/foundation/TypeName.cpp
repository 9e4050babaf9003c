/*
 * Demangles type.name() through the C++ ABI; the buffer is malloc'd, so std::free releases it, and
 * failure returns the mangled name.
 */
#include "platform/foundation/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace fnd {

std::string typeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

} // namespace fnd
