/*
 * Builds small netCDF files with the netCDF library and checks what GshhgFile reads out of them. A
 * test starts from the three grid values of world(), adds or replaces variables by name, and has
 * write() put them in the fixture's temporary folder. GshhgFile::open then takes the path, and
 * readBin(column, row) gives a bin's pieces and corner levels, or nothing. The packed numbers are
 * composed here by packedPiece and unit, so the expected values can be traced back to the bits
 * that were written.
 */
#include <gtest/gtest.h>

#include <map>
#include <netcdf.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/maps/GshhgFile.h"
#include "support/TempHome.h"

namespace gshhg_file_test {

using maps::BinSide;
using maps::GshhgFile;

// A binned file written with the netCDF library in the data set's layout:
// a world of 90-degree bins (four columns, two rows), the variables the map
// reads, each one-dimensional.
class BinnedFile {
public:
    // Held as a one-element vector, so it becomes a one-dimensional variable of length one.
    // Setting a name again replaces the earlier value, which is how a test bends one number of
    // world().
    void scalar(const std::string& name, int value) { ints_[name] = {value}; }
    void ints(const std::string& name, std::vector<int> values) { ints_[name] = std::move(values); }
    void shorts(const std::string& name, std::vector<short> values) { shorts_[name] = std::move(values); }

    // Works in two passes, because netCDF separates defining from writing: dimensions and
    // variables first, then nc_enddef, then the values.
    bool write(const std::filesystem::path& path) const {
        int ncid = -1;
        if (nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &ncid) != NC_NOERR) {
            return false;
        }
        // Variable ids paired with pointers into the member maps. The maps do not change during
        // this const method, so the pointers hold until the second pass.
        std::vector<std::pair<int, const std::vector<int>*>> intVariables;
        std::vector<std::pair<int, const std::vector<short>*>> shortVariables;
        int dimensions = 0;
        const auto define = [&](const std::string& name, size_t length, nc_type type) {
            int dimension = -1;
            int variable = -1;
            // Dimension names must be unique within a file, hence the running number. The length
            // is raised to at least 1 because netCDF takes a length of 0 as the unlimited
            // dimension.
            nc_def_dim(ncid, ("Dimension_" + std::to_string(dimensions++)).c_str(), std::max<size_t>(length, 1),
                       &dimension);
            nc_def_var(ncid, name.c_str(), type, 1, &dimension, &variable);
            return variable;
        };
        for (const auto& [name, values] : ints_) {
            intVariables.emplace_back(define(name, values.size(), NC_INT), &values);
        }
        for (const auto& [name, values] : shorts_) {
            shortVariables.emplace_back(define(name, values.size(), NC_SHORT), &values);
        }
        nc_enddef(ncid);
        for (const auto& [variable, values] : intVariables) {
            // An empty vector still has a variable of length one. Putting it would read one value
            // from a vector that has none, so the variable is left unwritten.
            if (!values->empty()) {
                nc_put_var_int(ncid, variable, values->data());
            }
        }
        for (const auto& [variable, values] : shortVariables) {
            if (!values->empty()) {
                nc_put_var_short(ncid, variable, values->data());
            }
        }
        return nc_close(ncid) == NC_NOERR;
    }

private:
    std::map<std::string, std::vector<int>> ints_;
    std::map<std::string, std::vector<short>> shorts_;
};

// Point count, level, the first point's side and the last point's side.
int packedPiece(int points, int level, int firstSide, int lastSide) {
    // The points start at bit 9, and the level and the two sides take three bits each, so those
    // three must stay within 0 to 7. For example (3, 1, 2, 1) gives 1536 + 64 + 16 + 1 = 1617.
    return (points << 9) | (level << 6) | (firstSide << 3) | lastSide;
}

// Keeps the 16 bits of a value from 0 to 65535 in a signed short: 40000 is stored as -25536 and
// 65535 as -1. The reader has to undo this to get the position back. The explicit cast is also
// what lets such values stand in a braced list of shorts.
short unit(int value) {
    return static_cast<short>(static_cast<unsigned short>(value));
}

