#pragma once

#include <string>

namespace fnd {

class KeyedArchiver;

// A model object that keyed archives can hold. Decoding goes through the
// factory registered for archiveClassName() with KeyedUnarchiver::registerClass.
class Archivable {
public:
    virtual ~Archivable() = default;

    // The name the class is registered under; stored with every instance.
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

} // namespace fnd
