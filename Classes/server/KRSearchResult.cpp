/*
 * Builds a search result from a reply's meta-data, or an empty one, and carries it through an
 * archive. The archive holds the centre, distance, count and accuracy; the spots and the zoom flag
 * are not written here, so a decoded result starts with the flag at its default, true.
 */
#include "Classes/server/KRSearchResult.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
// Shared by encodeWithCoder and initWithCoder; a value archived under one text is not found under
// another.
constexpr const char* kResultLatitudeKey = "Archiv_KRSearchResult_Latitude";
constexpr const char* kResultLongitudeKey = "Archiv_KRSearchResult_Longitude";
constexpr const char* kResultDistanceKey = "Archiv_KRSearchResult_Distance";
constexpr const char* kSpotCountKey = "Archiv_KRSearchResult_SpotCount";
constexpr const char* kAccuracyKey = "Archiv_KRSearchResult_Accuracy";
} // namespace

std::shared_ptr<KRSearchResult> KRSearchResult::initWithSearchResultData(const KRDataRow& data) {
    auto result = std::make_shared<KRSearchResult>();
    result->adjustZoomLevelAfterSearch_ = true;
    result->center_.latitude = result->readFloat(&data, "search_lat", false, 0);
    result->center_.longitude = result->readFloat(&data, "search_lon", false, 0);
    result->distanceInKM_ = result->readUnsignedInteger(&data, "search_dist", false, 0);
    result->spotCount_ = result->readUnsignedInteger(&data, "spot_count", true, 0);
    result->accuracy_ = result->readUnsignedInteger(&data, "accuracy", false, 0);
    return result;
}

// Leaves the defaults in place: distance, count and accuracy are 0 and the zoom flag is true.
std::shared_ptr<KRSearchResult> KRSearchResult::initWithNoResults() {
    return std::make_shared<KRSearchResult>();
}

std::optional<std::string> KRSearchResult::reportDescription() const {
    return "KRSearchResult";
}

void KRSearchResult::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    // The centre is narrowed to 32 bits. Near 52 degrees such floats lie about 0.0000038 degrees
    // apart, less than half a metre of latitude.
    coder.encodeFloat(static_cast<float>(center_.latitude), kResultLatitudeKey);
    coder.encodeFloat(static_cast<float>(center_.longitude), kResultLongitudeKey);
    // The unsigned values pass through a signed 64-bit integer and are cast back in initWithCoder,
    // which keeps every bit.
    coder.encodeInt64(static_cast<std::int64_t>(distanceInKM_), kResultDistanceKey);
    coder.encodeInt64(static_cast<std::int64_t>(spotCount_), kSpotCountKey);
    coder.encodeInt64(static_cast<std::int64_t>(accuracy_), kAccuracyKey);
}

std::shared_ptr<KRSearchResult> KRSearchResult::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto result = std::make_shared<KRSearchResult>();
    result->center_.latitude = coder.decodeFloat(kResultLatitudeKey);
    result->center_.longitude = coder.decodeFloat(kResultLongitudeKey);
    result->distanceInKM_ = static_cast<std::uint64_t>(coder.decodeInt64(kResultDistanceKey));
    result->spotCount_ = static_cast<std::uint64_t>(coder.decodeInt64(kSpotCountKey));
    result->accuracy_ = static_cast<std::uint64_t>(coder.decodeInt64(kAccuracyKey));
    return result;
}
