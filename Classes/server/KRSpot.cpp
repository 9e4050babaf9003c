/*
 * Builds spots from server rows or an archive, tells whether two records mean the same place,
 * keeps a spot's alerts and words its subtitle. Row messages are flattened from HTML and trimmed
 * on the way in, except the status message, which is kept as read. The alert methods share
 * alertsLock_; the other fields are filled by the factories without a lock, while the object is
 * still theirs alone. Messages and alerts are not archived, so a decoded spot comes back without
 * them.
 */
#include "Classes/server/KRSpot.h"

#include <cmath>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/NSString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// The writer and the reader of the archive must agree on these texts, so changing one cuts off the
// values already stored under it.
constexpr const char* kSpotIDKey = "Archiv_KRSpot_ID";
constexpr const char* kFavSpotIDKey = "Archiv_KRSpot_FavSpotID";
constexpr const char* kSpotNameKey = "Archiv_KRSpot_Name";
constexpr const char* kSpotLatitudeKey = "Archiv_KRSpot_Latitude";
constexpr const char* kSpotLongitudeKey = "Archiv_KRSpot_Longitude";
constexpr const char* kSpotDistanceKey = "Archiv_KRSpot_DistanceInKM";
constexpr const char* kSpotRankKey = "Archiv_KRSpot_SpotRank";
constexpr const char* kTypeKey = "Archiv_KRSpot_Type";
constexpr const char* kProviderKey = "Archiv_KRSpot_Provider";
constexpr const char* kSpotStatusKey = "Archiv_KRSpot_SpotStatus";
constexpr const char* kIsFavoriteKey = "Archiv_KRSpot_IsFavorite";
constexpr const char* kObservationKey = "Archiv_KRSpot_ObservationData";
constexpr const char* kSortOrderKey = "Archiv_KRSpot_UserDefinedSortOrder";

