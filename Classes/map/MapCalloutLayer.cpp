#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "Classes/map/AccessorizedCalloutMapAnnotationView.h"
#include "Classes/map/CalloutFace.h"
#include "Classes/map/CalloutMapAnnotation.h"
#include "Classes/map/CalloutView.h"
#include "Classes/map/GenericAnnotationView.h"
#include "Classes/map/KRSpotView.h"
#include "Classes/map/MapCalloutLayer.h"
#include "Classes/map/MapLayerHost.h"
#include "Classes/map/MapPointForecastLayer.h"
#include "Classes/map/MapSearchViewController.h"
#include "Classes/map/OnsiteReportAnnotation.h"
#include "Classes/server/KRAPIGraphGetGraphRequest.h"
#include "Classes/server/KRAPISpotGetSpotSetByListRequest.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/station/SharedStationPage.h"
#include "Classes/station/StationDetailViewController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/TypeName.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/maps/PinAnnotationView.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

// The callout's graph: 152 x 62 points drawn by the server on a clear
// background, wind only.
constexpr std::uint64_t kCalloutGraphWidth = 152;
constexpr std::uint64_t kCalloutGraphHeight = 62;
constexpr float kCalloutGraphScale = 0.1f;
constexpr const char* kCalloutGraphBackground = "0x00ffffff";
constexpr std::uint64_t kCalloutGraphType = 1;

bool isExactly(const maps::Annotation& annotation, const std::type_info& type) {
    return typeid(annotation) == type;
}

void selectionSetText(const std::shared_ptr<ui::Label>& label, std::string text) {
    if (label) {
        label->setText(std::move(text));
    }
}

void selectionShowSpinner(CalloutView& content, bool spinning) {
    if (const auto& spinner = content.progressIndicator()) {
        if (spinning) {
            spinner->startAnimating();
        } else {
            spinner->stopAnimating();
        }
        spinner->setHidden(!spinning);
    }
}

void selectionSetHidden(const std::shared_ptr<ui::View>& view, bool hidden) {
    if (view) {
        view->setHidden(hidden);
    }
}

void selectionClearImage(CalloutView& content) {
    if (const auto& image = content.calloutImageView1()) {
        image->setImage(nullptr);
    }
}

std::vector<std::shared_ptr<ui::Button>> selectionButtons(const CalloutView& content) {
    return {content.button1(), content.button2(), content.button3(), content.button4()};
}

void selectionSetButtons(CalloutView& content, bool hidden) {
    static const char* const titles[] = {"More", "Forecast", "Save Spot", "Graph"};
    const auto buttons = selectionButtons(content);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]) {
            buttons[i]->setTitle(fnd::LocalizedStrings::localizedString(titles[i]), ui::ControlState::Normal);
            buttons[i]->setHidden(hidden);
        }
    }
}

void selectionMoveContent(const std::shared_ptr<CalloutView>& content, double y) {
    if (content) {
        gfx::Rect frame = content->frame();
        frame.origin = {0, y};
        content->setFrame(frame);
    }
}

// Hands the graph replies of one callout to the layer while that callout
// is the layer's present one.
class CalloutGraphReceiver : public KRAPIGraphGetGraphRequestDelegate {
public:
    CalloutGraphReceiver(std::weak_ptr<MapCalloutLayer> layer, fnd::ReplyScope::Ticket callout)
        : layer_(std::move(layer)), callout_(std::move(callout)) {}

    void graphRequestSucceeded(KRAPIGraphGetGraphRequest& request) override {
        if (const auto layer = current()) {
            layer->graphRequestSucceeded(request);
        }
    }
    void graphRequestFailed() override {
        if (const auto layer = current()) {
            layer->graphRequestFailed();
        }
    }

private:
    std::shared_ptr<MapCalloutLayer> current() const {
        return callout_.isCurrent() ? layer_.lock() : nullptr;
    }

    std::weak_ptr<MapCalloutLayer> layer_;
    fnd::ReplyScope::Ticket callout_;
};

