/*
 * Reads binned netCDF files through one lock for the whole process. Opening a file finds out its
 * kind from the variables it has, checks its grid and loads the per-bin tables into memory.
 * Reading a bin looks up its pieces in those tables, fetches their descriptions and then one
 * continuous span of points that covers them all, and cuts the span back into pieces. Indexes and
 * counts are checked against the variables' lengths before they are used.
 */
#include "platform/maps/GshhgFile.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <hdf5.h>
#include <netcdf.h>

#include "platform/foundation/Log.h"

namespace maps {

namespace {

// netCDF (and the HDF5 library under it) keeps global state without locks.
std::mutex gNetcdfMutex;

// HDF5, under netCDF-4, prints its whole error stack for every attribute
// netCDF looks for and does not find, unless told otherwise; it remembers
// that for each thread, and netCDF tells only the thread that opens its
// first file.
void quietHdf5OnThisThread() {
    thread_local bool quiet = false;
    if (!quiet) {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        quiet = true;
    }
}

constexpr const char* kPointsX = "Relative_longitude_from_SW_corner_of_bin";
constexpr const char* kPointsY = "Relative_latitude_from_SW_corner_of_bin";
constexpr const char* kShorelineInfo = "Embedded_npts_levels_exit_entry_for_a_segment";
constexpr const char* kLinePointCount = "N_points_for_a_segment";
constexpr const char* kLineLevel = "Hierarchial_level_of_a_segment";
constexpr const char* kFirstPoint = "Id_of_first_point_in_a_segment";

// A read of a bin's points may take in points of other bins lying between
// its pieces, but not many more than it needs.
constexpr long kSpanSlack = 4096;

// This and the helpers below call netCDF without locking, so the caller must hold gNetcdfMutex.
std::optional<int> variable(int ncid, const char* name) {
    int id = -1;
    if (nc_inq_varid(ncid, name, &id) != NC_NOERR) {
        return std::nullopt;
    }
    return id;
}

// The length of a one-dimensional variable.
std::optional<long> length(int ncid, int id) {
    int dimensions = 0;
    // Other ranks are refused because readRange passes start and count arrays of one element, and
    // netCDF reads one element for each dimension.
    if (nc_inq_varndims(ncid, id, &dimensions) != NC_NOERR || dimensions != 1) {
        return std::nullopt;
    }
    int dimension = -1;
    size_t size = 0;
    if (nc_inq_vardimid(ncid, id, &dimension) != NC_NOERR || nc_inq_dimlen(ncid, dimension, &size) != NC_NOERR) {
        return std::nullopt;
    }
    return static_cast<long>(size);
}

std::optional<int> scalar(int ncid, const char* name) {
    const auto id = variable(ncid, name);
    int value = 0;
    if (!id || nc_get_var_int(ncid, *id, &value) != NC_NOERR) {
        return std::nullopt;
    }
    return value;
}

// `count` values of a one-dimensional variable from `start`, or nothing when
// the variable is missing or shorter.
template <typename T>
bool readRange(int ncid, const char* name, long start, long count, std::vector<T>& out) {
    const auto id = variable(ncid, name);
    if (!id || start < 0 || count < 0) {
        return false;
    }
    const auto available = length(ncid, *id);
    if (!available || start + count > *available) {
        return false;
    }
    out.resize(static_cast<size_t>(count));
    // An empty range counts as success and needs no call to the library.
    if (count == 0) {
        return true;
    }
    const size_t from[1] = {static_cast<size_t>(start)};
    const size_t size[1] = {static_cast<size_t>(count)};
    int status = NC_NOERR;
    // The element size picks the netCDF call, and the library converts stored values to that type.
    // Other sizes stop at the static_assert.
    if constexpr (sizeof(T) == sizeof(int)) {
        status = nc_get_vara_int(ncid, *id, from, size, reinterpret_cast<int*>(out.data()));
    } else {
        static_assert(sizeof(T) == sizeof(short));
        status = nc_get_vara_short(ncid, *id, from, size, reinterpret_cast<short*>(out.data()));
    }
    return status == NC_NOERR;
}

// Unknown codes become None, which also means a closed piece. readSegments therefore checks the
// raw code as well before it accepts a piece.
BinSide sideFromCode(int code) {
    return code >= 0 && code <= 4 ? static_cast<BinSide>(code) : BinSide::None;
}

// Where a piece's point must lie for the side it claims.
bool liesOnSide(const BinPoint& point, BinSide side) {
    switch (side) {
    case BinSide::South:
        return point.y == 0;
    case BinSide::East:
        return point.x == kBinPointMax;
    case BinSide::North:
        return point.y == kBinPointMax;
    case BinSide::West:
        return point.x == 0;
    case BinSide::None:
        return true;
    }
    return false;
}

// One piece as the file describes it, before its points are read. The sides stay raw numbers so
// that bad codes can still be told apart; 4 is BinSide::None, which river and border pieces keep.
struct PieceInfo {
    int level = 0;
    int firstSide = 4;
    int lastSide = 4;
    long firstPoint = 0;
    long pointCount = 0;
};

} // namespace

std::unique_ptr<GshhgFile> GshhgFile::open(const std::filesystem::path& path) {
    // Declared before the lock on purpose: on an early return the lock is released first, and then
    // the file's destructor can take the same mutex to close the file. The other way round it
    // would wait for itself.
    std::unique_ptr<GshhgFile> file(new GshhgFile);
    file->path_ = path;
    std::scoped_lock lock(gNetcdfMutex);
    quietHdf5OnThisThread();
    if (nc_open(path.c_str(), NC_NOWRITE, &file->ncid_) != NC_NOERR) {
        // A negative id tells the destructor that there is nothing to close.
        file->ncid_ = -1;
        fnd::Log::warning("base map: cannot read " + path.string() + "; run scripts/install-map-data");
        return nullptr;
    }
    if (!file->readTable()) {
        fnd::Log::warning("base map: " + path.string() + " is not a binned shoreline, river or border file");
        return nullptr;
    }
    return file;
}

GshhgFile::~GshhgFile() {
    if (ncid_ >= 0) {
        std::scoped_lock lock(gNetcdfMutex);
        quietHdf5OnThisThread();
        nc_close(ncid_);
    }
}

// Fills in the kind, the grid and the tables. When it returns false the object may be half filled,
// and open() throws it away.
bool GshhgFile::readTable() {
    if (variable(ncid_, kShorelineInfo)) {
        kind_ = Kind::Shorelines;
    } else if (variable(ncid_, kLinePointCount) && variable(ncid_, kLineLevel)) {
        kind_ = Kind::Lines;
    } else {
        return false;
    }
    const auto minutes = scalar(ncid_, "Bin_size_in_minutes");
    const auto columns = scalar(ncid_, "N_bins_in_360_longitude_range");
    const auto rows = scalar(ncid_, "N_bins_in_180_degree_latitude_range");
    // The bins must cover the world exactly. With 300 minutes to a bin, 72 columns make 21600
    // minutes and 36 rows make 10800.
    if (!minutes || !columns || !rows || *minutes <= 0 || *columns <= 0 || *rows <= 0 ||
        *columns * *minutes != 360 * 60 || *rows * *minutes != 180 * 60) {
        return false;
    }
    binMinutes_ = *minutes;
    columns_ = *columns;
    rows_ = *rows;
    const long bins = static_cast<long>(columns_) * rows_;
    const auto pointsX = variable(ncid_, kPointsX);
    const auto pointsY = variable(ncid_, kPointsY);
    const auto firstPoint = variable(ncid_, kFirstPoint);
    if (!pointsX || !pointsY || !firstPoint) {
        return false;
    }
    const auto xCount = length(ncid_, *pointsX);
    const auto yCount = length(ncid_, *pointsY);
    const auto pieces = length(ncid_, *firstPoint);
    if (!xCount || !yCount || !pieces) {
        return false;
    }
    // The smaller count is the limit, so an index that passes the check is good for both x and y.
    pointCount_ = std::min(*xCount, *yCount);
    segmentCount_ = *pieces;
    // Each table must have an entry for every bin, since readBin indexes them without a further
    // check.
    if (!readRange(ncid_, "Id_of_first_segment_in_a_bin", 0, bins, firstSegment_) ||
        !readRange(ncid_, "N_segments_in_a_bin", 0, bins, segmentsInBin_)) {
        return false;
    }
    if (kind_ == Kind::Shorelines && !readRange(ncid_, "Embedded_node_levels_in_a_bin", 0, bins, cornerLevels_)) {
        return false;
    }
    return true;
}

std::optional<GshhgBin> GshhgFile::readBin(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) {
        return std::nullopt;
    }
    // Tables run row by row: with 72 columns, column 3 of row 2 is entry 2 * 72 + 3 = 147.
    const size_t index = static_cast<size_t>(row) * columns_ + column;
    GshhgBin bin;
    bin.column = column;
    bin.row = row;
    if (kind_ == Kind::Shorelines) {
        // Three bits a corner, the south-west corner highest.
        const int packed = static_cast<unsigned short>(cornerLevels_[index]);
        for (int corner = 0; corner < 4; ++corner) {
            bin.cornerLevels[static_cast<size_t>(corner)] = (packed >> (3 * (3 - corner))) & 7;
        }
    }
    const int count = segmentsInBin_[index];
    // A bin without pieces is a good answer, not a failure: its corner levels still say what fills
    // it.
    if (count <= 0) {
        return bin;
    }
    // The lock is taken only now because the tables above are in memory and do not change after
    // opening.
    std::scoped_lock lock(gNetcdfMutex);
    quietHdf5OnThisThread();
    if (!readSegments(firstSegment_[index], count, bin)) {
        fnd::Log::warning("base map: bin " + std::to_string(index) + " of " + path_.string() +
                          " cannot be read; it is left out");
        return std::nullopt;
    }
    return bin;
}

