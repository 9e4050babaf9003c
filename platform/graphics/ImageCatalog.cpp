/*
 * Turns a name into a shared image: it strips the name to its base, tries files on disk in order
 * of scale and remembers the first that decodes. A lookup checks the process-wide cache under its
 * mutex, reads the disk with the mutex released, then takes the mutex again to store the result.
 * Failed lookups are not stored, so a file added later is found.
 */
#include "platform/graphics/ImageCatalog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <tuple>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"

namespace gfx {

namespace {

constexpr std::array<std::string_view, 4> kExtensions = {".png", ".jpg", ".jpeg", ".gif"};

struct Cache {
    std::mutex mutex;
    std::map<std::tuple<std::string, std::string, double>, std::shared_ptr<Image>> images;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

// "arrow@2x.png" and "arrow.png" both name "arrow" with the extension ".png".
std::pair<std::string, std::string> baseNameAndExtension(std::string_view name) {
    // The size test below is strict, so a name that is just ".png" stays whole as the base.
    // "arrow@2x" gives "arrow" and an empty extension, which load() takes as leave to try each
    // extension in turn.
    std::string base(name);
    std::string extension;
    for (std::string_view candidate : kExtensions) {
        if (base.size() > candidate.size() && base.ends_with(candidate)) {
            extension = candidate;
            base.resize(base.size() - candidate.size());
            break;
        }
    }
    for (std::string_view suffix : {"@2x", "@3x"}) {
        if (base.ends_with(suffix)) {
            base.resize(base.size() - suffix.size());
        }
    }
    return {base, extension};
}

std::vector<int> scalesByPreference(double screenScale) {
    std::vector<int> scales = {3, 2, 1};
    // Starting from the larger scales and sorting stably leaves the larger first on a tie: for a
    // screen scale of 1.5 the distances of 3, 2, 1 are 1.5, 0.5, 0.5, so the order is 2, 1, 3.
    std::stable_sort(scales.begin(), scales.end(), [screenScale](int a, int b) {
        return std::abs(a - screenScale) < std::abs(b - screenScale);
    });
    return scales;
}

std::shared_ptr<Image> load(const std::string& base, const std::string& extension,
                            const std::filesystem::path& folder, double screenScale) {
    for (int scale : scalesByPreference(screenScale)) {
        const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
        for (std::string_view candidate : kExtensions) {
            if (!extension.empty() && candidate != extension) {
                continue;
            }
            const std::filesystem::path file = folder / (base + suffix + std::string(candidate));
            std::error_code error;
            if (!std::filesystem::is_regular_file(file, error)) {
                continue;
            }
            // A file that exists but does not decode is passed over, and the search goes on to the
            // next extension or scale.
            if (auto image = Image::fromFile(file)) {
                return image;
            }
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<Image> ImageCatalog::named(std::string_view name) {
    return named(name, fnd::Bundle::resourcesDirectory() / "images", fnd::Device::scale());
}

std::shared_ptr<Image> ImageCatalog::named(std::string_view name, const std::filesystem::path& folder,
                                           double screenScale) {
    const auto [base, extension] = baseNameAndExtension(name);
    if (base.empty() || base.find('/') != std::string::npos) {
        return nullptr;
    }
    // The screen scale belongs in the key because it decides which file wins.
    const auto key = std::make_tuple(folder.string(), base + extension, screenScale);
    {
        std::scoped_lock lock(cache().mutex);
        if (auto found = cache().images.find(key); found != cache().images.end()) {
            return found->second;
        }
    }
    auto image = load(base, extension, folder, screenScale);
    if (!image) {
        fnd::Log::warning("no image named \"" + std::string(name) + "\" in " + folder.string());
        return nullptr;
    }
    std::scoped_lock lock(cache().mutex);
    // Two threads may both have loaded this key; emplace keeps the entry that got there first, so
    // both callers share one image.
    return cache().images.emplace(key, image).first->second;
}

void ImageCatalog::clearCache() {
    std::scoped_lock lock(cache().mutex);
    cache().images.clear();
}

} // namespace gfx
