#pragma once

#include <memory>

#include "platform/foundation/Value.h"

class KRSpot;

namespace velmora::test {

// A spot as the spot requests build it from one row of a reply: the spot
// fields of `row` plus its reading ("timestamp", "avg", "dir", ...), which
// is attached when it holds anything worth showing. Required spot fields
// missing from `row` get harmless values. Timestamps are read in UTC.
std::shared_ptr<KRSpot> spotFromRow(fnd::Value row);

} // namespace velmora::test
