/*
 * Turns a caught exception into its report name by looking at its runtime type.
 */
#include "platform/foundation/ExceptionName.h"

#include <typeinfo>

#include "platform/foundation/NamedException.h"
#include "platform/foundation/TypeName.h"

namespace fnd {

std::string ExceptionName::of(const std::exception& exception) {
    if (const auto* named = dynamic_cast<const NamedException*>(&exception)) {
        return named->name();
    }
    // std::exception is polymorphic, so typeid yields the thrown type, not the base.
    return typeName(typeid(exception));
}

} // namespace fnd
