#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace maps {

// A point of a bin in the bin's own frame: 0 to 65535 across the bin, x
// eastwards and y northwards from its south-west corner.
struct BinPoint {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    friend bool operator==(const BinPoint&, const BinPoint&) = default;
};

inline constexpr std::uint16_t kBinPointMax = 65535;

// The edge of its bin that an open piece of shoreline starts or ends on.
enum class BinSide : std::uint8_t { South = 0, East = 1, North = 2, West = 3, None = 4 };

// One piece of a line inside one bin. For shorelines the level is the
// hierarchy level of the polygon it bounds (1 land, 2 lake, 3 island in a
// lake, 4 pond on such an island) and land lies to its left; a piece that
// closes inside the bin has no sides. For rivers and borders the level is
// the line's class and the sides are None.
struct GshhgSegment {
    int level = 0;
    BinSide firstSide = BinSide::None;
    BinSide lastSide = BinSide::None;
    std::vector<BinPoint> points;
};

// What one bin of a file holds.
struct GshhgBin {
    int column = 0;
    int row = 0;
    // The hierarchy level at the bin's corners, south-west, south-east,
    // north-east and north-west (shorelines only): what the whole bin is
    // when no piece of that level crosses it.
    std::array<int, 4> cornerLevels{};
    std::vector<GshhgSegment> segments;
};

// One of the GSHHG data set's binned netCDF files: shorelines
// (binned_GSHHS_*.nc) or lines, that is rivers or borders
// (binned_river_*.nc, binned_border_*.nc). The world is cut into square
// bins, numbered row by row from the north pole and column by column
// eastwards from the prime meridian; each bin lists its pieces of line
// with points relative to its south-west corner. The bin table is read when
// the file opens; a bin's pieces only when asked for.
//
// The netCDF library is not thread-safe: every file of the process reads
// under one lock. Bad or truncated files are reported once and answer with
// nothing rather than with wrong geometry.
class GshhgFile {
public:
    enum class Kind { Shorelines, Lines };

    // Null (with a warning) when the file cannot be read as either kind.
    static std::unique_ptr<GshhgFile> open(const std::filesystem::path& path);
    ~GshhgFile();
    GshhgFile(const GshhgFile&) = delete;
    GshhgFile& operator=(const GshhgFile&) = delete;

    Kind kind() const { return kind_; }
    // The side of a bin in degrees.
    double binDegrees() const { return binMinutes_ / 60.0; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Column 0 starts at 0 degrees east, row 0 at 90 degrees north. Null
    // for a bin outside the grid or one the file cannot give.
    std::optional<GshhgBin> readBin(int column, int row) const;

private:
    GshhgFile() = default;
    bool readTable();
    bool readSegments(int first, int count, GshhgBin& bin) const;

    std::filesystem::path path_;
    int ncid_ = -1;
    Kind kind_ = Kind::Shorelines;
    int binMinutes_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    long segmentCount_ = 0;
    long pointCount_ = 0;
    std::vector<int> firstSegment_;
    std::vector<short> segmentsInBin_;
    std::vector<short> cornerLevels_;
};

} // namespace maps
