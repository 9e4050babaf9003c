/*
 * Turns bins of the shoreline, river and border files into paths in map points and keeps them in a
 * cache shared by threads. A request for a rectangle is translated into grid columns and rows, and
 * each bin comes from the cache, from a read another thread has under way, or from the files. One
 * mutex guards the cache, its age list and the reads under way, but it is not held while files are
 * read. The files of a resolution are opened once, on first use.
 */
#include "platform/maps/GshhgData.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <list>
#include <map>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/maps/BaseMapData.h"
#include "platform/maps/GshhgFile.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/ShorelineAssembler.h"

namespace maps {

namespace {

using Shapes = std::shared_ptr<const GshhgBinShapes>;

// What a kept path costs besides its points.
constexpr std::size_t kPathOverhead = sizeof(GeoPath) + 32;

const char* resolutionLetter(GshhgResolution resolution) {
    return resolution == GshhgResolution::Full ? "f" : "h";
}

// Places a bin's points on the map: longitudes of bins east of 180 degrees
// east are counted westwards, so that every bin lies in the world's first
// copy. Within a bin x follows the longitude linearly; y follows the
// latitude through the Mercator projection, which is taken from a table of
// the bin's rows and interpolated (less than a map point off even near the
// poles): a bin of islands has tens of thousands of points.
class BinProjection {
public:
    BinProjection(const GshhgFile& file, int column, int row) {
        const double size = file.binDegrees();
        double west = column * size;
        if (west >= 180) {
            west -= 360;
        }
        // Rows count from the north, so the south edge belongs to the next row's start: with bins
        // of 5 degrees, row 0 has its south edge at 85. Column 40 starts at 200 degrees, which
        // becomes -160 above.
        const double south = 90 - (row + 1) * size;
        west_ = mapPointForCoordinate({south, west}).x;
        xPerUnit_ = MapRect::kWorldWidth * size / 360 / kBinPointMax;
        for (size_t i = 0; i < ys_.size(); ++i) {
            const double latitude = south + size * static_cast<double>(i) / (ys_.size() - 1);
            ys_[i] = mapPointForCoordinate({latitude, west}).y;
        }
    }

    std::vector<MapPoint> project(const std::vector<BinPoint>& points) const {
        std::vector<MapPoint> out;
        out.reserve(points.size());
        for (const BinPoint& point : points) {
            out.push_back({west_ + point.x * xPerUnit_, y(point.y)});
        }
        return out;
    }

private:
    // The bin's south and north edges fall on the table's ends exactly, so
    // that neighbouring bins meet.
    double y(std::uint16_t units) const {
        const double position = units * (static_cast<double>(kSteps) / kBinPointMax);
        // The greatest unit, 65535, falls at position 256, the end of the table. Holding the step
        // at 255 makes that the far end of the last interval instead of a read past the array.
        const unsigned step = std::min(static_cast<unsigned>(position), kSteps - 1);
        return ys_[step] + (ys_[step + 1] - ys_[step]) * (position - step);
    }

