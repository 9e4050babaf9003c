#pragma once

#include <filesystem>
#include <string>

namespace velmora::test {

// A new, empty folder under the system's temporary folder for one test,
// removed with everything in it when it goes out of scope.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace velmora::test
