#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/foundation/NamedException.h"

// A failure while building model objects from a reply. Reports name the
// failure's kind and reason ("Caught %@: %@"), so the kind is a readable
// class name rather than a mangled one.
class KRException : public std::runtime_error, public fnd::NamedException {
public:
    KRException(std::string name, const std::string& reason)
        : std::runtime_error(reason), name_(std::move(name)) {}

    const std::string& name() const override { return name_; }

    // The kind of any exception: a KRException's own name, else the
    // demangled type name.
    static std::string nameOf(const std::exception& exception);

private:
    std::string name_;
};
