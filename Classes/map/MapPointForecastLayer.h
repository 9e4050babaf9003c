#pragma once

#include <memory>
#include <string>

#include "platform/foundation/ReplyScope.h"

namespace fnd {
class DateFormatter;
} // namespace fnd
namespace maps {
struct Coordinate;
} // namespace maps
class CalloutView;
class KRLoadFailureView;
class KRSpot;
class MapForecastPictureLayer;
class MapLayerHost;
class ModelDataSet;

// The forecast map's points: the callout of a dropped point shows the
// model's values there for the active time step, and the nowcast opens the
// station page of a tapped place. The callout, the station page and the
// right-hand panel belong to the point open now: every new callout and
// every change of mode drops the replies asked for before it.
//
// Main thread only.
class MapPointForecastLayer : public std::enable_shared_from_this<MapPointForecastLayer> {
public:
    MapPointForecastLayer(MapLayerHost& host, const MapForecastPictureLayer& timeSteps);
    MapPointForecastLayer(const MapPointForecastLayer&) = delete;
    MapPointForecastLayer& operator=(const MapPointForecastLayer&) = delete;

    // The forecast-point spot for a tapped coordinate, named "(lat,lon)".
    static std::shared_ptr<KRSpot> forecastPointSpot(const maps::Coordinate& coordinate);

    // Asks for the current spot's model values.
    void fetchPointData();
    // Asks for the nowcast of a place and opens its station page.
    void executeNowcast(const maps::Coordinate& coordinate);
    // A callout opened or closed, or the mode changed: earlier replies no
    // longer apply.
    void renew() { replies_.renew(); }
    // Fills the point's callout from a reply of the point's model data and
    // hands the matching step to the station page; the fixed message when no
    // step of the reply is the active time step, and that the forecast could
    // not be loaded, with Retry, when the reply did not come or cannot be
    // read. `windUnit` is the unit code the request asked for.
    void showPointData(const std::shared_ptr<ModelDataSet>& dataSet, const std::string& windUnit);

    // The message that the point's values could not be loaded, with Retry,
    // while it shows in the callout.
    const std::shared_ptr<KRLoadFailureView>& loadFailureView() const { return loadFailureView_; }

private:
    // The server's word that it has no data for the point, or a reply that
    // did not come or could not be read.
    enum class PointFailure { NoData, NotLoaded };
    void failPoint(const std::string& reason, PointFailure failure = PointFailure::NoData);
    void showLoadFailure(CalloutView& callout);
    void hideLoadFailure();

    MapLayerHost& host_;
    const MapForecastPictureLayer& timeSteps_;
    fnd::ReplyScope replies_;
    std::shared_ptr<fnd::DateFormatter> stepReader_;
    std::shared_ptr<fnd::DateFormatter> utcReader_;
    std::shared_ptr<fnd::DateFormatter> localWriter_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
};
