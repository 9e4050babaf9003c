/*
 * Builds a spot and its observation from the same reply row and joins the two. The observation is
 * attached only when it reports valid data, so a row without a usable reading still yields a spot,
 * and nothing is attached to it here.
 */
#include "SpotRowFactory.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace velmora::test {

std::shared_ptr<KRSpot> spotFromRow(fnd::Value row) {
    for (const auto& [key, fallback] :
         std::initializer_list<std::pair<const char*, fnd::Value>>{{"spot_id", 1},
                                                                   {"name", "Spot"},
                                                                   {"type", 1},
                                                                   {"spot_rank", 1.0},
                                                                   {"provider", 2},
                                                                   {"spot_status", 1}}) {
        // Tests for the key, not its value: a field passed as null stays null, and only an absent
        // one gets the fallback.
        if (!row.contains(key)) {
            row[key] = fallback;
        }
    }
    // Wraps the row after the gaps are filled, so both readers get the fallbacks too.
    const KRDataRow data(row);
    auto spot = KRSpot::initWithSpotData(data);
    const fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(), fnd::Locale("en_US"));
    auto observation = KRObservation::initWithObservationData(data, "f", "mph", &parser);
    if (observation->containsValidData()) {
        spot->setObservation(std::move(observation));
    }
    return spot;
}

} // namespace velmora::test