    static constexpr unsigned kSteps = 256;
    double west_ = 0;
    double xPerUnit_ = 0;
    std::array<double, kSteps + 1> ys_{};
};

std::size_t costOf(const std::vector<GeoPath>& paths) {
    std::size_t bytes = 0;
    for (const GeoPath& path : paths) {
        bytes += kPathOverhead + path.points.size() * sizeof(MapPoint);
    }
    return bytes;
}

// Points that GeoPath::make turns down are dropped without a word, so a list can hold fewer paths
// than the bin has pieces.
void addPath(std::vector<GeoPath>& paths, std::vector<MapPoint>&& points, int level) {
    GeoPath path;
    if (GeoPath::make(std::move(points), level, path)) {
        paths.push_back(std::move(path));
    }
}

// The river or border lines of the same bin, when the file cuts the world
// the same way as the shorelines.
void readLines(const GshhgFile* lines, const GshhgFile& shores, int column, int row,
               std::vector<GeoPath>& out) {
    // Bins are matched by column and row alone, so a file with another grid would put its lines in
    // the wrong place.
    if (!lines || lines->columns() != shores.columns() || lines->rows() != shores.rows()) {
        return;
    }
    const auto bin = lines->readBin(column, row);
    if (!bin) {
        return;
    }
    const BinProjection projection(*lines, column, row);
    for (const GshhgSegment& segment : bin->segments) {
        addPath(out, projection.project(segment.points), segment.level);
    }
}

// The bin's areas, shores, rivers and borders; null when the shoreline file
// cannot give the bin.
Shapes readShapes(const GshhgFile& shores, const GshhgFile* rivers, const GshhgFile* borders, int column,
                  int row) {
    const auto bin = shores.readBin(column, row);
    if (!bin) {
        return nullptr;
    }
    auto shapes = std::make_shared<GshhgBinShapes>();
    const BinProjection projection(shores, column, row);
    for (int level = 1; level <= ShorelineAssembler::kDeepestLevel; ++level) {
        auto& areas = shapes->areas[static_cast<size_t>(level - 1)];
        for (auto& ring : ShorelineAssembler::areas(*bin, level)) {
            addPath(areas, projection.project(ring), level);
        }
        shapes->bytes += costOf(areas);
    }
    // Levels beyond the four (Antarctica's grounding line) describe the same
    // coast another way: the ice front of level 1 is the one drawn.
    for (const GshhgSegment& segment : bin->segments) {
        if (segment.level >= 1 && segment.level <= ShorelineAssembler::kDeepestLevel) {
            addPath(shapes->shores, projection.project(segment.points), segment.level);
        }
    }
    readLines(rivers, shores, column, row, shapes->rivers);
    readLines(borders, shores, column, row, shapes->borders);
    // This sum is what the cache charges for the bin. It has to be complete before the shapes are
    // shared, as they are const from then on and the same figure is subtracted when the bin is
    // dropped.
    shapes->bytes += costOf(shapes->shores) + costOf(shapes->rivers) + costOf(shapes->borders) + sizeof(GshhgBinShapes);
    return shapes;
}

} // namespace

struct GshhgData::State {
    // Written inside call_once and left alone afterwards, so threads that have gone through
    // opened() read the pointers without the mutex.
    struct Files {
        std::once_flag once;
        std::unique_ptr<GshhgFile> shores;
        std::unique_ptr<GshhgFile> rivers;
        std::unique_ptr<GshhgFile> borders;
    };
    struct BinKey {
        int resolution = 0;
        int column = 0;
        int row = 0;
        friend auto operator<=>(const BinKey&, const BinKey&) = default;
    };
    // Holds the bin's place in `ages`. List iterators survive splicing and the removal of other
    // elements, so it stays good until this entry itself goes.
    struct Entry {
        Shapes shapes;
        std::list<BinKey>::iterator age;
    };

    std::array<Files, 2> files;
    std::mutex mutex;
    std::map<BinKey, Entry> bins;
    // Least recently used first. It holds the same keys as `bins`, so the two must change
    // together.
    std::list<BinKey> ages;
    // Bins some thread is reading now. Others that want the same bin wait on the future instead of
    // reading it again.
    std::map<BinKey, std::shared_future<Shapes>> reading;
    std::size_t bytes = 0;
    std::size_t byteLimit = 64u << 20;

    Files& opened(GshhgResolution resolution);
    Shapes bin(GshhgResolution resolution, int column, int row);
    void keep(const BinKey& key, const Shapes& shapes);
};

GshhgData::GshhgData() : d_(std::make_unique<State>()) {}

GshhgData::~GshhgData() = default;

GshhgData& GshhgData::shared() {
    // Never destroyed: drawing threads may still read it while the process exits.
    static GshhgData* data = new GshhgData;
    return *data;
}

GshhgData::State::Files& GshhgData::State::opened(GshhgResolution resolution) {
    Files& found = files[static_cast<size_t>(resolution)];
    // Threads arriving during the first opening wait here until it is done. A file that failed to
    // open stays null, as the opening is not repeated.
    std::call_once(found.once, [&] {
        const std::filesystem::path folder = BaseMapData::dataDirectory() / "gshhg";
        const std::string suffix = std::string("_") + resolutionLetter(resolution) + ".nc";
        found.shores = GshhgFile::open(folder / ("binned_GSHHS" + suffix));
        found.rivers = GshhgFile::open(folder / ("binned_river" + suffix));
        found.borders = GshhgFile::open(folder / ("binned_border" + suffix));
        // A file of the wrong kind is treated like a missing one, so later code need only test for
        // null.
        if (found.shores && found.shores->kind() != GshhgFile::Kind::Shorelines) {
            found.shores.reset();
        }
        for (auto* lines : {&found.rivers, &found.borders}) {
            if (*lines && (*lines)->kind() != GshhgFile::Kind::Lines) {
                lines->reset();
            }
        }
    });
    return found;
}

bool GshhgData::isAvailable(GshhgResolution resolution) {
    return d_->opened(resolution).shores != nullptr;
}

std::vector<Shapes> GshhgData::binsMeeting(GshhgResolution resolution, const MapRect& rect) {
    std::vector<Shapes> found;
    const GshhgFile* shores = d_->opened(resolution).shores.get();
    // Coordinates are worked out from the part inside the world, which keeps the strips and rows
    // below close to the grid; the clamps take care of rounding at its edges.
    const MapRect inside = rect.intersection(MapRect::world());
    if (!shores || inside.isNull() || inside.isEmpty()) {
        return found;
    }
    const Coordinate northWest = coordinateForMapPoint(inside.origin);
    const Coordinate southEast = coordinateForMapPoint({inside.maxX(), inside.maxY()});
    const double west = inside.minX() / MapRect::kWorldWidth * 360 - 180;
    const double east = inside.maxX() / MapRect::kWorldWidth * 360 - 180;
    const double size = shores->binDegrees();
    // Counted from 180 degrees west here; the file counts from 0 degrees.
    const int firstStrip = static_cast<int>(std::floor((west + 180) / size));
    // Rounding up and taking one off leaves out a bin the rectangle only touches. With bins of 5
    // degrees, 180 to 170 degrees west gives strips 0 to ceil(10 / 5) - 1 = 1.
    const int lastStrip = std::min(static_cast<int>(std::ceil((east + 180) / size)) - 1, shores->columns() - 1);
    const int firstRow = std::max(0, static_cast<int>(std::floor((90 - northWest.latitude) / size)));
    const int lastRow =
        std::min(shores->rows() - 1, static_cast<int>(std::ceil((90 - southEast.latitude) / size)) - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int strip = std::max(0, firstStrip); strip <= lastStrip; ++strip) {
            // Turns the count by half the world: with 72 columns, strip 0 is column 36 and strip
            // 36 is column 0.
            const int column = (strip + shores->columns() / 2) % shores->columns();
            if (auto shapes = d_->bin(resolution, column, row)) {
                found.push_back(std::move(shapes));
            }
        }
    }
    return found;
}

