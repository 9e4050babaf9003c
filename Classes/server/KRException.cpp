/*
 * Gives the name under which an exception is reported, preferring the one a KRException carries.
 */
#include "Classes/server/KRException.h"

#include <typeinfo>

#include "platform/foundation/TypeName.h"

std::string KRException::nameOf(const std::exception& exception) {
    if (const auto* own = dynamic_cast<const KRException*>(&exception)) {
        return own->name();
    }
    // std::exception is polymorphic, so typeid yields the thrown object's actual class, not the
    // base.
    return fnd::typeName(typeid(exception));
}
