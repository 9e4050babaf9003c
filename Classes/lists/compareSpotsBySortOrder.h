#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"

class KRSpot;

// The one order of spots that every list sorting on the device uses, chosen
// by a sort code: 0 name, 1 distance, 2 provider, 3 rank (highest first),
// 4 latest reading (newest first), 5 average wind (strongest first), 6 the
// user's own order, 7 spot id. Codes 1 to 3 break ties by name, ignoring
// case. Returns -1 when `a` goes first, +1 when `b` does, 0 when they count
// as equal. Codes 6 and 7 never answer 0, and code 4 answers +1 for two
// spots without a reading time: the sort below copes with that.
//
// Any code outside 0 to 7 logs "Invalid sort order." and compares every
// pair as equal. Any thread; reads nothing but the two spots.
int compareSpotsBySortOrder(const KRSpot& a, const KRSpot& b, std::int64_t sortCode);
// The code as the settings store holds it ("sort_favorite", "sort_alert"):
// a number or a numeric text; anything else, none included, reads as 0.
int compareSpotsBySortOrder(const KRSpot& a, const KRSpot& b, const std::optional<fnd::Value>& context);

// Sorts in place, stably, with compareSpotsBySortOrder. A merge sort that
// takes a right-hand spot ahead of a left-hand one only when the comparator
// says the left one goes after it, so a comparator that is not a strict
// order (codes 4, 6, 7) still gives a well-defined, repeatable result.
void sortSpotsBySortOrder(std::vector<std::shared_ptr<KRSpot>>& spots,
                          const std::optional<fnd::Value>& context);
