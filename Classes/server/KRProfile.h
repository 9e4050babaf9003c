#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Classes/server/KRSpotContainer.h"
#include "platform/foundation/Archivable.h"

namespace fnd {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd

// A named list of favourite spots of the account, or for a guest the local
// profile (id 1, "Favorites"), whose spots live in the setting
// "localProfileSpots" rather than in the profile.
class KRProfile : public KRSpotContainer, public fnd::Archivable {
public:
    static constexpr std::uint64_t kLocalProfileID = 1;

    static std::shared_ptr<KRProfile> initLocalProfile();
    // One entry of the server's profile list.
    static std::shared_ptr<KRProfile> initWithProfileData(const KRDataRow& data);
    // The profile described by a profile spot-set reply; never a master.
    static std::shared_ptr<KRProfile> initWithProfileMetaData(const KRDataRow& data);
    static std::shared_ptr<KRProfile> initWithCoder(fnd::KeyedUnarchiver& coder);

    // Masters first, then by name without regard to case; two masters also
    // go by name, so that sorting with it is well defined.
    std::weak_ordering compare(const KRProfile& other) const;

    // Another object for the same spot counts: the same spot id, or for a
    // spot without one the same position (KRSpot::isSamePlace).
    bool containsSpot(const KRSpot& spot) const;
    // Appends, unless the profile holds the spot already: the server files a
    // place without a spot id as often as it is sent.
    void addSpot(std::shared_ptr<KRSpot> spot);
    // Removes that very object wherever it occurs, not others with its id.
    void removeSpot(const std::shared_ptr<KRSpot>& spot);
    void clearSpots();

    std::uint64_t profileID() const { return profileID_; }
    std::optional<std::string> name() const;
    void setName(std::optional<std::string> name);
    bool isMaster() const { return isMaster_; }
    void setIsMaster(bool isMaster) { isMaster_ = isMaster; }
    bool alertsActive() const { return alertsActive_; }
    void setAlertsActive(bool active) { alertsActive_ = active; }

    std::optional<std::string> reportDescription() const override;
    std::string archiveClassName() const override { return "KRProfile"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    KRProfile() = default;

private:
    std::uint64_t profileID_ = 0;
    mutable std::mutex nameLock_;
    std::optional<std::string> name_;
    bool isMaster_ = false;
    bool alertsActive_ = false;
};