// How far down from the callout's top edge a finger needs it: to the foot of
// the lowest control it holds, shown or still hidden (a forecast point's
// buttons show once its values are in, and the callout does not move then);
// 0 without one.
double calloutReach(const ui::View& callout, const ui::View& view) {
    double reach = 0;
    if (dynamic_cast<const ui::Control*>(&view) != nullptr) {
        reach = view.convertRectToView(view.bounds(), &callout).maxY();
    }
    for (const auto& child : view.subviews()) {
        reach = std::max(reach, calloutReach(callout, *child));
    }
    return reach;
}

constexpr std::int32_t kTypeSpot = MapSearchViewController::kAnnotationTypeSpot;
constexpr std::int32_t kTypeOnsiteReport = MapSearchViewController::kAnnotationTypeOnsiteReport;
constexpr std::int32_t kTypeMapPoint = MapSearchViewController::kAnnotationTypeMapPoint;

} // namespace

MapCalloutLayer::MapCalloutLayer(MapLayerHost& host, MapPointForecastLayer& pointForecast)
    : host_(host), pointForecast_(pointForecast) {}

MapCalloutLayer::~MapCalloutLayer() = default;

// ---- the callout's view ------------------------------------------------------------------------

std::shared_ptr<maps::AnnotationView>
MapCalloutLayer::calloutContainerForAnnotation(maps::MapView& mapView,
                                               const std::shared_ptr<maps::Annotation>& annotation) {
    const auto containers = calloutContainers(mapView, annotation);
    const CalloutFace& face = CalloutFace::of(calloutKind());
    if (face.content != CalloutFace::Content::ForecastPoint && calloutView2_) {
        // The point's values asked for earlier no longer come.
        selectionShowSpinner(*calloutView2_, false);
    }
    const std::shared_ptr<CalloutView>& content = contentView(face.content);
    if (content) {
        selectionMoveContent(content, face.contentTop);
    }
    if (face.content == CalloutFace::Content::Station) {
        fillStationCallout();
    } else {
        if (content) {
            fillCallout(*content, face);
        }
        followUpCallout(face);
    }
    const auto& container = containers[static_cast<std::size_t>(face.content)];
    if (content) {
        container->contentView()->addSubview(content);
    }
    container->setParentAnnotationView(selectedAnnotationView_);
    container->setMapView(host_.map());
    return container;
}

// One container for each content view, made with it the first time: the map
// keeps them for reuse, and the content views with them.
std::array<std::shared_ptr<AccessorizedCalloutMapAnnotationView>, 3>
MapCalloutLayer::calloutContainers(maps::MapView& mapView, const std::shared_ptr<maps::Annotation>& annotation) {
    struct Slot {
        CalloutFace::Content content;
        const char* reuseIdentifier;
        double containerHeight;
        const char* interfaceFile;
    };
    static constexpr Slot kSlots[] = {
        {CalloutFace::Content::Heading, "CalloutAnnotation", 120, "calloutView"},
        {CalloutFace::Content::Station, "CalloutAnnotation1", 185, "calloutView1"},
        {CalloutFace::Content::ForecastPoint, "CalloutAnnotation2", 150, "calloutView2"},
    };
    std::array<std::shared_ptr<AccessorizedCalloutMapAnnotationView>, 3> containers;
    for (const Slot& slot : kSlots) {
        auto& container = containers[static_cast<std::size_t>(slot.content)];
        std::shared_ptr<CalloutView>& content = contentView(slot.content);
        container = std::dynamic_pointer_cast<AccessorizedCalloutMapAnnotationView>(
            mapView.dequeueReusableAnnotationViewWithIdentifier(slot.reuseIdentifier));
        if (!container) {
            container = AccessorizedCalloutMapAnnotationView::initWithAnnotation(annotation, slot.reuseIdentifier);
            container->setContentHeight(slot.containerHeight);
            content = CalloutView::loadFromInterfaceFile(slot.interfaceFile);
            if (content) {
                content->setType(0);
            }
        }
        // The height takes effect with the annotation assignment.
        container->setAnnotation(annotation);
    }
    return containers;
}

std::shared_ptr<CalloutView>& MapCalloutLayer::contentView(CalloutFace::Content content) {
    switch (content) {
    case CalloutFace::Content::Heading:
        return calloutView_;
    case CalloutFace::Content::Station:
        return calloutView1_;
    case CalloutFace::Content::ForecastPoint:
        break;
    }
    return calloutView2_;
}