// The bin size is 5400 minutes, or 90 degrees, so 360 / 90 gives four columns and 180 / 90 two
// rows. Variables with one entry per bin therefore need eight entries. Returned by value, so a
// test can change its copy freely.
BinnedFile world() {
    BinnedFile file;
    file.scalar("Bin_size_in_minutes", 90 * 60);
    file.scalar("N_bins_in_360_longitude_range", 4);
    file.scalar("N_bins_in_180_degree_latitude_range", 2);
    return file;
}

// GoogleTest builds a new fixture for each test, so files of the same name from two tests cannot
// meet. The folder is removed through the error_code overload, as an exception must not leave a
// destructor.
class GshhgFileTest : public ::testing::Test {
protected:
    ~GshhgFileTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder = velmora::test::TempHome::makeTemporaryFolder("velmora-gshhg");
};

// Bin 0 holds a coast from its north edge to its east edge and an island;
// bin 1 a piece whose points run past the file's end; bin 2 a piece that
// claims an edge it does not reach.
TEST_F(GshhgFileTest, ReadsABinsPiecesAndRefusesWhatDoesNotAddUp) {
    BinnedFile file = world();
    // Bins are numbered row by row, row * 4 + column, so readBin(3, 1) further down reads entry 7.
    // Together with the counts below, bin 0 owns pieces 0 and 1, bin 1 piece 2 and bin 2 piece 3.
    file.ints("Id_of_first_segment_in_a_bin", {0, 2, 3, 4, 4, 4, 4, 4});
    file.shorts("N_segments_in_a_bin", {2, 1, 1, 0, 0, 0, 0, 0});
    // South-west, south-east, north-east, north-west: only the north-east
    // corner of bin 0 is land; bin 7 is all land.
    file.shorts("Embedded_node_levels_in_a_bin", {1 << 3, 0, 0, 0, 0, 0, 0, 01111});
    // Side 2 comes back as North, 1 as East and 4 as None, which marks the closed island. The
    // third piece claims 50 points. The fourth claims side 0 at both ends, though its first point,
    // 500/300, lies on no edge of the bin.
    file.ints("Embedded_npts_levels_exit_entry_for_a_segment",
              {packedPiece(3, 1, 2, 1), packedPiece(4, 1, 4, 4), packedPiece(50, 1, 0, 0), packedPiece(2, 1, 0, 0)});
    // The third piece starts at point 7, so its 50 points would end at 57, while the two point
    // variables hold 12 entries.
    file.ints("Id_of_first_point_in_a_segment", {0, 3, 7, 9});
    file.shorts("Relative_longitude_from_SW_corner_of_bin",
                {unit(40000), unit(45000), unit(65535), 100, 200, 200, 100, 0, 0, 500, 600, 700});
    file.shorts("Relative_latitude_from_SW_corner_of_bin",
                {unit(65535), unit(40000), unit(30000), 100, 100, 200, 200, 0, 0, 300, 0, 0});
    ASSERT_TRUE(file.write(folder / "shores.nc"));

    const auto shores = GshhgFile::open(folder / "shores.nc");
    ASSERT_TRUE(shores);
    EXPECT_EQ(shores->kind(), GshhgFile::Kind::Shorelines);
    EXPECT_EQ(shores->columns(), 4);
    EXPECT_EQ(shores->rows(), 2);
    EXPECT_DOUBLE_EQ(shores->binDegrees(), 90);

    const auto first = shores->readBin(0, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cornerLevels, (std::array<int, 4>{0, 0, 1, 0}));
    ASSERT_EQ(first->segments.size(), 2u);
    const auto& coast = first->segments[0];
    EXPECT_EQ(coast.level, 1);
    EXPECT_EQ(coast.firstSide, BinSide::North);
    EXPECT_EQ(coast.lastSide, BinSide::East);
    // The ends bear out the named sides: the first point has latitude 65535, the north edge, and
    // the last has longitude 65535, the east edge.
    EXPECT_EQ(coast.points, (std::vector<maps::BinPoint>{{40000, 65535}, {45000, 40000}, {65535, 30000}}));
    EXPECT_EQ(first->segments[1].firstSide, BinSide::None);
    EXPECT_EQ(first->segments[1].points.size(), 4u);

    // Two degrees of refusal: points outside the file cost the whole bin, while a piece that
    // contradicts its edge is dropped and the bin is still returned.
    EXPECT_FALSE(shores->readBin(1, 0)) << "points past the end of the file";
    const auto claiming = shores->readBin(2, 0);
    ASSERT_TRUE(claiming);
    EXPECT_TRUE(claiming->segments.empty()) << "a piece off the edge it names is left out";
    const auto land = shores->readBin(3, 1);
    ASSERT_TRUE(land);
    EXPECT_TRUE(land->segments.empty());
    EXPECT_EQ(land->cornerLevels, (std::array<int, 4>{1, 1, 1, 1}));
    // One past the last column, one past the last row, and a negative column.
    for (const auto& [column, row] : {std::pair{4, 0}, std::pair{0, 2}, std::pair{-1, 0}}) {
        EXPECT_FALSE(shores->readBin(column, row)) << column << "/" << row;
    }
}

