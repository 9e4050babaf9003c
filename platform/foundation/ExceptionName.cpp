#include "platform/foundation/ExceptionName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "platform/foundation/NamedException.h"

namespace fnd {

std::string ExceptionName::of(const std::exception& exception) {
    if (const auto* named = dynamic_cast<const NamedException*>(&exception)) {
        return named->name();
    }
    const char* mangled = typeid(exception).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace fnd
