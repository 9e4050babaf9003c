#pragma once

#include <sys/types.h>

#include <filesystem>

namespace velmora::test {

// Sets the process's file-creation mask while it lives and puts the previous
// one back afterwards.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// The rights of a file or folder (the low nine bits and the special ones), or
// -1 when it cannot be read.
int permissionsOf(const std::filesystem::path& path);

} // namespace velmora::test
