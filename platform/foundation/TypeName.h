#pragma once

#include <string>
#include <typeinfo>

namespace fnd {

// The type's name as written in the source ("MapPinAnnotation",
// "std::out_of_range"); the compiler's mangled name where it cannot be read
// back.
std::string typeName(const std::type_info& type);

} // namespace fnd
