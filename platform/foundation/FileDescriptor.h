#pragma once

namespace fnd {

// Owns one open descriptor and closes it when it goes. close() is there for
// writers: a failed delayed write shows up only in close()'s result.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // True when the descriptor closed cleanly; it is closed either way.
    bool close();
    // Hands the descriptor over to the caller, who closes it.
    int release();

private:
    int descriptor_;
};

} // namespace fnd
