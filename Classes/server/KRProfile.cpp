/*
 * Builds profiles from the local default, from server rows or from an archive, and orders them and
 * edits their spot lists. Each factory fills a fresh object that no other thread can hold yet,
 * which is why initLocalProfile and initWithCoder may write name_ without nameLock_. Later access
 * to the name goes through name() and setName(), which take that lock; it covers the name alone.
 * The archive carries the id, the name and the two flags, not the spots.
 */
#include "Classes/server/KRProfile.h"

#include <algorithm>

#include <unicode/stringoptions.h>
#include <unicode/unistr.h>

#include "Classes/server/KRSpot.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {

// These texts are the archive format: encodeWithCoder and initWithCoder must share them, and a
// changed one no longer finds values archived before.
constexpr const char* kProfileIDKey = "Archiv_KRProfile_ID";
constexpr const char* kProfileNameKey = "Archiv_KRProfile_Name";
constexpr const char* kIsMasterKey = "Archiv_KRProfile_IsImmutable";
constexpr const char* kAlertsActiveKey = "Archiv_KRProfile_AlertsActive";

// No name becomes the empty text, so a nameless profile ties with an empty-named one and sorts
// ahead of the rest.
icu::UnicodeString unicodeText(const std::optional<std::string>& text) {
    return text ? icu::UnicodeString::fromUTF8(*text) : icu::UnicodeString();
}

// Case folding follows Unicode and not a locale: "Beach" and "BEACH" are equivalent, while "Ä"
// sorts after "z" because folded code units are compared.
std::weak_ordering compareIgnoringCase(const std::optional<std::string>& a,
                                       const std::optional<std::string>& b) {
    const int8_t order = unicodeText(a).caseCompare(unicodeText(b), U_FOLD_CASE_DEFAULT);
    return order < 0   ? std::weak_ordering::less
           : order > 0 ? std::weak_ordering::greater
                       : std::weak_ordering::equivalent;
}

} // namespace

std::shared_ptr<KRProfile> KRProfile::initLocalProfile() {
    auto profile = std::make_shared<KRProfile>();
    profile->profileID_ = kLocalProfileID;
    profile->name_ = fnd::LocalizedStrings::localizedString("Favorites");
    profile->isMaster_ = true;
    profile->alertsActive_ = false;
    return profile;
}

std::shared_ptr<KRProfile> KRProfile::initWithProfileData(const KRDataRow& data) {
    auto profile = std::make_shared<KRProfile>();
    profile->profileID_ = profile->readUnsignedInteger(&data, "profile_id", true, 0);
    profile->isMaster_ = profile->readFlag(&data, "master", true, false);
    profile->alertsActive_ = profile->readFlag(&data, "alerts_enabled", true, false);
    profile->setName(profile->readText(&data, "name", true));
    return profile;
}

std::shared_ptr<KRProfile> KRProfile::initWithProfileMetaData(const KRDataRow& data) {
    auto profile = std::make_shared<KRProfile>();
    profile->isMaster_ = false;
    profile->profileID_ = profile->readUnsignedInteger(&data, "profile_id", true, 0);
    profile->alertsActive_ = profile->readFlag(&data, "profile_alerts_enabled", true, false);
    profile->setName(profile->readText(&data, "profile_name", true));
    return profile;
}

std::weak_ordering KRProfile::compare(const KRProfile& other) const {
    // Past this test exactly one of the two is a master, so looking at this side alone settles the
    // order.
    if (isMaster_ != other.isMaster_) {
        return isMaster_ ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // Each name() call copies under its own lock and releases it before the comparison, so
    // comparing a profile with itself cannot deadlock.
    return compareIgnoringCase(name(), other.name());
}

bool KRProfile::containsSpot(const KRSpot& spot) const {
    return std::any_of(spots().begin(), spots().end(), [&](const auto& listed) {
        return listed && listed->isSamePlace(spot.spotID(), spot.coordinate());
    });
}

void KRProfile::addSpot(std::shared_ptr<KRSpot> spot) {
    if (spot && containsSpot(*spot)) {
        return;
    }
    spots().push_back(std::move(spot));
}

void KRProfile::removeSpot(const std::shared_ptr<KRSpot>& spot) {
    std::erase(spots(), spot);
}

void KRProfile::clearSpots() {
    spots().clear();
}

// Returns a copy, since a reference would be read after the lock is released.
std::optional<std::string> KRProfile::name() const {
    std::scoped_lock guard(nameLock_);
    return name_;
}

void KRProfile::setName(std::optional<std::string> name) {
    std::scoped_lock guard(nameLock_);
    name_ = std::move(name);
}

std::optional<std::string> KRProfile::reportDescription() const {
    return name();
}

void KRProfile::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    coder.encodeInt64(static_cast<std::int64_t>(profileID_), kProfileIDKey);
    // A missing name writes no key, which is how initWithCoder tells it from an empty one.
    if (const auto profileName = name()) {
        coder.encodeText(*profileName, kProfileNameKey);
    }
    coder.encodeBool(isMaster_, kIsMasterKey);
    coder.encodeBool(alertsActive_, kAlertsActiveKey);
}

std::shared_ptr<KRProfile> KRProfile::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto profile = std::make_shared<KRProfile>();
    profile->profileID_ = static_cast<std::uint64_t>(coder.decodeInt64(kProfileIDKey));
    if (coder.containsValueForKey(kProfileNameKey)) {
        profile->name_ = coder.decodeText(kProfileNameKey);
    }
    profile->isMaster_ = coder.decodeBool(kIsMasterKey);
    profile->alertsActive_ = coder.decodeBool(kAlertsActiveKey);
    return profile;
}
