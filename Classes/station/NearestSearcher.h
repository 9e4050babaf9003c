#pragma once

#include <cstdint>
#include <vector>

// Finds the entries of a list of positions nearest to a value: the forecast
// table uses it to tell which day band lies under the left edge.
class NearestSearcher {
public:
    // The indexes of `values` ordered by |entry - value| (integer
    // arithmetic), nearest first, at most two; with fewer than two entries,
    // all of them. Equal distances keep the list's order.
    static std::vector<std::size_t> searchNearestValuesOf(std::int64_t value,
                                                          const std::vector<std::int64_t>& values);
};
