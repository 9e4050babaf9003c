#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The code stands in layers, each built on the ones below it: the platform
// (foundation, then graphics, then ui), the static tables, the application's
// classes, the host program. A layer that includes from a layer above it
// ties the two together and hides the dependency from the build, so the
// test reads every source's includes.
namespace layering_test {

namespace fs = std::filesystem;

struct Layer {
    // A folder of the source tree and the include prefixes it must not use.
    std::string folder;
    std::vector<std::string> above;
};

const std::vector<Layer> kLayers = {
    {"platform/foundation",
     {"platform/graphics/", "platform/ui/", "platform/kit/", "platform/maps/", "platform/web/",
      "platform/net/"}},
    {"platform/graphics", {"platform/ui/", "platform/kit/", "platform/maps/", "platform/web/"}},
    {"platform/ui", {"platform/kit/", "platform/maps/", "platform/web/", "platform/net/"}},
    {"platform", {"SXLibrary/", "Classes/", "app/", "tools/"}},
    {"SXLibrary", {"Classes/", "app/", "tools/"}},
    {"Classes", {"app/", "tools/"}},
};

bool isSource(const fs::path& path) {
    const auto extension = path.extension();
    return extension == ".h" || extension == ".cpp";
}

// "file:line: #include ..." for each include of `layer`'s sources that
// reaches above it.
std::vector<std::string> includesFromAbove(const fs::path& root, const Layer& layer) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            for (const auto& prefix : layer.above) {
                if (match[1].str().starts_with(prefix)) {
                    found.push_back(fs::relative(entry.path(), root).string() + ":" +
                                    std::to_string(number) + ": " + line);
                }
            }
        }
    }
    return found;
}

TEST(LayeringTest, NoLayerIncludesFromALayerAboveIt) {
    const fs::path root = VELMORA_SOURCE_ROOT;
    for (const auto& layer : kLayers) {
        SCOPED_TRACE(layer.folder);
        ASSERT_TRUE(fs::is_directory(root / layer.folder));
        for (const auto& offence : includesFromAbove(root, layer)) {
            ADD_FAILURE() << offence;
        }
    }
}

} // namespace layering_test
