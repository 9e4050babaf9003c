#pragma once

#include <exception>
#include <string>

namespace fnd {

// The kind of a caught exception as reports name it ("Caught %@: %@").
class ExceptionName {
public:
    // A NamedException's own name, else the demangled type name.
    static std::string of(const std::exception& exception);
};

} // namespace fnd