CalloutFace::Kind MapCalloutLayer::calloutKind() const {
    using Kind = CalloutFace::Kind;
    if (annotationType_ == kTypeOnsiteReport) {
        return Kind::OnsiteReport;
    }
    if (annotationType_ != kTypeSpot) {
        return MapSearchViewController::isForecastMode(host_.mode()) ? Kind::ForecastPoint : Kind::TappedPoint;
    }
    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    const std::uint64_t type = spot ? spot->type() : 0;
    const bool nameOnly = host_.mode() != MapSearchViewController::kModeNowcast
                              ? (type == KRSpot::NowcastPoint || type == KRSpot::UserDefinedSpot)
                              : type == KRSpot::WeatherStation;
    return nameOnly ? Kind::NamedPlace : Kind::Station;
}

void MapCalloutLayer::fillCallout(CalloutView& content, const CalloutFace& face) {
    selectionShowSpinner(content, face.spinning);
    selectionSetHidden(content.detailIndicator(), !face.detailShown);
    selectionClearImage(content);
    fillCalloutTexts(content, face);
}

void MapCalloutLayer::fillCalloutTexts(CalloutView& content, const CalloutFace& face) {
    const auto app = AppDelegate::sharedDelegate();
    // The spot may be gone (a mode change clears it): the callout then
    // shows no texts rather than another spot's.
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    const std::pair<const std::shared_ptr<ui::Label>&, CalloutFace::Text> labels[] = {
        {content.calloutLabel1(), face.label1},
        {content.calloutLabel1a(), face.label1a},
        {content.calloutLabel2(), face.label2},
        {content.calloutLabel3(), face.label3},
        {content.calloutLabel4(), face.label4},
        {content.callout7DayForecastLabel(), face.sevenDayLabel},
        {content.calloutOnsiteReportLabel(), face.onsiteReportLabel},
    };
    for (const auto& [label, text] : labels) {
        selectionSetText(label, calloutText(text, spot.get()));
    }
    selectionSetButtons(content, !face.buttonsShown);
}

void MapCalloutLayer::followUpCallout(const CalloutFace& face) {
    switch (face.followUp) {
    case CalloutFace::FollowUp::None:
        break;
    case CalloutFace::FollowUp::HideTapHint:
        host_.hideHelperInfoWindow(true);
        break;
    case CalloutFace::FollowUp::RequestGraph:
        queueCalloutGraphRequest();
        break;
    case CalloutFace::FollowUp::FetchForecastPoint:
        host_.fetchForecastPointData();
        break;
    }
}

std::string MapCalloutLayer::calloutText(CalloutFace::Text text, const KRSpot* spot) const {
    using Text = CalloutFace::Text;
    switch (text) {
    case Text::None:
        return "";
    case Text::SpotTitle:
        return spot ? spot->title().value_or("") : "";
    case Text::ReadingTime: {
        const auto& observation = spot ? spot->observation() : nullptr;
        return observation ? observation->timestampString().value_or("") : "";
    }
    case Text::SpotSubtitle:
        return spot ? spot->subtitle().value_or("") : "";
    case Text::ReportText:
        return formattedReportText_;
    case Text::Loading:
        return fnd::LocalizedStrings::localizedString("Loading...");
    case Text::TapForForecast:
        return fnd::LocalizedStrings::localizedString("Tap for 7 day forecast for this location");
    }
    return "";
}

// The reply that brought the spot has already made it the current spot.
void MapCalloutLayer::refreshSelectedSpotCallout() {
    fnd::MainLoop::main().post(layerReplies_.bind([this] { fillStationCallout(); }));
}

// The spot is asked for again at every move of the map, and the map moves
// after a selection as often as the banner, a turn or the callout itself
// reshape it: a graph drawn from the reading the callout already has (or
// one on its way) stays, and only the texts follow the fresh spot.
void MapCalloutLayer::fillStationCallout() {
    if (!calloutView1_) {
        return;
    }
    const CalloutFace& station = CalloutFace::of(CalloutFace::Kind::Station);
    if (graphReading_ && graphReading_ == currentReading()) {
        fillCalloutTexts(*calloutView1_, station);
        return;
    }
    fillCallout(*calloutView1_, station);
    followUpCallout(station);
}

