// velmora-imagegen: draws the application's images into Resources/images.
//
//   velmora-imagegen [--check] [FOLDER]
//
// Without --check it writes every image at scales 1 and 2 into FOLDER (the
// checkout's Resources/images unless given). With --check it writes nothing
// and lists the files that are missing or differ from their drawings; the
// exit status is 1 when there are any.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/imagegen/ImageGenerator.h"

int main(int argc, char** argv) {
    bool checkOnly = false;
    std::filesystem::path folder = imagegen::ImageGenerator::defaultFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--check") {
            checkOnly = true;
        } else if (argument == "--help" || argument == "-h") {
            std::puts("usage: velmora-imagegen [--check] [FOLDER]");
            return 0;
        } else {
            folder = argument;
        }
    }
    if (checkOnly) {
        const auto problems = imagegen::ImageGenerator::check(folder);
        for (const auto& problem : problems) {
            std::printf("%s\n", problem.c_str());
        }
        return problems.empty() ? 0 : 1;
    }
    std::vector<std::string> problems;
    for (const auto& path : imagegen::ImageGenerator::writeAll(folder, problems)) {
        std::printf("wrote %s\n", path.string().c_str());
    }
    for (const auto& problem : problems) {
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    return problems.empty() ? 0 : 1;
}
