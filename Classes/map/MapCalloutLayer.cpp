#include <cxxabi.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "Classes/map/AccessorizedCalloutMapAnnotationView.h"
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
#include "platform/graphics/Image.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/kit/SideMenuContainer.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/MapView.h"
#include "platform/maps/PinAnnotationView.h"
#include "platform/maps/UserLocation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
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

std::string selectionClassName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string readable = status == 0 && name ? name : type.name();
    std::free(name);
    return readable;
}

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

void selectionSetButtons(CalloutView& content, bool titled, bool hidden) {
    static const char* const titles[] = {"More", "Forecast", "Save Spot", "Graph"};
    const auto buttons = selectionButtons(content);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) {
            continue;
        }
        if (titled) {
            buttons[i]->setTitle(fnd::LocalizedStrings::localizedString(titles[i]), ui::ControlState::Normal);
        }
        buttons[i]->setHidden(hidden);
    }
}

// A forecast point's callout while its model values are on their way.
void selectionShowForecastPointLoading(CalloutView& content) {
    selectionSetHidden(content.detailIndicator(), true);
    selectionShowSpinner(content, true);
    for (const auto& label : {content.calloutLabel1(), content.calloutLabel2(), content.calloutLabel3(),
                              content.calloutLabel4(), content.calloutOnsiteReportLabel()}) {
        selectionSetText(label, "");
    }
    selectionSetButtons(content, true, true);
    selectionSetText(content.callout7DayForecastLabel(),
                     fnd::LocalizedStrings::localizedString("Loading..."));
}

// A callout that names the place in one line over its buttons.
void selectionShowHeadingOnly(CalloutView& content, const std::string& heading) {
    selectionShowSpinner(content, false);
    selectionSetHidden(content.detailIndicator(), true);
    for (const auto& label :
         {content.calloutLabel1(), content.calloutLabel1a(), content.calloutLabel2(), content.calloutLabel3(),
          content.calloutLabel4(), content.calloutOnsiteReportLabel()}) {
        selectionSetText(label, "");
    }
    selectionSetButtons(content, true, false);
    selectionSetText(content.callout7DayForecastLabel(), heading);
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
    struct Slot {
        const char* reuseIdentifier;
        double contentHeight;
        const char* interfaceFile;
        std::shared_ptr<CalloutView>* content;
        double originY;
        std::shared_ptr<AccessorizedCalloutMapAnnotationView> container;
    };
    Slot slots[] = {
        {"CalloutAnnotation", 120, "calloutView", &calloutView_, 5, nullptr},
        {"CalloutAnnotation1", 185, "calloutView1", &calloutView1_, -15, nullptr},
        {"CalloutAnnotation2", 150, "calloutView2", &calloutView2_, 0, nullptr},
    };
    for (Slot& slot : slots) {
        slot.container = std::dynamic_pointer_cast<AccessorizedCalloutMapAnnotationView>(
            mapView.dequeueReusableAnnotationViewWithIdentifier(slot.reuseIdentifier));
        if (!slot.container) {
            slot.container =
                AccessorizedCalloutMapAnnotationView::initWithAnnotation(annotation, slot.reuseIdentifier);
            slot.container->setContentHeight(slot.contentHeight);
            *slot.content = CalloutView::loadFromInterfaceFile(slot.interfaceFile);
            if (*slot.content) {
                (*slot.content)->setType(0);
            }
        }
        // The height takes effect with the annotation assignment.
        slot.container->setAnnotation(annotation);
        selectionMoveContent(*slot.content, slot.originY);
    }

    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    Slot* chosen = nullptr;
    if (annotationType_ == kTypeSpot) {
        const std::uint64_t type = spot ? spot->type() : 0;
        const bool nameOnly = host_.mode() != MapSearchViewController::kModeNowcast
                                  ? (type == KRSpot::NowcastPoint || type == KRSpot::UserDefinedSpot)
                                  : type == KRSpot::WeatherStation;
        if (nameOnly) {
            chosen = &slots[0];
            selectionMoveContent(calloutView_, 20);
            if (calloutView_) {
                if (calloutView2_) {
                    selectionShowSpinner(*calloutView2_, false);
                }
                selectionShowHeadingOnly(*calloutView_, spot ? spot->title().value_or("") : "");
            }
            host_.hideHelperInfoWindow(true);
        } else {
            chosen = &slots[1];
            if (calloutView1_) {
                fillStationCallout(*calloutView1_);
                queueCalloutGraphRequest();
            }
        }
    } else if (annotationType_ == kTypeOnsiteReport) {
        chosen = &slots[0];
        if (calloutView_) {
            CalloutView& content = *calloutView_;
            selectionShowSpinner(content, false);
            selectionSetHidden(content.detailIndicator(), true);
            selectionClearImage(content);
            for (const auto& label :
                 {content.calloutLabel1(), content.calloutLabel1a(), content.calloutLabel2(),
                  content.callout7DayForecastLabel(), content.calloutLabel3(), content.calloutLabel4()}) {
                selectionSetText(label, "");
            }
            selectionSetButtons(content, false, true);
            selectionSetText(content.calloutOnsiteReportLabel(), formattedReportText_);
        }
    } else {
        if (calloutView2_) {
            CalloutView& reset = *calloutView2_;
            selectionShowSpinner(reset, false);
            selectionSetHidden(reset.detailIndicator(), false);
            for (const auto& label : {reset.calloutOnsiteReportLabel(), reset.calloutLabel1(),
                                      reset.calloutLabel1a(), reset.calloutLabel2()}) {
                selectionSetText(label, "");
            }
            selectionClearImage(reset);
        }
        if (MapSearchViewController::isForecastMode(host_.mode())) {
            chosen = &slots[2];
            if (calloutView2_) {
                selectionShowForecastPointLoading(*calloutView2_);
            }
            host_.fetchForecastPointData();
        } else {
            chosen = &slots[0];
            if (calloutView_) {
                selectionShowHeadingOnly(*calloutView_, fnd::LocalizedStrings::localizedString(
                                                            "Tap for 7 day forecast for this location"));
            }
            host_.hideHelperInfoWindow(true);
        }
    }

    const auto& container = chosen->container;
    if (*chosen->content) {
        container->contentView()->addSubview(*chosen->content);
    }
    container->setParentAnnotationView(selectedAnnotationView_);
    container->setMapView(host_.map());
    return container;
}