std::optional<std::string> MapCalloutLayer::currentReading() const {
    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    if (!spot) {
        return std::nullopt;
    }
    const auto& observation = spot->observation();
    return fnd::format("%lu %@", spot->spotID(),
                       observation ? observation->timestampString().value_or("") : std::string());
}

// The callout stays on the map when its point is deselected, and when a
// reload takes the point off; it is open as long as the map shows it. Its
// point is still the current spot, where the callout stands.
void MapCalloutLayer::refreshForecastPointCallout() {
    const auto& map = host_.map();
    if (annotationType_ != kTypeMapPoint || !MapSearchViewController::isForecastMode(host_.mode()) ||
        !calloutView2_ || !map || !calloutAnnotation_ || !map->viewForAnnotation(calloutAnnotation_)) {
        return;
    }
    const auto app = AppDelegate::sharedDelegate();
    const auto point = app ? app->currentSpot() : nullptr;
    constexpr double kSamePlace = 1e-6;
    if (!point ||
        std::abs(point->coordinate().latitude - calloutAnnotation_->coordinate().latitude) > kSamePlace ||
        std::abs(point->coordinate().longitude - calloutAnnotation_->coordinate().longitude) > kSamePlace) {
        return;
    }
    // The values asked for the earlier step must not fill it after these.
    pointForecast_.renew();
    const CalloutFace& face = CalloutFace::of(CalloutFace::Kind::ForecastPoint);
    fillCallout(*calloutView2_, face);
    followUpCallout(face);
}

// ---- the graph of the station callout ------------------------------------------------------------

void MapCalloutLayer::queueCalloutGraphRequest() {
    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    if (!spot) {
        if (calloutView1_) {
            selectionShowSpinner(*calloutView1_, false);
        }
        return;
    }
    if (!calloutGraphReceiver_) {
        calloutGraphReceiver_ =
            std::make_shared<CalloutGraphReceiver>(weak_from_this(), calloutReplies_.ticket());
    }
    graphReading_ = currentReading();
    // Queued from here rather than from a background queue: the spot's
    // fields are the main thread's, and queueing does not wait for anything.
    KRAPIGraphGetGraphRequest::requestWithSpot(*spot, kCalloutGraphWidth, kCalloutGraphHeight,
                                               kCalloutGraphScale, false, kCalloutGraphBackground,
                                               calloutGraphReceiver_, kCalloutGraphType);
}

void MapCalloutLayer::renewCalloutReplies() {
    calloutReplies_.renew();
    pointForecast_.renew();
    calloutGraphReceiver_.reset();
    graphReading_.reset();
}

void MapCalloutLayer::graphRequestSucceeded(KRAPIGraphGetGraphRequest& request) {
    if (!calloutView1_) {
        return;
    }
    if (annotationType_ != kTypeSpot) {
        selectionClearImage(*calloutView1_);
    } else {
        const KRUserInfo& info = request.userInfo();
        std::shared_ptr<KRGraph> graph;
        bool hasSpotID = false;
        std::uint64_t spotID = 0;
        if (const auto found = info.find("graph"); found != info.end()) {
            if (const auto* value = std::any_cast<std::shared_ptr<KRGraph>>(&found->second)) {
                graph = *value;
            }
        }
        if (const auto found = info.find("spotID"); found != info.end()) {
            if (const auto* value = std::any_cast<std::uint64_t>(&found->second)) {
                spotID = *value;
                hasSpotID = true;
            }
        }
        const auto app = AppDelegate::sharedDelegate();
        const bool forCurrentSpot = hasSpotID && app && app->currentSpotId().has_value() &&
                                    app->currentSpotId().value() == static_cast<std::int64_t>(spotID);
        const auto& image = graph ? graph->image() : nullptr;
        if (image && image->size().width > 0 && image->size().height > 0 && forCurrentSpot) {
            if (const auto& view = calloutView1_->calloutImageView1()) {
                view->setImage(image);
            }
        }
    }
    selectionShowSpinner(*calloutView1_, false);
}

