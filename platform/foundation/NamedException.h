#pragma once

#include <string>

namespace fnd {

// An exception whose kind has a readable name of its own, which reports use
// instead of its type's name.
class NamedException {
public:
    virtual ~NamedException() = default;
    virtual const std::string& name() const = 0;
};

} // namespace fnd
