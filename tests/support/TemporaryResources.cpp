/*
 * Points fnd::Bundle at a new temporary folder, which write() fills with the files a test needs.
 */
#include "support/TemporaryResources.h"

#include <fstream>
#include <stdexcept>

#include "platform/foundation/Bundle.h"
#include "support/TempHome.h"

namespace velmora::test {

TemporaryResources::TemporaryResources() : path_(TempHome::makeTemporaryFolder("velmora-resources")) {
    fnd::Bundle::setResourcesDirectory(path_);
}

TemporaryResources::~TemporaryResources() {
    fnd::Bundle::setResourcesDirectory({});
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryResources::write(const std::filesystem::path& relativePath, std::string_view contents) const {
    // The path must be relative: joining "/x" to path_ would give "/x", outside the folder.
    const std::filesystem::path file = path_ / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // An existing file is replaced, and binary mode keeps the bytes as given.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace velmora::test