// The first thread to ask for a bin leaves a future in `reading` and does the work. The cache and
// `reading` are checked under one lock, so two threads cannot both become the reader of a key.
// Null means that the shorelines could not give the bin.
Shapes GshhgData::State::bin(GshhgResolution resolution, int column, int row) {
    const BinKey key{static_cast<int>(resolution), column, row};
    std::promise<Shapes> promise;
    {
        std::unique_lock lock(mutex);
        if (auto kept = bins.find(key); kept != bins.end()) {
            // Moves the key to the young end without copying it, so the stored iterator stays
            // valid.
            ages.splice(ages.end(), ages, kept->second.age);
            return kept->second.shapes;
        }
        if (auto underway = reading.find(key); underway != reading.end()) {
            // The future is copied before unlocking because the reader erases the map entry when
            // it finishes. Waiting with the mutex held would keep that reader from ever finishing.
            std::shared_future<Shapes> waiting = underway->second;
            lock.unlock();
            return waiting.get();
        }
        reading[key] = promise.get_future().share();
    }
    Shapes shapes;
    Files& files = opened(resolution);
    if (files.shores) {
        shapes = readShapes(*files.shores, files.rivers.get(), files.borders.get(), column, row);
    }
    {
        std::scoped_lock lock(mutex);
        // Both changes happen under one lock, so no thread finds the bin neither under way nor
        // kept and reads it again. A failed bin is not kept: a later request tries the files once
        // more.
        reading.erase(key);
        if (shapes) {
            keep(key, shapes);
        }
    }
    promise.set_value(shapes);
    return shapes;
}

// Needs the mutex held and a key that is not in `bins` yet; bin() sees to both.
void GshhgData::State::keep(const BinKey& key, const Shapes& shapes) {
    ages.push_back(key);
    bins[key] = Entry{shapes, std::prev(ages.end())};
    bytes += shapes->bytes;
    // The newest bin stays even when it is over the limit by itself. With a limit of 64, bins of
    // 30, 20 and 25 add up to 75, so the oldest goes and 45 remain. Callers holding a dropped bin
    // keep it alive through their shared pointer.
    while (bytes > byteLimit && ages.size() > 1) {
        auto oldest = bins.find(ages.front());
        bytes -= oldest->second.shapes->bytes;
        bins.erase(oldest);
        ages.pop_front();
    }
}

// Reads under way are not touched, so a bin being read during the call still enters the cache
// afterwards.
void GshhgData::clearBins() {
    std::scoped_lock lock(d_->mutex);
    d_->bins.clear();
    d_->ages.clear();
    d_->bytes = 0;
}

// A lower limit drops nothing at once; bins go when the next one is kept.
void GshhgData::setByteLimit(std::size_t bytes) {
    std::scoped_lock lock(d_->mutex);
    d_->byteLimit = bytes;
}

} // namespace maps