void MapCalloutLayer::graphRequestFailed() {
    // The next refresh of the spot asks again.
    graphReading_.reset();
    if (calloutView1_) {
        selectionShowSpinner(*calloutView1_, false);
    }
}

// ---- view order --------------------------------------------------------------------------------

void MapCalloutLayer::mapViewDidAddAnnotationViews(
    maps::MapView& mapView, const std::vector<std::shared_ptr<maps::AnnotationView>>& views) {
    for (const auto& view : views) {
        const auto parent = view ? view->superview() : nullptr;
        if (!parent) {
            continue;
        }
        if (dynamic_cast<CalloutMapAnnotationView*>(view.get())) {
            parent->bringSubviewToFront(view);
        } else {
            parent->sendSubviewToBack(view);
        }
    }
    // The device's own dot lies under the markers and pins that came after
    // it, whose wind numbers it would otherwise cover.
    if (const auto dot = mapView.viewForAnnotation(mapView.userLocation()); dot && dot->superview()) {
        dot->superview()->sendSubviewToBack(dot);
    }
}

// ---- selection ---------------------------------------------------------------------------------

void MapCalloutLayer::placeCalloutAnnotation(const maps::AnnotationView& selected) {
    const auto annotation = selected.annotation();
    const auto& map = host_.map();
    if (!annotation || !map) {
        return;
    }
    const maps::Coordinate at = annotation->coordinate();
    if (calloutAnnotation_) {
        // A callout still on the map (kept by a deselection) would keep the
        // view filled for the earlier selection: it is taken off first, so
        // that the map asks for a view filled for this one.
        map->removeAnnotation(calloutAnnotation_);
        calloutAnnotation_->setLatitude(at.latitude);
        calloutAnnotation_->setLongitude(at.longitude);
    } else {
        calloutAnnotation_ = CalloutMapAnnotation::initWithLatitude(at.latitude, at.longitude);
    }
    map->addAnnotation(calloutAnnotation_);
    calloutJustPlaced_ = true;
}

void MapCalloutLayer::mapViewDidSelectAnnotationView(maps::MapView& mapView,
                                                     const std::shared_ptr<maps::AnnotationView>& view) {
    if (!view || !view->annotation()) {
        return;
    }
    const auto annotation = view->annotation();
    const maps::Annotation& selected = *annotation;
    fnd::Log::info(fnd::format("didSelectAnnotationView: %@", fnd::typeName(typeid(selected))));
    const auto app = AppDelegate::sharedDelegate();
    if (app) {
        SharedStationPage::page();
    }

    if (isExactly(selected, typeid(OnsiteReportAnnotation))) {
        renewCalloutReplies();
        annotationType_ = kTypeOnsiteReport;
        formattedReportText_ =
            fnd::format("%@\r\n\r\n%@", selected.title().value_or(""), selected.subtitle().value_or(""));
        selectedAnnotationView_ = view;
        placeCalloutAnnotation(*view);
        return;
    }
    if (!isExactly(selected, typeid(KRSpot))) {
        return;
    }
    renewCalloutReplies();
    const auto spot = std::static_pointer_cast<KRSpot>(annotation);
    annotationType_ = kTypeSpot;
    KRAPISpotGetSpotSetByListRequest::requestWithSpotList({spot}, host_.spotSetReceiver());
    if (app) {
        app->setCurrentSpot(spot);
        app->setCurrentSpotId(static_cast<std::int64_t>(spot->spotID()));
    }
    fnd::Log::info(fnd::format("selected spot id: %lu", spot->spotID()));
    if (host_.mode() != MapSearchViewController::kModeNowcast && spot->spotID() == 0) {
        annotationType_ = kTypeMapPoint;
    }
    // Our map asks for the callout's view later, but the callout must find
    // its parent whenever it is asked.
    selectedAnnotationView_ = view;
    placeCalloutAnnotation(*view);
    (void)mapView;
    showStationPageInRightPanel();
}

