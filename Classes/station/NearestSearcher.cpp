/*
 * Ranks list positions by distance to a value through a sorted index array, leaving the list
 * itself untouched.
 */
#include "Classes/station/NearestSearcher.h"

#include <algorithm>
#include <numeric>

std::vector<std::size_t> NearestSearcher::searchNearestValuesOf(std::int64_t value,
                                                                const std::vector<std::int64_t>& values) {
    std::vector<std::size_t> indexes(values.size());
    std::iota(indexes.begin(), indexes.end(), std::size_t{0});
    const auto distance = [&](std::size_t index) {
        const std::int64_t difference = values[index] - value;
        return difference < 0 ? -difference : difference;
    };
    // For value 10 and entries 4, 12, 8 the distances are 6, 2, 2, so the result is 1, 2.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
    if (indexes.size() > 2) {
        indexes.resize(2);
    }
    return indexes;
}