// Needs gNetcdfMutex held and a positive count. It returns false when the bin's data cannot be
// read or does not add up; pieces are added only after the reads have succeeded, so a failure
// leaves `bin` without any.
bool GshhgFile::readSegments(int first, int count, GshhgBin& bin) const {
    if (first < 0 || static_cast<long>(first) + count > segmentCount_) {
        return false;
    }
    std::vector<int> firstPoints;
    if (!readRange(ncid_, kFirstPoint, first, count, firstPoints)) {
        return false;
    }
    std::vector<PieceInfo> pieces(static_cast<size_t>(count));
    if (kind_ == Kind::Shorelines) {
        std::vector<int> info;
        if (!readRange(ncid_, kShorelineInfo, first, count, info)) {
            return false;
        }
        // Point count, level, side of the first point and side of the last
        // point, from the highest bits down.
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Unsigned, so that the shifts bring in zeros. A value of 2689 is 5 * 512 + 2 * 64 + 0
            // * 8 + 1: five points, level 2, from the south side to the east side.
            const unsigned packed = static_cast<unsigned>(info[i]);
            pieces[i].pointCount = static_cast<long>(packed >> 9);
            pieces[i].level = static_cast<int>((packed >> 6) & 7);
            pieces[i].firstSide = static_cast<int>((packed >> 3) & 7);
            pieces[i].lastSide = static_cast<int>(packed & 7);
        }
    } else {
        std::vector<short> pointCounts;
        std::vector<short> levels;
        if (!readRange(ncid_, kLinePointCount, first, count, pointCounts) ||
            !readRange(ncid_, kLineLevel, first, count, levels)) {
            return false;
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            pieces[i].pointCount = pointCounts[i];
            pieces[i].level = levels[i];
        }
    }
    // Start and end begin at the opposite extremes, so the first piece sets both.
    long spanStart = pointCount_;
    long spanEnd = 0;
    long needed = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].firstPoint = firstPoints[i];
        const PieceInfo& piece = pieces[i];
        // Checked before the span is built, so the span also lies within the points of the file.
        if (piece.firstPoint < 0 || piece.pointCount < 0 || piece.firstPoint + piece.pointCount > pointCount_) {
            return false;
        }
        spanStart = std::min(spanStart, piece.firstPoint);
        spanEnd = std::max(spanEnd, piece.firstPoint + piece.pointCount);
        needed += piece.pointCount;
    }
    // An empty span means that no piece has a point. There is nothing to read, and the bin is
    // still good.
    if (spanEnd <= spanStart) {
        return true;
    }
    // Pieces scattered too widely fail the bin before memory is set aside for the span. With 1000
    // points needed, the span may be up to 2 * 1000 + 4096 = 6096.
    if (spanEnd - spanStart > 2 * needed + kSpanSlack) {
        return false;
    }
    std::vector<short> xs;
    std::vector<short> ys;
    if (!readRange(ncid_, kPointsX, spanStart, spanEnd - spanStart, xs) ||
        !readRange(ncid_, kPointsY, spanStart, spanEnd - spanStart, ys)) {
        return false;
    }
    bin.segments.reserve(pieces.size());
    for (const PieceInfo& piece : pieces) {
        GshhgSegment segment;
        segment.level = piece.level;
        segment.firstSide = sideFromCode(piece.firstSide);
        segment.lastSide = sideFromCode(piece.lastSide);
        segment.points.reserve(static_cast<size_t>(piece.pointCount));
        for (long p = piece.firstPoint; p < piece.firstPoint + piece.pointCount; ++p) {
            // The arrays begin at spanStart, not at the file's first point: with a span from 5000,
            // point 5003 is at index 3.
            const size_t at = static_cast<size_t>(p - spanStart);
            segment.points.push_back(
                {static_cast<std::uint16_t>(static_cast<unsigned short>(xs[at])),
                 static_cast<std::uint16_t>(static_cast<unsigned short>(ys[at]))});
        }
        // A piece that claims an edge it does not reach, or that is open at
        // one end only, cannot be closed along the edges: left out.
        const bool open = segment.firstSide != BinSide::None;
        if (segment.points.empty() || open != (segment.lastSide != BinSide::None) ||
            piece.firstSide > 4 || piece.lastSide > 4 || !liesOnSide(segment.points.front(), segment.firstSide) ||
            !liesOnSide(segment.points.back(), segment.lastSide)) {
            // Only this piece is dropped; the bin's other pieces are still given.
            continue;
        }
        bin.segments.push_back(std::move(segment));
    }
    return true;
}

} // namespace maps