void MapCalloutLayer::showStationPageInRightPanel() {
    if (!AppDelegate::sharedDelegate()) {
        return;
    }
    const auto page = SharedStationPage::takeForShowing();
    if (!MapSearchViewController::isForecastMode(host_.mode())) {
        if (const auto station = std::dynamic_pointer_cast<StationDetailViewController>(page)) {
            station->setOverrideActiveSpot(false);
        }
    }
    if (const auto container = host_.menuContainerViewController()) {
        container->setRightMenuViewController(fnd::make<ui::NavigationController>(page));
    }
}

void MapCalloutLayer::toggleStationPanel() {
    const auto container = host_.menuContainerViewController();
    if (!container) {
        return;
    }
    if (container->menuState() != kit::SideMenuState::RightMenuOpen) {
        const auto app = AppDelegate::sharedDelegate();
        const auto page = app ? app->stationDetailViewController() : nullptr;
        const auto panel = std::dynamic_pointer_cast<ui::NavigationController>(container->rightMenuViewController());
        const bool pageThere = page && panel && !panel->viewControllers().empty() &&
                               panel->viewControllers().front() == page;
        if (page && !pageThere) {
            showStationPageInRightPanel();
        }
    }
    container->toggleRightSideMenu([] {});
}

bool MapCalloutLayer::keepCalloutBesideRightPanel() {
    const auto container = host_.menuContainerViewController();
    return container && container->menuState() == kit::SideMenuState::RightMenuOpen && showCalloutWhole();
}

bool MapCalloutLayer::showAddedCalloutWhole(const std::vector<std::shared_ptr<maps::AnnotationView>>& views) {
    // Only a callout just placed: a view the map makes again as the user
    // drags the callout back into view is left where the finger puts it.
    const bool calloutAdded = calloutAnnotation_ && std::any_of(views.begin(), views.end(), [this](const auto& view) {
        return view && view->annotation() == calloutAnnotation_;
    });
    if (!calloutAdded || !calloutJustPlaced_) {
        return false;
    }
    calloutJustPlaced_ = false;
    return showCalloutWhole();
}

// As real map views do for a selected marker, the map moves so that the
// callout shows whole. The right-hand panel slides the map aside by its
// width and covers that much of it: while it is open the callout moves into
// the part still in view, where that part can hold it (on a phone it
// cannot, and the map stays put along that axis). The legend bar covers the
// map's top likewise, and the forecast toolbar or the loop's controls its
// foot: the callout moves in between, where its buttons take taps.
bool MapCalloutLayer::showCalloutWhole() {
    const auto& map = host_.map();
    if (!map || !calloutAnnotation_) {
        return false;
    }
    // A forecast point's callout stays open after a reload has taken its
    // point off the map, and nothing is selected then.
    const auto callout = map->viewForAnnotation(calloutAnnotation_);
    if (!callout || !callout->superview()) {
        return false;
    }
    constexpr double kMargin = 10;
    const double top = host_.mapTopUnderLegend();
    const double bottom = host_.mapBottomUnderBars();
    gfx::EdgeInsets margins{kMargin + top, kMargin, kMargin + bottom, kMargin};
    if (const auto container = host_.menuContainerViewController();
        container && container->menuState() == kit::SideMenuState::RightMenuOpen) {
        margins.left += container->rightMenuWidth();
    }
    // A map too short for the whole callout between its bars (a phone held
    // sideways) shows the callout's top, the texts and buttons, under the
    // top bar, as far below it as the buttons still clear the bottom one,
    // and lets its foot, the pointer, run under that.
    const double height = callout->frame().height();
    const double room = map->bounds().height() - top - bottom;
    if (height > room - 2 * kMargin) {
        const double reach = calloutReach(*callout, *callout);
        margins.top = top + std::clamp(room - reach, 0.0, kMargin);
        margins.bottom = map->bounds().height() - margins.top - height;
    }
    try {
        return map->moveToShow(callout->frame(), margins);
    } catch (const std::exception& error) {
        fnd::Log::info(fnd::format("The callout stays where it is: %@", error.what()));
        return false;
    }
}

bool MapCalloutLayer::showCalloutInSightWhole() {
    const auto& map = host_.map();
    const auto callout = map && calloutAnnotation_ ? map->viewForAnnotation(calloutAnnotation_) : nullptr;
    if (!callout || !callout->superview()) {
        return false;
    }
    const gfx::Rect inMap = callout->superview()->convertRectToView(callout->frame(), map.get());
    return inMap.intersects(map->bounds()) && showCalloutWhole();
}

