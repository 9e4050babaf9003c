/*
 * Gives up the descriptor by setting it to -1 first, so the destructor cannot close the same
 * number a second time.
 */
#include "platform/foundation/FileDescriptor.h"

#include <unistd.h>

namespace fnd {

FileDescriptor::~FileDescriptor() {
    if (valid()) {
        ::close(descriptor_);
    }
}

bool FileDescriptor::close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor >= 0 && ::close(descriptor) == 0;
}

int FileDescriptor::release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

} // namespace fnd
