#pragma once

#include <filesystem>
#include <string_view>

namespace velmora::test {

// A fresh resources folder that fnd::Bundle (and with it AppConfig and
// LocalizedStrings) reads while this object lives; the previous folder comes
// back and the temporary one is deleted afterwards.
class TemporaryResources {
public:
    TemporaryResources();
    ~TemporaryResources();
    TemporaryResources(const TemporaryResources&) = delete;
    TemporaryResources& operator=(const TemporaryResources&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `contents` to `relativePath` inside the folder, creating folders.
    void write(const std::filesystem::path& relativePath, std::string_view contents) const;

private:
    std::filesystem::path path_;
};

} // namespace velmora::test