void MapCalloutLayer::mapViewDidDeselectAnnotationView(maps::MapView& mapView,
                                                       const std::shared_ptr<maps::AnnotationView>& view) {
    if (!view) {
        return;
    }
    const auto annotation = view->annotation();
    const bool ownsCallout = annotation && (isExactly(*annotation, typeid(KRSpot)) ||
                                            isExactly(*annotation, typeid(OnsiteReportAnnotation)));
    bool frozen = false;
    bool keepsCallout = false;
    if (const auto* marker = dynamic_cast<const KRSpotView*>(view.get())) {
        frozen = marker->preventSelectionChange();
        keepsCallout = marker->doNotShowAnnotationImage();
    } else if (const auto* pin = dynamic_cast<const GenericAnnotationView*>(view.get())) {
        frozen = pin->preventSelectionChange();
    }
    if (calloutAnnotation_ && ownsCallout && !frozen && !keepsCallout) {
        mapView.removeAnnotation(calloutAnnotation_);
        renewCalloutReplies();
    }
    // Only a panel that is open is closed: closing a closed one still ends
    // in a did-close event, which applies a pending mode change and so
    // would undo the selection that replaces this one.
    if (const auto container = host_.menuContainerViewController();
        container && container->menuState() != kit::SideMenuState::Closed) {
        container->setMenuState(kit::SideMenuState::Closed, [] {});
    }
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(view->subviews())) {
        const ui::View& object = *subview;
        if (typeid(object) == typeid(CalloutView)) {
            subview->removeFromSuperview();
        }
    }
    selectedAnnotationView_.reset();
}

void MapCalloutLayer::removeCalloutAnnotation() {
    if (const auto& map = host_.map(); calloutAnnotation_ && map) {
        map->removeAnnotation(calloutAnnotation_);
    }
    renewCalloutReplies();
}

// ---- taps on callouts ----------------------------------------------------------------------------

void MapCalloutLayer::retrieveForecastAt(const maps::Coordinate& coordinate) {
    // The overlay shows once this tap has been handled.
    fnd::MainLoop::main().post([] {
        kit::ProgressHUD::showWithStatus(fnd::LocalizedStrings::localizedString("Retrieving Forecast..."));
    });
    host_.executeNowcast(coordinate);
}

void MapCalloutLayer::mapViewAnnotationViewCalloutAccessoryControlTapped(
    [[maybe_unused]] maps::MapView& mapView, maps::AnnotationView& view, ui::Control& control) {
    if (typeid(view) == typeid(KRSpotView)) {
        auto& marker = static_cast<KRSpotView&>(view);
        fnd::Log::info(fnd::format("calloutAccessoryControlTapped: %ld|%@", static_cast<long>(control.tag()),
                                   control.description()));
        const auto* button = dynamic_cast<const ui::Button*>(&control);
        const bool plainButton =
            typeid(control) == typeid(ui::Button) && button && button->buttonType() == ui::ButtonType::Custom;
        if (&control == marker.addAndRemoveToProfileButton().get() || plainButton) {
            return;
        }
        const auto spot = std::dynamic_pointer_cast<KRSpot>(marker.annotation());
        if (const auto app = AppDelegate::sharedDelegate(); app && spot) {
            app->setCurrentSpot(spot);
            app->setCurrentSpotId(static_cast<std::int64_t>(spot->spotID()));
        }
        toggleStationPanel();
        return;
    }
    if (typeid(view) == typeid(GenericAnnotationView)) {
        return;
    }
    if (typeid(view) == typeid(maps::PinAnnotationView) || (annotationType_ == kTypeMapPoint)) {
        if (const auto annotation = view.annotation()) {
            retrieveForecastAt(annotation->coordinate());
        }
        return;
    }
    toggleStationPanel();
}

CalloutView& MapCalloutLayer::forecastPointCallout() {
    if (!calloutView2_) {
        calloutView2_ = CalloutView::loadFromInterfaceFile("calloutView2");
        calloutView2_->setType(0);
    }
    return *calloutView2_;
}