TEST_F(GshhgFileTest, ReadsRiversAndBordersAsLinesWithTheirClass) {
    BinnedFile file = world();
    // Entry 5 is column 1 of row 1, since 1 * 4 + 1 = 5. Unlike the shoreline file, this one has
    // separate variables for point counts and levels and no corner levels.
    file.shorts("N_segments_in_a_bin", {0, 0, 0, 0, 0, 2, 0, 0});
    file.ints("Id_of_first_segment_in_a_bin", {0, 0, 0, 0, 0, 0, 2, 2});
    file.shorts("N_points_for_a_segment", {2, 3});
    file.shorts("Hierarchial_level_of_a_segment", {1, 4});
    // The second line starts at point 2 and has three points, so it takes entries 2, 3 and 4 of
    // the variables below.
    file.ints("Id_of_first_point_in_a_segment", {0, 2});
    file.shorts("Relative_longitude_from_SW_corner_of_bin", {0, 10, 20, 30, 40});
    file.shorts("Relative_latitude_from_SW_corner_of_bin", {5, 15, 25, 35, 45});
    ASSERT_TRUE(file.write(folder / "rivers.nc"));

    const auto rivers = GshhgFile::open(folder / "rivers.nc");
    ASSERT_TRUE(rivers);
    EXPECT_EQ(rivers->kind(), GshhgFile::Kind::Lines);
    const auto bin = rivers->readBin(1, 1);
    ASSERT_TRUE(bin);
    ASSERT_EQ(bin->segments.size(), 2u);
    EXPECT_EQ(bin->segments[0].level, 1);
    EXPECT_EQ(bin->segments[1].level, 4);
    EXPECT_EQ(bin->segments[1].points, (std::vector<maps::BinPoint>{{20, 25}, {30, 35}, {40, 45}}));
    EXPECT_EQ(bin->segments[1].firstSide, BinSide::None);
}

// Files that are not binned files, or whose grid does not cover the world,
// open as nothing.
TEST_F(GshhgFileTest, FilesThatAreNotBinnedFilesDoNotOpen) {
    ASSERT_TRUE(fnd::AtomicFile::write(folder / "text.nc", "not a netCDF file"));
    BinnedFile crooked = world();
    // Five columns of 90 degrees would span 450 degrees. The per-bin variables get 5 * 2 = 10
    // entries to match, which leaves the grid itself as the thing that does not fit.
    crooked.scalar("N_bins_in_360_longitude_range", 5);
    crooked.ints("Id_of_first_segment_in_a_bin", std::vector<int>(10, 0));
    crooked.shorts("N_segments_in_a_bin", std::vector<short>(10, 0));
    crooked.shorts("Embedded_node_levels_in_a_bin", std::vector<short>(10, 0));
    crooked.ints("Embedded_npts_levels_exit_entry_for_a_segment", {0});
    crooked.ints("Id_of_first_point_in_a_segment", {0});
    crooked.shorts("Relative_longitude_from_SW_corner_of_bin", {0});
    crooked.shorts("Relative_latitude_from_SW_corner_of_bin", {0});
    ASSERT_TRUE(crooked.write(folder / "crooked.nc"));
    // A valid netCDF file with a correct grid but no variables for pieces or points.
    BinnedFile bare = world();
    ASSERT_TRUE(bare.write(folder / "bare.nc"));
    for (const char* name : {"absent.nc", "text.nc", "crooked.nc", "bare.nc"}) {
        EXPECT_FALSE(GshhgFile::open(folder / name)) << name;
    }
}

} // namespace gshhg_file_test
