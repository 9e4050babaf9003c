#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/maps/MapPoint.h"

namespace maps {

// A place ready to be named: where it lies, how large it is estimated to be
// and how much room its name takes, in points.
struct RankedPlace {
    std::string name;
    MapPoint point;
    double width = 0;
    double height = 0;
    int size = 0;
};

// The ranked place list kept as a file beside the list it is made from, so
// that later processes read it at once instead of reading, ranking and
// measuring the whole list again (a second or more of work before the
// first named tile). The file names what it was made from (`signature`:
// the source files and the font's widths, as the caller puts them) and is
// taken only for exactly that; anything short, long or otherwise off is
// not taken.
//
// Pure functions over files, any thread.
class PlaceListCache {
public:
    static std::optional<std::vector<RankedPlace>> read(const std::filesystem::path& path,
                                                        const std::string& signature);
    // Whether the file was written; a folder that cannot take it is no error.
    [[nodiscard]] static bool write(const std::filesystem::path& path, const std::string& signature,
                                    const std::vector<RankedPlace>& places);
};

} // namespace maps
