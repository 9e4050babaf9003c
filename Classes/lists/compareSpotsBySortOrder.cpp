/*
 * Picks a comparison of two spots by sort code and runs a merge sort on top of it. The helpers
 * compare ascending and answer -1, 0 or 1; a descending order is the same answer negated. The list
 * sort reads the code once from its context, then asks about one left-hand and one right-hand spot
 * at a time. It uses only whether the answer is above 0, so it can work with rules that std::sort,
 * which needs a strict order, could not take.
 */
#include "Classes/lists/compareSpotsBySortOrder.h"

#include <algorithm>

#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/Log.h"

namespace {

// Unsigned, so a negative code also ends in the default branch: -1 converts to
// 18446744073709551615, which no case matches.
enum SpotSortCode : std::uint64_t {
    SortByName = 0,
    SortByDistance = 1,
    SortByProvider = 2,
    SortByRank = 3,
    SortByLatestReading = 4,
    SortByAverageWind = 5,
    SortByUserOrder = 6,
    SortBySpotID = 7
};

// What an absent average wind counts as, so that a spot without a reading
// goes after every spot with a calm or stronger one.
constexpr double kSpotSortMissingWind = -1;

// Case folded, not locale-aware and not numeric; a spot without a name
// compares equal to any other.
int spotSortNameOrder(const KRSpot& a, const KRSpot& b) {
    // This makes the name order intransitive: "B" equals a nameless spot and that one equals "A",
    // yet "B" goes after "A".
    if (!a.name() || !b.name()) {
        return 0;
    }
    const int order = icu::UnicodeString::fromUTF8(*a.name()).caseCompare(
        icu::UnicodeString::fromUTF8(*b.name()), U_FOLD_CASE_DEFAULT);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

template <typename Number> int spotSortAscending(Number a, Number b) {
    return a > b ? 1 : a < b ? -1 : 0;
}

// Not-a-number compares neither greater nor smaller, so it falls to the
// name like an equal value.
template <typename Number>
int spotSortAscendingThenName(Number a, Number b, const KRSpot& left, const KRSpot& right) {
    const int order = spotSortAscending(a, b);
    return order != 0 ? order : spotSortNameOrder(left, right);
}

// The time of `a` is tested first, so a missing one answers +1 whatever `b` holds. Times 200 and
// 100 compare as 1 ascending and -1 once negated: the newer goes first.
int spotSortByLatestReading(const KRSpot& a, const KRSpot& b) {
    const auto timeOf = [](const KRSpot& spot) {
        return spot.observation() ? spot.observation()->timestamp() : std::nullopt;
    };
    const auto timeA = timeOf(a);
    const auto timeB = timeOf(b);
    if (!timeA) {
        return 1;
    }
    if (!timeB) {
        return -1;
    }
    return -spotSortAscending(*timeA, *timeB);
}

// No reading against a calm 0 compares -1 with 0, giving -1 ascending and +1 negated. Equal
// averages answer 0 without a look at the names.
int spotSortByAverageWind(const KRSpot& a, const KRSpot& b) {
    const auto averageOf = [](const KRSpot& spot) {
        const auto average = spot.observation() ? spot.observation()->averageInMPS() : std::nullopt;
        return average.value_or(kSpotSortMissingWind);
    };
    return -spotSortAscending(averageOf(a), averageOf(b));
}

} // namespace

int compareSpotsBySortOrder(const KRSpot& a, const KRSpot& b, std::int64_t sortCode) {
    switch (static_cast<std::uint64_t>(sortCode)) {
    case SortByName:
        return spotSortNameOrder(a, b);
    case SortByDistance:
        return spotSortAscendingThenName(a.distanceInKM(), b.distanceInKM(), a, b);
    case SortByProvider:
        return spotSortAscendingThenName(a.provider(), b.provider(), a, b);
    case SortByRank: {
        // Only the rank is negated; the tie-break by name still runs ascending.
        const int order = -spotSortAscending(a.spotRank(), b.spotRank());
        return order != 0 ? order : spotSortNameOrder(a, b);
    }
    case SortByLatestReading:
        return spotSortByLatestReading(a, b);
    case SortByAverageWind:
        return spotSortByAverageWind(a, b);
    case SortByUserOrder:
        // Equal values answer -1, which lets the merge keep the left-hand spot first.
        return a.userDefinedSortOrder() > b.userDefinedSortOrder() ? 1 : -1;
    case SortBySpotID:
        return a.spotID() > b.spotID() ? 1 : -1;
    default:
        fnd::Log::error("Invalid sort order.");
        return 0;
    }
}

int compareSpotsBySortOrder(const KRSpot& a, const KRSpot& b, const std::optional<fnd::Value>& context) {
    return compareSpotsBySortOrder(a, b, context ? fnd::integerValue(*context, 0) : 0);
}

void sortSpotsBySortOrder(std::vector<std::shared_ptr<KRSpot>>& spots,
                          const std::optional<fnd::Value>& context) {
    const std::int64_t code = context ? fnd::integerValue(*context, 0) : 0;
    std::vector<std::shared_ptr<KRSpot>> merged(spots.size());
    // Bottom-up: runs of `width` merged pairwise until one run is left. Every
    // index stays within its run whatever the comparator answers.
    for (std::size_t width = 1; width < spots.size(); width *= 2) {
        for (std::size_t start = 0; start < spots.size(); start += 2 * width) {
            // Both ends are clamped to the list. With 5 spots and width 1, the run starting at 4
            // gets middle 5 and end 5, so its right half is empty and it is copied across
            // unchanged.
            const std::size_t middle = std::min(start + width, spots.size());
            const std::size_t end = std::min(start + 2 * width, spots.size());
            std::size_t left = start;
            std::size_t right = middle;
            std::size_t out = start;
            while (left < middle && right < end) {
                // A null entry is never compared: the left-hand one goes first, as on a tie.
                if (spots[left] && spots[right] &&
                    compareSpotsBySortOrder(*spots[left], *spots[right], code) > 0) {
                    merged[out++] = spots[right++];
                } else {
                    merged[out++] = spots[left++];
                }
            }
            while (left < middle) {
                merged[out++] = spots[left++];
            }
            while (right < end) {
                merged[out++] = spots[right++];
            }
        }
        // The merged list becomes the next input and the old one scratch space, so the result ends
        // in `spots` after any number of passes; 5 spots take three, at widths 1, 2 and 4.
        spots.swap(merged);
    }
}