// Unicode's White_Space, the wide and narrow spaces and line separators
// included, which server messages carry around their text.
std::string trimmedWhiteSpace(std::string_view text) {
    const auto length = static_cast<std::int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t begin = 0;
    std::int32_t end = 0;
    bool seenText = false;
    // Notes where the first non-space character starts and where the latest one ends, leaving
    // inner spaces alone. For " a b " begin is 1 and end is 4, which gives "a b"; text of white
    // space alone leaves both at 0 and gives an empty string.
    for (std::int32_t position = 0; position < length;) {
        const std::int32_t start = position;
        UChar32 codePoint = 0;
        // Moves position past the whole character, so a cut cannot fall inside a multi-byte
        // sequence. Ill-formed bytes give a negative code point, which the test below treats as
        // text and keeps.
        U8_NEXT(bytes, position, length, codePoint);
        if (codePoint >= 0 && u_isUWhiteSpace(codePoint)) {
            continue;
        }
        if (!seenText) {
            begin = start;
            seenText = true;
        }
        end = position;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

// No message stays none, but one that holds only white space becomes an empty text. Trimming comes
// last so that it also removes white space left at the ends by the flattening.
std::optional<std::string> flattenedMessage(const std::optional<std::string>& message) {
    if (!message) {
        return std::nullopt;
    }
    return trimmedWhiteSpace(NSString::flattenHTML(*message));
}

// The server's codes are 32-bit; a wider value keeps its low 32 bits.
std::int32_t narrowed(std::int64_t value) {
    // For example 4294967297 (2^32 + 1) becomes 1.
    return static_cast<std::int32_t>(value);
}

// The sign is extended to 64 bits: -1 becomes 18446744073709551615, and casting that to a signed
// 64-bit integer gives -1 again.
std::uint64_t codeFromInt32(std::int32_t value) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

// Whole degrees as shown; a value outside the compass (corrupt data, an
// archive written by something else) is no direction at all.
std::optional<int> compassDegrees(std::optional<double> degrees) {
    // The finite test is needed because NaN passes both comparisons, and converting it or an
    // out-of-range value to int is undefined. Both ends count as valid, so 360 stays 360, and
    // 359.9 is cut to 359.
    if (!degrees || !std::isfinite(*degrees) || *degrees < 0 || *degrees > 360) {
        return std::nullopt;
    }
    return static_cast<int>(*degrees);
}

} // namespace

std::shared_ptr<KRSpot> KRSpot::initWithSpotData(const KRDataRow& data) {
    auto spot = std::make_shared<KRSpot>();
    const KRDataRow* row = &data;
    spot->spotID_ = spot->readUnsignedInteger(row, "spot_id", true, 0);
    spot->favSpotID_ = spot->readUnsignedInteger(row, "fav_spot_id", false, 0);
    spot->name_ = spot->readText(row, "name", true);
    spot->sourceMessage_ = flattenedMessage(spot->readText(row, "source_message", false));
    spot->statusMessage_ = spot->readText(row, "status_message", false);
    const auto spotMessage = spot->readText(row, "spot_message", false);
    // Taken from the text as read, before flattening, so a message that flattens to nothing still
    // sets the flag.
    spot->showSpotMessage_ = spotMessage.has_value();
    spot->spotMessage_ = flattenedMessage(spotMessage);
    spot->type_ = codeFromInt32(narrowed(spot->readInteger(row, "type", true, 0)));
    // Positions carry single precision: the archive stores them as 32-bit
    // floats, and a spot read back must sit on the same point as before.
    spot->coordinate_.latitude = spot->readFloat(row, "lat", false, 0);
    spot->coordinate_.longitude = spot->readFloat(row, "lon", false, 0);
    spot->userDefinedSortOrder_ = narrowed(spot->readInteger(row, "fav_sort_order", false, -1));
    spot->spotRank_ = spot->readFloat(row, "spot_rank", true, 0);
    spot->distanceInKM_ = spot->readFloat(row, "distance", false, 0);
    spot->provider_ = codeFromInt32(narrowed(spot->readInteger(row, "provider", true, 0)));
    spot->spotStatus_ = codeFromInt32(narrowed(spot->readInteger(row, "spot_status", true, 0)));
    spot->isFavorite_ = spot->readFlag(row, "is_favorite", false, false);
    return spot;
}

bool KRSpot::isSamePlace(std::uint64_t spotID, const maps::Coordinate& coordinate) const {
    // Once either side has an id, only the ids count: spot 7 and a spot without an id differ even
    // at the same point.
    if (spotID_ != 0 || spotID != 0) {
        return spotID_ == spotID;
    }
    // About 1.1 metres of latitude. Rounding a position to a 32-bit float moves it by less than
    // 0.000008 degrees even near longitude 180, so a rounded copy still matches its source.
    constexpr double kSamePlaceDegrees = 1e-5;
    return std::fabs(coordinate_.latitude - coordinate.latitude) <= kSamePlaceDegrees &&
           std::fabs(coordinate_.longitude - coordinate.longitude) <= kSamePlaceDegrees;
}

// Hands out a copy of the list, so callers can walk it without the lock while others add or
// remove; the alert objects themselves are shared. An empty list is given as none.
std::optional<std::vector<std::shared_ptr<KRAlert>>> KRSpot::alerts() const {
    std::scoped_lock guard(alertsLock_);
    if (alerts_.empty()) {
        return std::nullopt;
    }
    return alerts_;
}

void KRSpot::addAlert(std::shared_ptr<KRAlert> alert) {
    std::scoped_lock guard(alertsLock_);
    alerts_.push_back(std::move(alert));
}

// Compares pointers, so an equal alert in another object stays. Calling this with no alerts at all
// is reported as an assertion; an alert missing from a filled list just changes nothing.
void KRSpot::removeAlert(const std::shared_ptr<KRAlert>& alert) {
    std::scoped_lock guard(alertsLock_);
    if (alerts_.empty()) {
        KR_REPORT_ASSERT("");
        return;
    }
    std::erase(alerts_, alert);
}

void KRSpot::clearAlerts() {
    std::scoped_lock guard(alertsLock_);
    alerts_.clear();
}

std::optional<std::string> KRSpot::subtitle() const {
    if (!observation_) {
        return std::nullopt;
    }
    const auto& windText = observation_->windDescString();
    // A spot that is down shows its wind text without a direction, even when the observation has
    // one.
    if (spotStatus_ == Down) {
        return windText;
    }
    const auto direction = compassDegrees(observation_->directionInDegree());
    if (!direction) {
        return windText;
    }
    // With the wind text "SW" and a direction of 225.7 this gives "SW (225°)".
    return fnd::format("%@ (%d°)", windText, *direction);
}

std::optional<std::string> KRSpot::reportDescription() const {
    return std::string();
}

void KRSpot::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    coder.encodeInt64(static_cast<std::int64_t>(spotID_), kSpotIDKey);
    coder.encodeInt64(static_cast<std::int64_t>(favSpotID_), kFavSpotIDKey);
    // Written only when present, so that initWithCoder can restore a missing name as none instead
    // of an empty text.
    if (name_) {
        coder.encodeText(*name_, kSpotNameKey);
    }
    coder.encodeFloat(static_cast<float>(coordinate_.latitude), kSpotLatitudeKey);
    coder.encodeFloat(static_cast<float>(coordinate_.longitude), kSpotLongitudeKey);
    coder.encodeFloat(distanceInKM_, kSpotDistanceKey);
    coder.encodeFloat(spotRank_, kSpotRankKey);
    coder.encodeInt64(static_cast<std::int64_t>(type_), kTypeKey);
    coder.encodeInt64(static_cast<std::int64_t>(provider_), kProviderKey);
    coder.encodeInt64(static_cast<std::int64_t>(spotStatus_), kSpotStatusKey);
    coder.encodeBool(isFavorite_, kIsFavoriteKey);
    coder.encodeObject(observation_, kObservationKey);
    coder.encodeInt64(userDefinedSortOrder_, kSortOrderKey);
}

std::shared_ptr<KRSpot> KRSpot::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto spot = std::make_shared<KRSpot>();
    spot->spotID_ = static_cast<std::uint64_t>(coder.decodeInt64(kSpotIDKey));
    spot->favSpotID_ = static_cast<std::uint64_t>(coder.decodeInt64(kFavSpotIDKey));
    if (coder.containsValueForKey(kSpotNameKey)) {
        spot->name_ = coder.decodeText(kSpotNameKey);
    }
    // Widening the stored float back changes nothing, so a position that was already single
    // precision returns exactly.
    spot->coordinate_.latitude = coder.decodeFloat(kSpotLatitudeKey);
    spot->coordinate_.longitude = coder.decodeFloat(kSpotLongitudeKey);
    spot->distanceInKM_ = coder.decodeFloat(kSpotDistanceKey);
    spot->spotRank_ = coder.decodeFloat(kSpotRankKey);
    spot->type_ = static_cast<std::uint64_t>(coder.decodeInt64(kTypeKey));
    spot->provider_ = static_cast<std::uint64_t>(coder.decodeInt64(kProviderKey));
    spot->spotStatus_ = static_cast<std::uint64_t>(coder.decodeInt64(kSpotStatusKey));
    spot->isFavorite_ = coder.decodeBool(kIsFavoriteKey);
    spot->observation_ = coder.decodeObjectOfClass<KRObservation>(kObservationKey);
    spot->userDefinedSortOrder_ = coder.decodeInt64(kSortOrderKey);
    return spot;
}
