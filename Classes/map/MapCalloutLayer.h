#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/map/CalloutFace.h"
#include "platform/foundation/ReplyScope.h"

namespace maps {
class Annotation;
class AnnotationView;
class MapView;
struct Coordinate;
} // namespace maps
namespace ui {
class Control;
} // namespace ui
class AccessorizedCalloutMapAnnotationView;
class CalloutMapAnnotation;
class CalloutView;
class KRAPIGraphGetGraphRequest;
class KRAPIGraphGetGraphRequestDelegate;
class KRSpot;
class MapLayerHost;
class MapPointForecastLayer;

// The selection on the map and its callout: the one callout annotation put
// at the selected marker, pin or forecast point, its content filled for
// what was selected (a station with its small wind graph, an onsite report's
// text, a forecast point's values), taps on it, and the station page in the
// tablet's right-hand panel. Each callout opened or closed starts anew: the
// graph and point replies of an earlier one never fill the present one.
//
// Main thread only.
class MapCalloutLayer : public std::enable_shared_from_this<MapCalloutLayer> {
public:
    MapCalloutLayer(MapLayerHost& host, MapPointForecastLayer& pointForecast);
    ~MapCalloutLayer();
    MapCalloutLayer(const MapCalloutLayer&) = delete;
    MapCalloutLayer& operator=(const MapCalloutLayer&) = delete;

    // The view the map shows for the callout annotation, filled from the
    // latest selection and the application's current spot.
    std::shared_ptr<maps::AnnotationView>
    calloutContainerForAnnotation(maps::MapView& mapView,
                                  const std::shared_ptr<maps::Annotation>& annotation);
    void mapViewDidAddAnnotationViews(maps::MapView& mapView,
                                      const std::vector<std::shared_ptr<maps::AnnotationView>>& views);
    void mapViewDidSelectAnnotationView(maps::MapView& mapView,
                                        const std::shared_ptr<maps::AnnotationView>& view);
    void mapViewDidDeselectAnnotationView(maps::MapView& mapView,
                                          const std::shared_ptr<maps::AnnotationView>& view);
    void mapViewAnnotationViewCalloutAccessoryControlTapped(maps::MapView& mapView,
                                                            maps::AnnotationView& view, ui::Control& control);
    // The open station callout follows the current spot's fresh data.
    void refreshSelectedSpotCallout();
    // A forecast point's callout on the map follows the step and model the
    // map now shows: it asks for the point's values again.
    void refreshForecastPointCallout();
    void removeCalloutAnnotation();
    // The right-hand panel is opening: the callout moves into the map's part
    // still in view. Whether the map moved.
    bool keepCalloutBesideRightPanel();
    // Opens or closes the right-hand panel for the callout. The selection put
    // the station page there, but a list may have taken it since (the page
    // is shared): it comes back before the panel opens.
    void toggleStationPanel();
    // When `views` hold the callout's container, the map moves so that the
    // callout shows whole; whether it moved.
    bool showAddedCalloutWhole(const std::vector<std::shared_ptr<maps::AnnotationView>>& views);
    // The map moves so that the open callout shows whole, below the legend
    // bar, above the bars over the map's foot and beside an open right-hand
    // panel; whether it moved. Nothing happens without an open callout.
    bool showCalloutWhole();
    // The same for an open callout of which the map shows some part, after
    // the map was moved to another place (a search's): one that the move
    // took out of sight stays where it is, or the map would go back to it.
    bool showCalloutInSightWhole();
    void graphRequestSucceeded(KRAPIGraphGetGraphRequest& request);
    void graphRequestFailed();
    // The callout content a forecast point shows, made on first use.
    CalloutView& forecastPointCallout();

    const std::shared_ptr<maps::AnnotationView>& selectedAnnotationView() const {
        return selectedAnnotationView_;
    }
    void setSelectedAnnotationView(std::shared_ptr<maps::AnnotationView> view) {
        selectedAnnotationView_ = std::move(view);
    }
    const std::shared_ptr<CalloutMapAnnotation>& calloutAnnotation() const { return calloutAnnotation_; }
    void setCalloutAnnotation(std::shared_ptr<CalloutMapAnnotation> annotation) {
        calloutAnnotation_ = std::move(annotation);
    }
    std::int32_t annotationType() const { return annotationType_; }
    void setAnnotationType(std::int32_t type) { annotationType_ = type; }
    const std::string& formattedReportText() const { return formattedReportText_; }
    const std::shared_ptr<CalloutView>& calloutView() const { return calloutView_; }
    const std::shared_ptr<CalloutView>& calloutView1() const { return calloutView1_; }
    const std::shared_ptr<CalloutView>& calloutView2() const { return calloutView2_; }

private:
    void placeCalloutAnnotation(const maps::AnnotationView& selected);
    std::array<std::shared_ptr<AccessorizedCalloutMapAnnotationView>, 3>
    calloutContainers(maps::MapView& mapView, const std::shared_ptr<maps::Annotation>& annotation);
    std::shared_ptr<CalloutView>& contentView(CalloutFace::Content content);
    CalloutFace::Kind calloutKind() const;
    void fillCallout(CalloutView& content, const CalloutFace& face);
    void fillCalloutTexts(CalloutView& content, const CalloutFace& face);
    void fillStationCallout();
    // The current spot's reading, "<spot id> <reading time>"; none without
    // a current spot.
    std::optional<std::string> currentReading() const;
    // Asks for what a callout of `face` shows next, once it is filled.
    void followUpCallout(const CalloutFace& face);
    std::string calloutText(CalloutFace::Text text, const KRSpot* spot) const;
    void queueCalloutGraphRequest();
    void renewCalloutReplies();
    void showStationPageInRightPanel();
    void retrieveForecastAt(const maps::Coordinate& coordinate);

    MapLayerHost& host_;
    MapPointForecastLayer& pointForecast_;
    std::shared_ptr<maps::AnnotationView> selectedAnnotationView_;
    std::shared_ptr<CalloutMapAnnotation> calloutAnnotation_;
    // Set when the callout is put on the map, until its view has been shown whole.
    bool calloutJustPlaced_ = false;
    std::int32_t annotationType_ = 0;
    std::string formattedReportText_;
    std::shared_ptr<CalloutView> calloutView_;
    std::shared_ptr<CalloutView> calloutView1_;
    std::shared_ptr<CalloutView> calloutView2_;
    // Renewed with every callout opened and closed: a graph reply of an
    // earlier one is dropped.
    fnd::ReplyScope calloutReplies_;
    // Work the layer hands to the next turn of the loop, dropped with the
    // layer.
    fnd::ReplyScope layerReplies_;
    // Receives the graph replies of the present callout; replaced with each
    // new callout so that replies of earlier ones find no receiver.
    std::shared_ptr<KRAPIGraphGetGraphRequestDelegate> calloutGraphReceiver_;
    // The reading the station callout's graph was asked for, until the
    // callout closes or the graph fails to come.
    std::optional<std::string> graphReading_;
};