void MapCalloutLayer::fillStationCallout(CalloutView& content) {
    const auto app = AppDelegate::sharedDelegate();
    const std::shared_ptr<KRSpot> spot = app ? app->currentSpot() : nullptr;
    selectionShowSpinner(content, true);
    selectionSetHidden(content.detailIndicator(), false);
    selectionSetText(content.calloutOnsiteReportLabel(), "");
    selectionClearImage(content);
    // The spot may be gone (a mode change clears it): the callout then
    // shows no texts rather than another spot's.
    selectionSetText(content.calloutLabel1(), spot ? spot->title().value_or("") : "");
    const auto& observation = spot ? spot->observation() : nullptr;
    selectionSetText(content.calloutLabel1a(),
                     observation ? observation->timestampString().value_or("") : "");
    selectionSetText(content.calloutLabel2(), spot ? spot->subtitle().value_or("") : "");
    for (const auto& label :
         {content.callout7DayForecastLabel(), content.calloutLabel3(), content.calloutLabel4()}) {
        selectionSetText(label, "");
    }
    selectionSetButtons(content, true, false);
}

// The reply that brought the spot has already made it the current spot.
void MapCalloutLayer::refreshSelectedSpotCallout() {
    fnd::MainLoop::main().post(layerReplies_.bind([this] {
        if (!calloutView1_) {
            return;
        }
        fillStationCallout(*calloutView1_);
        queueCalloutGraphRequest();
    }));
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
    selectionShowForecastPointLoading(*calloutView2_);
    host_.fetchForecastPointData();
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
    fnd::Log::info(fnd::format("didSelectAnnotationView: %@", selectionClassName(typeid(selected))));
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

void MapCalloutLayer::keepCalloutBesideRightPanel() {
    const auto container = host_.menuContainerViewController();
    if (container && container->menuState() == kit::SideMenuState::RightMenuOpen) {
        showCalloutWhole();
    }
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
// map's top likewise: the callout moves down below it.
bool MapCalloutLayer::showCalloutWhole() {
    const auto& map = host_.map();
    if (!map || !selectedAnnotationView_ || !calloutAnnotation_) {
        return false;
    }
    const auto callout = map->viewForAnnotation(calloutAnnotation_);
    if (!callout || !callout->superview()) {
        return false;
    }
    constexpr double kMargin = 10;
    gfx::EdgeInsets margins{kMargin + host_.mapTopUnderLegend(), kMargin, kMargin, kMargin};
    if (const auto container = host_.menuContainerViewController();
        container && container->menuState() == kit::SideMenuState::RightMenuOpen) {
        margins.left += container->rightMenuWidth();
    }
    // A map too short for the whole callout below the bar (a phone held
    // sideways) shows its top, the texts and buttons, and lets its foot,
    // the pointer, run off the bottom edge.
    const double room = map->bounds().height() - margins.top - margins.bottom;
    if (callout->frame().height() > room) {
        margins.bottom -= callout->frame().height() - room;
    }
    try {
        return map->moveToShow(callout->frame(), margins);
    } catch (const std::exception& error) {
        fnd::Log::info(fnd::format("The callout stays where it is: %@", error.what()));
        return false;
    }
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
