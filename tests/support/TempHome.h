#pragma once

#include <filesystem>
#include <string>

namespace velmora::test {

// A fresh, empty data home for one test; the previous home comes back and the
// folder is deleted when it goes out of scope.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A new, empty folder under the system's temporary folder.
    static std::filesystem::path makeTemporaryFolder(const std::string& prefix);

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

} // namespace velmora::test
