#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRContainer.h"
#include "platform/foundation/Archivable.h"
#include "platform/maps/Annotation.h"

namespace fnd {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd
class KRAlert;
class KRObservation;

// One spot: a weather or tide station, a nowcast point or a user-defined
// favourite spot, with its latest reading. It is also the spot's annotation
// on the map.
//
// The texts are set when the spot is built and never change, so any thread
// may read them; the alert list has its own lock. The observation link and
// the scalar fields are plain values for the main thread, once the spot has
// been handed over from the thread that built it.
class KRSpot : public KRContainer, public fnd::Archivable, public maps::Annotation {
public:
    enum Type : std::uint64_t {
        WeatherStation = 1,
        TideStation = 10,
        NowcastPoint = 100,
        UserDefinedSpot = 101
    };
    enum Status : std::uint64_t { Reporting = 1, Inactive = 2, Down = 4, Late = 7 };
    // The maker's own station network; other codes are other providers.
    static constexpr std::uint64_t kOwnNetworkProvider = 1;

    // From one row of the spot table, without observation and alerts. Missing
    // required columns are reported and read as their defaults; malformed
    // values throw KRException.
    static std::shared_ptr<KRSpot> initWithSpotData(const KRDataRow& data);
    static std::shared_ptr<KRSpot> initWithCoder(fnd::KeyedUnarchiver& coder);

    std::uint64_t spotID() const { return spotID_; }
    std::uint64_t favSpotID() const { return favSpotID_; }
    std::int64_t userDefinedSortOrder() const { return userDefinedSortOrder_; }
    void setUserDefinedSortOrder(std::int64_t order) { userDefinedSortOrder_ = order; }
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& sourceMessage() const { return sourceMessage_; }
    const std::optional<std::string>& statusMessage() const { return statusMessage_; }
    const std::optional<std::string>& spotMessage() const { return spotMessage_; }
    float distanceInKM() const { return distanceInKM_; }
    void setDistanceInKM(float distance) { distanceInKM_ = distance; }
    float spotRank() const { return spotRank_; }
    std::uint64_t type() const { return type_; }
    std::uint64_t provider() const { return provider_; }
    std::uint64_t spotStatus() const { return spotStatus_; }
    bool isFavorite() const { return isFavorite_; }
    // Whether this spot is the one that `spotID` and `coordinate` name: a
    // station by its spot id; a place without one (a point of the map, a
    // spot of the user's) by its position, to the metre that single
    // precision and the server's six decimals keep.
    bool isSamePlace(std::uint64_t spotID, const maps::Coordinate& coordinate) const;
    bool showSpotMessage() const { return showSpotMessage_; }
    void setShowSpotMessage(bool show) { showSpotMessage_ = show; }
    bool forceGraphReload() const { return forceGraphReload_; }
    void setForceGraphReload(bool force) { forceGraphReload_ = force; }
    bool loadExtendedGraph() const { return loadExtendedGraph_; }
    void setLoadExtendedGraph(bool load) { loadExtendedGraph_ = load; }
    const std::shared_ptr<KRObservation>& observation() const { return observation_; }
    void setObservation(std::shared_ptr<KRObservation> observation) { observation_ = std::move(observation); }

    // None when the spot has no alerts.
    std::optional<std::vector<std::shared_ptr<KRAlert>>> alerts() const;
    void addAlert(std::shared_ptr<KRAlert> alert);
    // Reported as a broken precondition on a spot without alerts.
    void removeAlert(const std::shared_ptr<KRAlert>& alert);
    void clearAlerts();

    // The annotation: the name, and the reading's wind text with its
    // direction (only the wind text while the station is down, or when the
    // reading has no direction within 0 to 360 degrees). A spot without
    // reading has no subtitle.
    maps::Coordinate coordinate() const override { return coordinate_; }
    std::optional<std::string> title() const override { return name_; }
    std::optional<std::string> subtitle() const override;

    std::optional<std::string> reportDescription() const override;
    std::string archiveClassName() const override { return "KRSpot"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    KRSpot() = default;

private:
    std::uint64_t spotID_ = 0;
    std::uint64_t favSpotID_ = 0;
    std::int64_t userDefinedSortOrder_ = 0;
    std::optional<std::string> name_;
    std::optional<std::string> sourceMessage_;
    std::optional<std::string> statusMessage_;
    std::optional<std::string> spotMessage_;
    float distanceInKM_ = 0;
    float spotRank_ = 0;
    maps::Coordinate coordinate_;
    std::uint64_t type_ = 0;
    std::uint64_t provider_ = 0;
    std::uint64_t spotStatus_ = 0;
    bool isFavorite_ = false;
    bool showSpotMessage_ = false;
    bool forceGraphReload_ = false;
    bool loadExtendedGraph_ = false;
    std::shared_ptr<KRObservation> observation_;

    mutable std::mutex alertsLock_;
    std::vector<std::shared_ptr<KRAlert>> alerts_;
};
