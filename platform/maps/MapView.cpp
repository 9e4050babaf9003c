/*
 * Shows a map that pans and zooms, with annotations, a callout, the user's position and overlays.
 * A move of the visible part ends in applyViewport, which shifts the annotation views at once and
 * posts a content update for the rest; beginRegionChange and finishRegionChange around it tell the
 * delegate. Drawing goes from the background through base and overlay tiles to the credit, and a
 * missing tile is requested and brings a redraw when it arrives. All of this shares one State.
 * Delegate calls may change it, so methods copy lists and look entries up again afterwards.
 */
#include "platform/maps/MapView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextStyle.h"
#include "platform/maps/AnnotationContainerView.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/BaseMapStyle.h"
#include "platform/maps/BaseMapTiles.h"
#include "platform/maps/InvalidRegionError.h"
#include "platform/maps/LocationManager.h"
#include "platform/maps/LocationManagerDelegate.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapViewDelegate.h"
#include "platform/maps/MapViewport.h"
#include "platform/maps/Overlay.h"
#include "platform/maps/OverlayView.h"
#include "platform/maps/PinAnnotationView.h"
#include "platform/maps/PlaceNames.h"
#include "platform/maps/StandardCalloutView.h"
#include "platform/maps/TileKey.h"
#include "platform/maps/TileWorkQueue.h"
#include "platform/maps/UserLocation.h"
#include "platform/maps/UserLocationView.h"
#include "platform/maps/ZoomLevel.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Control.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace maps {

namespace {

// How far around the visible area annotations get views, in view sizes, so
// that a short drag finds its markers already there.
constexpr double kMapViewMarginFactor = 0.5;
// Views kept per reuse identifier.
constexpr size_t kMapReuseLimit = 32;
// Levels of coarser tiles tried while a tile is on its way.
constexpr int kMapFallbackLevels = 8;
// A tile is drawn from this far below its native size before the next zoom's
// tiles are used (2^0.2: at most 15 % enlarged).
constexpr double kMapTileZoomBias = 0.2;
// Also keeps 1L << zoom in tilesCovering within a 32-bit long.
constexpr int kMapMaxTileZoom = 30;
// From the view's bottom-left corner to the data's credit, in points.
constexpr double kMapAttributionInset = 4;

// A tap that remembers which view the finger came down on, so that the map
// does not hit-test a second time when the tap ends.
class MapTapRecognizer : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    std::string className() const override { return "MapTapRecognizer"; }
    void touchesBegan(const ui::Touch& touch) override {
        hit_ = touch.view;
        ui::TapGestureRecognizer::touchesBegan(touch);
    }
    std::shared_ptr<ui::View> hitView() const { return hit_.lock(); }

private:
    // Weak, since the view may go while the finger is down; hitView is then null and handleTap
    // does nothing.
    std::weak_ptr<ui::View> hit_;
};

// Names one overlay's tile by view, zoom and place. The pointer is compared and hashed but not
// followed. Entries are erased together with their view, or a new view at the same address would
// find them. Composed tiles use the same key with a null view.
struct OverlayTileKey {
    const OverlayView* view = nullptr;
    int zoom = 0;
    long x = 0;
    long y = 0;
    friend bool operator==(const OverlayTileKey&, const OverlayTileKey&) = default;
};

struct OverlayTileKeyHash {
    // Multiplying before each step makes the order of the fields count, so x 1, y 2 and x 2, y 1
    // are mixed differently. Unsigned overflow simply wraps.
    std::size_t operator()(const OverlayTileKey& key) const {
        std::size_t h = std::hash<const void*>()(key.view);
        h = h * 1000003u ^ std::hash<long>()(key.x);
        h = h * 1000003u ^ std::hash<long>()(key.y);
        return h * 1000003u ^ std::hash<int>()(key.zoom);
    }
};

// Pending lasts from the request to the job's answer. Empty is an answer too: the view had nothing
// to draw there, and the entry stays so that the next frame does not ask again.
enum class OverlayTileStatus { Pending, Drawn, Empty };

// A base tile with every overlay's tile for its place laid over it, made of
// exactly these images; redrawn when any of them is replaced.
struct ComposedMapTile {
    // Held as shared pointers because composedTile compares by address: while the old images live
    // here, a new one cannot turn up at an old address and pass for unchanged.
    std::shared_ptr<gfx::Image> base;
    std::vector<std::shared_ptr<gfx::Image>> layers;
    std::shared_ptr<gfx::Image> image;
    // Cleared at the start of drawBaseTiles and set by composedTile; entries still false at the
    // end of the pass are dropped.
    bool shown = false;
};

struct OverlayTile {
    OverlayTileStatus status = OverlayTileStatus::Pending;
    std::shared_ptr<gfx::Image> image;
    // The drawing job that answers for the tile; a job whose tile was asked
    // for again since (its view wants it drawn anew) is not its answer.
    unsigned long job = 0;
};

// Used for measuring and for drawing, so that the box from attributionRect fits the text put into
// it.
gfx::TextStyle attributionStyle() {
    gfx::TextStyle style;
    style.font = gfx::Font::systemFont(BaseMapStyle::kAttributionSize);
    style.color = BaseMapStyle::attribution();
    style.numberOfLines = 1;
    return style;
}

// A tile rectangle on the device's pixel grid, so that neighbouring tiles
// meet without a seam.
gfx::Rect snappedToPixels(const gfx::Rect& rect, double scale) {
    // Edges are rounded, not origin and size, so two neighbours put their common edge on the same
    // pixel. At scale 2 an edge at 10.3 becomes round(20.6) / 2 = 10.5 for both, while their
    // widths may differ by a pixel.
    const double x1 = std::round(rect.minX() * scale) / scale;
    const double y1 = std::round(rect.minY() * scale) / scale;
    const double x2 = std::round(rect.maxX() * scale) / scale;
    const double y2 = std::round(rect.maxY() * scale) / scale;
    return {x1, y1, x2 - x1, y2 - y1};
}

} // namespace

// Kept behind a pointer, so that const methods such as userLocation and attributionRect can fill
// in a value on first use. Drawing jobs post their results to the main loop instead of writing
// here from the work queue.
struct MapView::State {
    std::weak_ptr<MapViewDelegate> delegate;
    MapType type = MapType::Standard;
    MapViewport viewport;
    bool scrollEnabled = true;
    bool zoomEnabled = true;
    bool rotateEnabled = false;

    // True from the will-change call to the did-change call. Moves made meanwhile join the same
    // change and are not announced again.
    bool changing = false;
    bool changeAnimated = false;
    // Number of the latest finishRegionChange; an end scheduled earlier sees a different number
    // and gives way.
    unsigned long changeToken = 0;

    std::shared_ptr<ui::PanGestureRecognizer> pan;
    std::shared_ptr<ui::PinchGestureRecognizer> pinch;
    std::shared_ptr<MapTapRecognizer> tap;
    // The centre when the pan began, or when a pinch handed over to it; the pan's translation
    // counts from here.
    MapPoint panStartCenter;
    bool pinching = false;
    // The recognizer's scale is a factor on this value, not on the current scale.
    double pinchStartScale = 1;
    MapPoint pinchAnchor;

    std::vector<std::shared_ptr<Annotation>> annotations;
    // Keyed by bare address, so an entry has to go when its annotation leaves the list above.
    // Annotations far outside the visible part have no entry unless they are selected.
    std::unordered_map<const Annotation*, std::shared_ptr<AnnotationView>> views;
    // Retired views by reuse identifier, unselected and off the map, waiting to be dequeued.
    std::unordered_map<std::string, std::vector<std::shared_ptr<AnnotationView>>> reuse;
    std::vector<std::shared_ptr<Annotation>> selected;
    std::shared_ptr<AnnotationContainerView> container;
    // An update is waiting on the main loop, so further requests need not post another.
    bool updateScheduled = false;
    // Set while updateAnnotationViews runs; a request that comes in meanwhile just sets
    // updateAgain, which the next round takes up.
    bool updating = false;
    bool updateAgain = false;

    std::shared_ptr<StandardCalloutView> callout;
    std::weak_ptr<AnnotationView> calloutOwner;
    // Targets added to the shown callout's accessory controls, kept by id so that hideCallout
    // removes these and leaves the app's own in place.
    std::vector<std::pair<std::weak_ptr<ui::Control>, ui::Control::ActionId>> accessoryActions;

    bool showsUserLocation = false;
    // Made on first need and kept when the position is switched off, so that callers go on seeing
    // the same object.
    std::shared_ptr<UserLocation> userLocation;
    std::shared_ptr<LocationManager> locationManager;
    std::shared_ptr<LocationListener> locationListener;

    std::vector<std::shared_ptr<Overlay>> overlays;
    std::unordered_map<const Overlay*, std::shared_ptr<OverlayView>> overlayViews;
    // Overlays the delegate has been asked about, whatever it answered. Without this, an overlay
    // that was given no view would be asked about in each update.
    std::unordered_set<const Overlay*> overlaysAsked;
    // Keyed by the place within the world, so that copies of the world shown side by side share a
    // tile.
    std::unordered_map<OverlayTileKey, OverlayTile, OverlayTileKeyHash> overlayTiles;
    unsigned long overlayJobs = 0;
    // By zoom and tile (view null); only tiles of the last frame are kept.
    std::unordered_map<OverlayTileKey, ComposedMapTile, OverlayTileKeyHash> composedTiles;

    // Measured once.
    gfx::Size attributionSize;

    std::shared_ptr<gfx::Image> composedTile(gfx::DrawingContext& context, const TileKey& key,
                                             const std::shared_ptr<gfx::Image>& base, const gfx::Rect& rect);
};

// Passes new locations on to the map. The map owns it, so it holds the map weakly, and a location
// that comes after the map has gone is dropped.
class MapView::LocationListener : public LocationManagerDelegate {
public:
    explicit LocationListener(std::weak_ptr<ui::View> map) : map_(std::move(map)) {}
    void locationManagerDidUpdateToLocationFromLocation(LocationManager&, const Location& location,
                                                        const std::optional<Location>&) override {
        if (auto map = std::static_pointer_cast<MapView>(map_.lock())) {
            // Not null here: userLocation is set before a listener is made and is not reset
            // afterwards. The location goes in first because userLocationDidUpdate places the view
            // by it.
            map->d_->userLocation->setLocation(location);
            map->userLocationDidUpdate();
        }
    }

private:
    std::weak_ptr<ui::View> map_;
};

// Starts zoomed out as far as the frame allows. No shared pointer to the map exists yet, so
// weak_from_this is still empty here; the callbacks therefore find the map through the superview
// or the recognizer's view when they run.
MapView::MapView(fnd::Passkey key, const gfx::Rect& frame)
    : ui::View(key, frame), d_(std::make_unique<State>()) {
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    d_->viewport.size = bounds().size;
    d_->viewport.zoomScale = MapViewport::minimumZoomScale(bounds().size);
    d_->viewport = d_->viewport.clamped();

    d_->container = fnd::make<AnnotationContainerView>();
    d_->container->setFrame(bounds());
    // Through the superview, so that a container someone keeps after the map
    // has gone calls nothing.
    d_->container->setLayoutHandler([container = d_->container.get()] {
        if (auto map = std::dynamic_pointer_cast<MapView>(container->superview())) {
            map->updateAnnotationViews();
        }
    });
    addSubview(d_->container);

    // The recognizers call back through their view, which is null once this
    // map has gone.
    auto mapOf = [](ui::GestureRecognizer& recognizer) {
        return std::dynamic_pointer_cast<MapView>(recognizer.view());
    };
    d_->pan = fnd::make<ui::PanGestureRecognizer>([mapOf](ui::GestureRecognizer& r) {
        if (auto map = mapOf(r)) {
            map->handlePan();
        }
    });
    d_->pinch = fnd::make<ui::PinchGestureRecognizer>([mapOf](ui::GestureRecognizer& r) {
        if (auto map = mapOf(r)) {
            map->handlePinch();
        }
    });
    d_->tap = fnd::make<MapTapRecognizer>([mapOf](ui::GestureRecognizer& r) {
        auto map = mapOf(r);
        if (map && r.state() == ui::GestureState::Ended) {
            map->handleTap(static_cast<MapTapRecognizer&>(r).hitView());
        }
    });
    for (const auto& recognizer :
         std::initializer_list<std::shared_ptr<ui::GestureRecognizer>>{d_->pan, d_->pinch, d_->tap}) {
        // The map's annotation views keep their own touches while it pans.
        recognizer->setCancelsTouchesInView(false);
        addGestureRecognizer(recognizer);
    }
}

// Overlay views can outlive the map, since the delegate or a drawing job may still hold them, so
// their handlers are taken away.
MapView::~MapView() {
    for (const auto& [overlay, view] : d_->overlayViews) {
        view->setInvalidationHandler(nullptr);
    }
    if (d_->locationManager) {
        d_->locationManager->stopUpdatingLocation();
    }
}

std::string MapView::className() const {
    return "MapView";
}

// Null while the map is being constructed or destroyed. Methods that call the delegate in the
// middle of their work hold the result as keep, so that a delegate letting go of the map does not
// destroy it under them.
std::shared_ptr<MapView> MapView::self() const {
    return std::static_pointer_cast<MapView>(std::const_pointer_cast<ui::View>(weak_from_this().lock()));
}

std::shared_ptr<MapViewDelegate> MapView::delegate() const {
    return d_->delegate.lock();
}

// The pointer is locked anew for each call, so a delegate that has gone is simply no longer
// called. Overlays already asked about keep the former delegate's answer.
void MapView::setDelegate(std::weak_ptr<MapViewDelegate> delegate) {
    d_->delegate = std::move(delegate);
}

MapType MapView::mapType() const {
    return d_->type;
}

// A redraw is enough: the type is part of the base tiles' keys, and overlay tiles do not depend on
// it.
void MapView::setMapType(MapType type) {
    if (type != d_->type) {
        d_->type = type;
        setNeedsDisplay();
    }
}

// ---- the shown part -----------------------------------------------------------------------

CoordinateRegion MapView::region() const {
    // Computed from what is really shown, so it can differ from the region last set, which was
    // fitted to the view.
    return coordinateRegionForMapRect(d_->viewport.visibleMapRect());
}

// Makes the same check and the same fit as setRegion, but leaves the map where it is.
CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
    if (!isValidRegion(region)) {
        throw InvalidRegionError(region);
    }
    const MapViewport target =
        d_->viewport.fittingAround(mapPointForCoordinate(region.center), mapRectForCoordinateRegion(region));
    return coordinateRegionForMapRect(target.visibleMapRect());
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    // Checked before anything moves, so that a throw leaves the map as it was and the delegate
    // hears nothing.
    if (!isValidRegion(region)) {
        throw InvalidRegionError(region);
    }
    moveTo(
        d_->viewport.fittingAround(mapPointForCoordinate(region.center), mapRectForCoordinateRegion(region)),
        animated);
}

Coordinate MapView::centerCoordinate() const {
    return coordinateForMapPoint(d_->viewport.center);
}

void MapView::setCenterCoordinate(const Coordinate& center, bool animated) {
    if (!isValidCoordinate(center)) {
        throw InvalidRegionError(CoordinateRegion{center, {}});
    }
    // Starting from the current viewport keeps the scale. The centre may still be shifted when
    // applyViewport clamps.
    MapViewport target = d_->viewport;
    target.center = mapPointForCoordinate(center);
    moveTo(target, animated);
}

MapRect MapView::visibleMapRect() const {
    return d_->viewport.visibleMapRect();
}

void MapView::setVisibleMapRect(const MapRect& rect, bool animated) {
    setVisibleMapRect(rect, {}, animated);
}

void MapView::setVisibleMapRect(const MapRect& rect, const gfx::EdgeInsets& padding, bool animated) {
    // No scale fits a null rectangle or an endless side, so both are refused before any change.
    if (rect.isNull() || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height)) {
        throw InvalidRegionError(coordinateRegionForMapRect(rect));
    }
    moveTo(d_->viewport.fitting(rect, padding), animated);
}

MapRect MapView::mapRectThatFits(const MapRect& rect, const gfx::EdgeInsets& padding) const {
    return d_->viewport.fitting(rect, padding).visibleMapRect();
}

namespace {

// How far a span must move along one axis to lie within [low, high]; none
// where it is longer than the room.
double shiftIntoRange(double minimum, double maximum, double low, double high) {
    // Checked first, since a span longer than the room cannot satisfy both edges.
    if (maximum - minimum > high - low) {
        return 0;
    }
    // In a room from 0 to 320, a span from -30 to 10 gives 30 and one from 300 to 350 gives -30.
    if (minimum < low) {
        return low - minimum;
    }
    if (maximum > high) {
        return high - maximum;
    }
    return 0;
}

} // namespace

// Moves no further than needed to bring rect inside the bounds less the margins, and keeps the
// zoom. When rect already fits it returns false without telling the delegate anything.
bool MapView::moveToShow(const gfx::Rect& rect, const gfx::EdgeInsets& margins, bool animated) {
    const gfx::Rect room = bounds();
    const double dx = shiftIntoRange(rect.minX(), rect.maxX(), room.minX() + margins.left,
                                     room.maxX() - margins.right);
    const double dy = shiftIntoRange(rect.minY(), rect.maxY(), room.minY() + margins.top,
                                     room.maxY() - margins.bottom);
    if (dx == 0 && dy == 0) {
        return false;
    }
    // The content follows the centre the other way.
    MapViewport target = d_->viewport;
    // In a view 320 wide with dx 30, the place now at x 130 becomes the centre at 160, so the
    // content moves 30 to the right.
    target.center = mapPointForPoint({room.midX() - dx, room.midY() - dy});
    moveTo(target, animated);
    return true;
}

double MapView::zoomScale() const {
    return d_->viewport.zoomScale;
}

void MapView::setCenterCoordinate(const Coordinate& center, double zoomLevel, bool animated) {
    // Levels above the limit are cut before the span is computed; setRegion then checks the region
    // and moves.
    const double level = std::min(zoomLevel, kMaxZoomLevel);
    setRegion({center, coordinateSpanForZoomLevel(center, level)}, animated);
}

// The view's size goes into the answer, so it holds only until the next resize.
CoordinateSpan MapView::coordinateSpanForZoomLevel(const Coordinate& center, double zoomLevel) const {
    return spanForZoomLevel(center, zoomLevel, bounds().size);
}

double MapView::zoomLevel() const {
    return zoomLevelForZoomScale(d_->viewport.zoomScale);
}

// The common path of moves made by code. The viewport jumps to its target at once and only the end
// of the change waits for the animation's length, so region() gives the new values while the
// animation still runs. With animations turned off the delegate still gets the animated value
// asked for, but the end is not delayed.
void MapView::moveTo(const MapViewport& target, bool animated) {
    const bool animate = animated && ui::Animator::shared().areAnimationsEnabled();
    // Comes before applyViewport, so that the delegate still finds the old region during its
    // will-change call.
    beginRegionChange(animated);
    applyViewport(target);
    double duration = 0;
    if (animate) {
        duration = kAnimationDuration;
        ui::AnimationRecord record;
        record.label = "MapView.region";
        record.duration = duration;
        record.views.push_back(weak_from_this());
        ui::Animator::shared().record(std::move(record));
    }
    finishRegionChange(animated, duration);
}

// Opens a change unless one is open. A drag calls this for each movement, yet the delegate is told
// once.
void MapView::beginRegionChange(bool animated) {
    if (d_->changing) {
        return;
    }
    // Set before the delegate is called, so that a move made from within that call joins this
    // change instead of announcing another.
    d_->changing = true;
    d_->changeAnimated = animated;
    if (auto delegate = d_->delegate.lock()) {
        delegate->mapViewRegionWillChangeAnimated(*this, animated);
    }
}

// Schedules the end of a change. Each call takes a new token and so overrides the ends scheduled
// before it: two quick animated moves take tokens 1 and 2, the end of 1 finds 2 and returns, and
// the delegate gets one did-change call when 2 comes due.
void MapView::finishRegionChange(bool animated, double delay) {
    const unsigned long token = ++d_->changeToken;
    const std::weak_ptr<ui::View> weak = weak_from_this();
    auto finish = [weak, token, animated] {
        auto map = std::static_pointer_cast<MapView>(weak.lock());
        if (!map || token != map->d_->changeToken || !map->d_->changing) {
            return;
        }
        // Cleared before the delegate is called, so that a move made in that call opens a change
        // of its own.
        map->d_->changing = false;
        if (auto delegate = map->d_->delegate.lock()) {
            delegate->mapViewRegionDidChangeAnimated(*map, animated);
        }
    };
    if (delay > 0) {
        ui::Animator::runAfter(delay, std::move(finish));
    } else {
        // Posted even without a delay, so that the delegate hears of the end after the method that
        // moved the map has returned.
        fnd::MainLoop::main().post(std::move(finish));
    }
}

// Replaces the viewport; after construction this is done nowhere else. The size comes from the
// bounds whatever the given viewport says, and clamping follows because the smallest scale depends
// on the size. Existing annotation views move at once to stay in step with the map, while making
// and retiring views waits for the content update.
void MapView::applyViewport(const MapViewport& viewport) {
    // A copy, because boundsSizeDidChange passes d_->viewport itself.
    MapViewport next = viewport;
    next.size = bounds().size;
    d_->viewport = next.clamped();
    positionAnnotationViews();
    scheduleContentUpdate();
    setNeedsDisplay();
}

void MapView::boundsSizeDidChange(gfx::Size oldSize) {
    ui::View::boundsSizeDidChange(oldSize);
    if (d_->container) {
        d_->container->setFrame(bounds());
    }
    // Without a delegate, or before a shared pointer to the map exists, there is no one to tell,
    // and the viewport is just fitted to the new size.
    if (!d_->delegate.lock() || weak_from_this().expired()) {
        applyViewport(d_->viewport);
        return;
    }
    beginRegionChange(false);
    applyViewport(d_->viewport);
    finishRegionChange(false, 0);
}

// ---- conversions ------------------------------------------------------------------------------

gfx::Point MapView::convertCoordinateToPoint(const Coordinate& coordinate, const ui::View* toView) const {
    // Goes from degrees to map points, then to this view's points and last to the other view's;
    // convertPointToCoordinate takes the same steps backwards.
    return convertPointToView(pointForMapPoint(mapPointForCoordinate(coordinate)), toView);
}

Coordinate MapView::convertPointToCoordinate(gfx::Point point, const ui::View* fromView) const {
    return coordinateForMapPoint(mapPointForPoint(convertPointFromView(point, fromView)));
}

gfx::Rect MapView::convertRegionToRect(const CoordinateRegion& region, const ui::View* toView) const {
    return convertRectToView(rectForMapRect(mapRectForCoordinateRegion(region)), toView);
}

CoordinateRegion MapView::convertRectToRegion(const gfx::Rect& rect, const ui::View* fromView) const {
    return coordinateRegionForMapRect(mapRectForRect(convertRectFromView(rect, fromView)));
}

gfx::Point MapView::pointForMapPoint(const MapPoint& point) const {
    return d_->viewport.pointForMapPoint(point);
}

MapPoint MapView::mapPointForPoint(gfx::Point point) const {
    return d_->viewport.mapPointForPoint(point);
}

gfx::Rect MapView::rectForMapRect(const MapRect& rect) const {
    return d_->viewport.rectForMapRect(rect);
}

MapRect MapView::mapRectForRect(const gfx::Rect& rect) const {
    return d_->viewport.mapRectForRect(rect);
}

// ---- fingers -------------------------------------------------------------------------------------

bool MapView::isScrollEnabled() const {
    return d_->scrollEnabled;
}

// Read by handlePan at each step; moves made by code do not look at it.
void MapView::setScrollEnabled(bool enabled) {
    d_->scrollEnabled = enabled;
}

bool MapView::isZoomEnabled() const {
    return d_->zoomEnabled;
}

void MapView::setZoomEnabled(bool enabled) {
    d_->zoomEnabled = enabled;
}

bool MapView::isRotateEnabled() const {
    return d_->rotateEnabled;
}

void MapView::setRotateEnabled(bool enabled) {
    d_->rotateEnabled = enabled;
}

const std::shared_ptr<ui::PanGestureRecognizer>& MapView::panGestureRecognizer() const {
    return d_->pan;
}

const std::shared_ptr<ui::PinchGestureRecognizer>& MapView::pinchGestureRecognizer() const {
    return d_->pinch;
}

// Places the map from the pan's whole translation and the centre at its start, not step by step. A
// move that was clamped at the world's edge therefore loses nothing when the finger comes back.
void MapView::handlePan() {
    ui::PanGestureRecognizer& pan = *d_->pan;
    // Two fingers pinch; the pinch moves the map then.
    if (!d_->scrollEnabled || d_->pinching || d_->pinch->numberOfTouches() == 2) {
        return;
    }
    switch (pan.state()) {
    case ui::GestureState::Began:
        d_->panStartCenter = d_->viewport.center;
        [[fallthrough]];
    case ui::GestureState::Changed: {
        beginRegionChange(false);
        const gfx::Point moved = pan.translationInView(this);
        MapViewport target = d_->viewport;
        // The centre moves against the finger, and the scale turns points into map points: 50
        // points to the right at scale 0.5 move the centre 100 map points to the left.
        target.center = {d_->panStartCenter.x - moved.x / target.zoomScale,
                         d_->panStartCenter.y - moved.y / target.zoomScale};
        applyViewport(target);
        break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
        // A pan that did not move the map has no change to close.
        if (d_->changing) {
            finishRegionChange(false, 0);
        }
        break;
    default:
        break;
    }
}

// Computes scale and centre at each step from the values stored when the pinch began, so rounding
// errors do not add up. While pinching is set, handlePan keeps out.
void MapView::handlePinch() {
    ui::PinchGestureRecognizer& pinch = *d_->pinch;
    if (!d_->zoomEnabled) {
        return;
    }
    const gfx::Point centroid = pinch.centroidInView(this);
    switch (pinch.state()) {
    case ui::GestureState::Began:
        d_->pinching = true;
        d_->pinchStartScale = d_->viewport.zoomScale;
        // The place that was under the fingers when they came down.
        d_->pinchAnchor = d_->viewport.mapPointForPoint(pinch.startCentroidInView(this));
        [[fallthrough]];
    case ui::GestureState::Changed: {
        // Ignores a pinch whose beginning was not taken, for instance because zooming was still
        // disabled then.
        if (!d_->pinching) {
            return;
        }
        beginRegionChange(false);
        // In a view 320 wide with the fingers at x 240 and scale 0.5, the anchor has to lie (240 -
        // 160) / 0.5 = 160 map points right of the centre, so the new centre is anchor.x - 160.
        MapViewport target = d_->viewport;
        // Limited before the centre is worked out. Otherwise the centre would belong to a scale
        // that is not used, and the map would slide sideways at the zoom limit.
        target.zoomScale =
            std::clamp(d_->pinchStartScale * pinch.scale(), MapViewport::minimumZoomScale(bounds().size),
                       MapViewport::kMaximumZoomScale);
        // The place under the fingers stays under them.
        target.center = {d_->pinchAnchor.x - (centroid.x - bounds().size.width / 2) / target.zoomScale,
                         d_->pinchAnchor.y - (centroid.y - bounds().size.height / 2) / target.zoomScale};
        applyViewport(target);
        break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
        if (!d_->pinching) {
            return;
        }
        // handlePan ignores its finger as long as this is set.
        d_->pinching = false;
        // A finger still down pans on from here, not from where it began.
        if (d_->pan->hasRecognized() && d_->pan->state() != ui::GestureState::Ended) {
            // The translation and the start centre are reset together; changing just one would
            // make the map jump at the next movement.
            d_->pan->setTranslation({0, 0}, this);
            d_->panStartCenter = d_->viewport.center;
        }
        if (d_->changing) {
            finishRegionChange(false, 0);
        }
        break;
    default:
        break;
    }
}

// Selects the annotation whose view was tapped, or clears the selection when bare map was tapped.
// A tap on something else in the container, such as the callout, does neither, and a disabled
// annotation view swallows the tap.
void MapView::handleTap(const std::shared_ptr<ui::View>& hit) {
    if (!hit) {
        return;
    }
    if (auto view = annotationViewContaining(hit.get())) {
        if (!view->isEnabled()) {
            return;
        }
        // views is keyed by bare pointer, so the shared pointer that selectAnnotation needs is
        // looked up in the list of annotations.
        for (const auto& [annotation, shown] : d_->views) {
            if (shown == view) {
                for (const auto& candidate : d_->annotations) {
                    if (candidate.get() == annotation && !isSelected(annotation)) {
                        selectAnnotation(candidate, true);
                        // Both loops end right after the selection, because the delegate may have
                        // changed both containers during it and the iterators may no longer be
                        // valid.
                        break;
                    }
                }
                break;
            }
        }
        return;
    }
    if (isMapSurface(hit.get())) {
        // A copy, because deselectAnnotation erases from the list being walked.
        const auto selected = d_->selected;
        for (const auto& annotation : selected) {
            deselectAnnotation(annotation, true);
        }
    }
}

// ---- annotations ---------------------------------------------------------------------------------

bool MapView::contains(const Annotation* annotation) const {
    // Compares identity: two annotations with the same place and title are still different ones.
    return std::any_of(d_->annotations.begin(), d_->annotations.end(),
                       [annotation](const auto& candidate) { return candidate.get() == annotation; });
}

bool MapView::isSelected(const Annotation* annotation) const {
    return std::any_of(d_->selected.begin(), d_->selected.end(),
                       [annotation](const auto& candidate) { return candidate.get() == annotation; });
}

void MapView::addAnnotation(const std::shared_ptr<Annotation>& annotation) {
    if (!annotation) {
        return;
    }
    // An annotation added again is not listed twice, but the update is still scheduled.
    // userLocationDidUpdate relies on this to have its view made or retired as the position moves.
    if (!contains(annotation.get())) {
        d_->annotations.push_back(annotation);
    }
    scheduleContentUpdate();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    for (const auto& annotation : annotations) {
        addAnnotation(annotation);
    }
}

// Deselects first, while the annotation still has its view, so that the delegate's deselect call
// gets one. The view is then retired.
void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
    if (!annotation || !contains(annotation.get())) {
        return;
    }
    const auto keep = self();
    if (isSelected(annotation.get())) {
        deselectAnnotation(annotation, false);
    }
    std::erase_if(d_->annotations, [&](const auto& candidate) { return candidate == annotation; });
    // Looked up after the deselection, since the delegate may have changed views during it.
    auto found = d_->views.find(annotation.get());
    if (found != d_->views.end()) {
        const auto view = found->second;
        // Taken out before it is retired, so that viewForAnnotation no longer finds a view that
        // may soon serve another annotation.
        d_->views.erase(found);
        retireAnnotationView(view);
    }
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
    for (const auto& annotation : annotations) {
        removeAnnotation(annotation);
    }
}

std::vector<std::shared_ptr<Annotation>> MapView::annotations() const {
    return d_->annotations;
}

std::vector<std::shared_ptr<Annotation>> MapView::annotationsInMapRect(const MapRect& rect) const {
    std::vector<std::shared_ptr<Annotation>> inside;
    for (const auto& annotation : d_->annotations) {
        const MapPoint point = mapPointForCoordinate(annotation->coordinate());
        // The rectangle may reach over the world's left or right edge, so the point is also tried
        // one world width to either side. With a rectangle from x 268435000 to 268436000, an
        // annotation at x 100 is found as 100 + 268435456 = 268435556.
        if (rect.contains(point) || rect.contains(MapPoint{point.x + MapRect::kWorldWidth, point.y}) ||
            rect.contains(MapPoint{point.x - MapRect::kWorldWidth, point.y})) {
            inside.push_back(annotation);
        }
    }
    return inside;
}

// Null when the annotation has no view at present, which includes listed ones far outside the
// visible part.
std::shared_ptr<AnnotationView>
MapView::viewForAnnotation(const std::shared_ptr<Annotation>& annotation) const {
    auto found = d_->views.find(annotation.get());
    return found == d_->views.end() ? nullptr : found->second;
}

// Hands out the view retired last and takes it off the queue, so that two annotations cannot get
// the same one. Null when none is waiting; the delegate then has to make a new view.
std::shared_ptr<AnnotationView>
MapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
    auto found = d_->reuse.find(identifier);
    if (found == d_->reuse.end() || found->second.empty()) {
        return nullptr;
    }
    auto view = found->second.back();
    found->second.pop_back();
    view->prepareForReuse();
    return view;
}

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
    return d_->selected;
}

// Makes this the only selected annotation and undoes the earlier selection first. Unknown and
// already selected annotations are ignored, so the delegate is not told twice.
void MapView::selectAnnotation(const std::shared_ptr<Annotation>& requested, bool animated) {
    // Held apart from the caller's: the delegate may add or remove annotations
    // while the earlier selection is undone, which moves the entries of the
    // map's own list under a reference into it.
    const std::shared_ptr<Annotation> annotation = requested;
    if (!annotation || !contains(annotation.get()) || isSelected(annotation.get())) {
        return;
    }
    const auto keep = self();
    const auto previous = d_->selected;
    for (const auto& other : previous) {
        deselectAnnotation(other, animated);
    }
    // Set before the view is made, because needsView keeps the view of a selected annotation even
    // far outside the visible part.
    d_->selected = {annotation};
    auto view = viewForAnnotation(annotation);
    if (!view) {
        // An annotation outside the margin has no view yet. It is made now and not in the next
        // update, because the delegate's select call needs it.
        view = makeAnnotationView(annotation);
        // Making the view asks the delegate, which may have removed the annotation; its view must
        // not be added then.
        if (!contains(annotation.get())) {
            return;
        }
        d_->views[annotation.get()] = view;
        d_->container->addSubview(view);
        positionAnnotationViews();
        if (auto delegate = d_->delegate.lock()) {
            delegate->mapViewDidAddAnnotationViews(*this, {view});
        }
    }
    view->setSelected(true, animated);
    // A missing title counts as an empty one. Either way there is no callout, but the annotation
    // is selected all the same.
    if (view->canShowCallout() && !annotation->title().value_or("").empty()) {
        showCallout(view);
    }
    if (auto delegate = d_->delegate.lock()) {
        delegate->mapViewDidSelectAnnotationView(*this, view);
    }
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated) {
    if (!annotation || !isSelected(annotation.get())) {
        return;
    }
    const auto keep = self();
    // Erased before the delegate is told, so that selectedAnnotations is already right during its
    // call and deselecting again from there does nothing.
    std::erase_if(d_->selected, [&](const auto& candidate) { return candidate == annotation; });
    const auto view = viewForAnnotation(annotation);
    if (view && d_->calloutOwner.lock() == view) {
        hideCallout();
    }
    if (view) {
        view->setSelected(false, animated);
        if (auto delegate = d_->delegate.lock()) {
            delegate->mapViewDidDeselectAnnotationView(*this, view);
        }
    }
    // The selection may have been all that kept the view; the update retires it if it lies outside
    // the margin.
    scheduleContentUpdate();
}

// Asks the delegate first and falls back to a position view or a pin, so there is a view in either
// case. Callers have to check afterwards that the annotation is still listed, since the delegate
// may have changed the list.
std::shared_ptr<AnnotationView> MapView::makeAnnotationView(const std::shared_ptr<Annotation>& annotation) {
    std::shared_ptr<AnnotationView> view;
    if (auto delegate = d_->delegate.lock()) {
        view = delegate->mapViewViewForAnnotation(*this, annotation);
    }
    if (!view) {
        if (annotation == d_->userLocation) {
            view = fnd::make<UserLocationView>(annotation);
        } else {
            auto pin = fnd::make<PinAnnotationView>(annotation, "");
            pin->setCanShowCallout(true);
            view = pin;
        }
    }
    // A view that comes without an annotation gets this one; an annotation set by the delegate is
    // left alone.
    if (!view->annotation()) {
        view->setAnnotation(annotation);
    }
    return view;
}

// Takes a view off the map and queues it under its reuse identifier. Callers have erased it from
// views beforehand.
void MapView::retireAnnotationView(const std::shared_ptr<AnnotationView>& view) {
    if (d_->calloutOwner.lock() == view) {
        hideCallout();
    }
    view->removeFromSuperview();
    // Done without animation and without a delegate call, so that a queued view does not come back
    // looking selected.
    view->setSelected(false, false);
    const std::string& identifier = view->reuseIdentifier();
    if (!identifier.empty()) {
        auto& queue = d_->reuse[identifier];
        // A view queued twice would be handed to two annotations. Once the queue is full the view
        // is just let go.
        if (queue.size() < kMapReuseLimit && std::find(queue.begin(), queue.end(), view) == queue.end()) {
            queue.push_back(view);
        }
    }
}

bool MapView::needsView(const Annotation& annotation) const {
    // Before its first location the user's annotation has no place on the map.
    if (&annotation == d_->userLocation.get() && !d_->userLocation->location()) {
        return false;
    }
    // The callout and the delegate's deselect call need the view, wherever the annotation lies.
    if (isSelected(&annotation)) {
        return true;
    }
    const gfx::Size size = bounds().size;
    // For a view of 320 by 480 points the margin is 480 * 0.5 + 64 = 304 points on each side. The
    // fixed part leaves a margin even around a tiny view.
    const double margin = std::max(size.width, size.height) * kMapViewMarginFactor + 64;
    const gfx::Point point = pointForMapPoint(mapPointForCoordinate(annotation.coordinate()));
    return point.x >= -margin && point.x <= size.width + margin && point.y >= -margin &&
           point.y <= size.height + margin;
}

// Turns many changes in a row into one update. The container is marked for layout and a job is
// posted; a layout that comes first already handles the annotations, and the posted job handles
// the overlays as well.
void MapView::scheduleContentUpdate() {
    if (d_->updating) {
        d_->updateAgain = true;
        return;
    }
    if (d_->container) {
        d_->container->setNeedsLayout();
    }
    if (d_->updateScheduled) {
        return;
    }
    const std::weak_ptr<ui::View> weak = weak_from_this();
    // Returning before the flag is set matters: with the flag set and no job to clear it, no later
    // update would be posted.
    if (weak.expired()) {
        return;
    }
    d_->updateScheduled = true;
    fnd::MainLoop::main().post([weak] {
        if (auto map = std::static_pointer_cast<MapView>(weak.lock())) {
            // Cleared before the update runs, so that changes made during it can schedule another.
            map->d_->updateScheduled = false;
            map->updateContent();
        }
    });
}

// Overlay views come before their tiles, because a tile can be requested only for a view that
// exists.
void MapView::updateContent() {
    updateAnnotationViews();
    updateOverlayViews();
    for (const auto& overlay : d_->overlays) {
        if (auto view = viewForOverlay(overlay)) {
            requestVisibleOverlayTiles(view);
        }
    }
}

// Brings the views into line with the annotations: it retires views of removed annotations, makes
// those that are now needed, retires those that are not, then places them and tells the delegate.
void MapView::updateAnnotationViews() {
    // Reached when a delegate call or the container's layout leads back here. Working on the same
    // containers would invalidate the outer run's iterators, so this just asks it for another
    // round.
    if (d_->updating) {
        d_->updateAgain = true;
        return;
    }
    const auto keep = self();
    d_->updating = true;
    // The delegate may add and remove annotations while it makes views; a few
    // rounds take that in.
    for (int round = 0; round < 4; ++round) {
        // Cleared at the start, so that only changes made during this round call for the next. The
        // fixed number of rounds keeps a delegate that changes something each time from holding up
        // the main loop.
        d_->updateAgain = false;
        std::vector<std::shared_ptr<AnnotationView>> added;
        std::unordered_set<const Annotation*> present;
        for (const auto& annotation : d_->annotations) {
            present.insert(annotation.get());
        }
        std::vector<std::shared_ptr<AnnotationView>> gone;
        // Views to retire are collected first, so that their removal from the container runs no
        // other code while this iterator is in use.
        for (auto it = d_->views.begin(); it != d_->views.end();) {
            if (!present.contains(it->first)) {
                gone.push_back(it->second);
                it = d_->views.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& view : gone) {
            retireAnnotationView(view);
        }
        // A copy, because the delegate can add and remove annotations from within
        // makeAnnotationView.
        const auto annotations = d_->annotations;
        for (const auto& annotation : annotations) {
            const bool need = needsView(*annotation);
            auto found = d_->views.find(annotation.get());
            if (need && found == d_->views.end()) {
                auto view = makeAnnotationView(annotation);
                // Checked again after the delegate's call: it may have removed the annotation, or
                // selected it, in which case selectAnnotation has already put a view in place.
                if (!contains(annotation.get()) || d_->views.contains(annotation.get())) {
                    continue;
                }
                d_->views[annotation.get()] = view;
                d_->container->addSubview(view);
                added.push_back(view);
            } else if (!need && found != d_->views.end()) {
                const auto view = found->second;
                d_->views.erase(found);
                retireAnnotationView(view);
            }
        }
        // Comes before the delegate hears of the new views, so that it finds them in their places,
        // for instance to animate them in.
        positionAnnotationViews();
        if (!added.empty()) {
            if (auto delegate = d_->delegate.lock()) {
                delegate->mapViewDidAddAnnotationViews(*this, added);
            }
        }
        if (!d_->updateAgain) {
            break;
        }
    }
    d_->updating = false;
}

// Moves the views that exist but makes and retires none, so it asks the delegate nothing and can
// run at each step of a drag.
void MapView::positionAnnotationViews() {
    for (const auto& annotation : d_->annotations) {
        auto found = d_->views.find(annotation.get());
        if (found == d_->views.end()) {
            continue;
        }
        AnnotationView& view = *found->second;
        const gfx::Point point = pointForMapPoint(mapPointForCoordinate(annotation->coordinate()));
        view.setCenter(point + view.centerOffset());
    }
    if (auto owner = d_->calloutOwner.lock(); owner && d_->callout) {
        const gfx::Rect anchor = owner->frame();
        // The callout's bottom middle goes to the top middle of its owner, shifted by the owner's
        // offset. With an owner from x 100 to 132 and top 200, no offset, and a callout of 180 by
        // 50, the tip is at 116, 200 and the callout's origin at 26, 150.
        const gfx::Point tip{anchor.midX() + owner->calloutOffset().x,
                             anchor.minY() + owner->calloutOffset().y};
        const gfx::Size size = d_->callout->bounds().size;
        d_->callout->setFrame({tip.x - size.width / 2, tip.y - size.height, size.width, size.height});
        // Annotation views added after the callout would otherwise lie over it.
        d_->container->bringSubviewToFront(d_->callout);
    }
}

// Updates the content directly instead of waiting for the posted job.
void MapView::layoutSubviews() {
    d_->container->setFrame(bounds());
    updateContent();
}

void MapView::showCallout(const std::shared_ptr<AnnotationView>& view) {
    // Comes first to take the targets off the former owner's accessories; without it a control
    // that is shown again would report each tap twice.
    hideCallout();
    if (!d_->callout) {
        d_->callout = fnd::make<StandardCalloutView>();
    }
    d_->callout->showFor(*view, bounds().size.width - 20);
    d_->calloutOwner = view;
    const std::weak_ptr<ui::View> weakMap = weak_from_this();
    // The accessory controls may live longer than the map or the annotation view, so their action
    // holds both weakly and checks them when tapped.
    const std::weak_ptr<ui::View> weakView = view;
    for (const auto& accessory : {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()}) {
        auto control = std::dynamic_pointer_cast<ui::Control>(accessory);
        // Covers a side without an accessory too, since casting a null pointer gives null.
        if (!control) {
            continue;
        }
        const auto id = control->addTarget(
            [weakMap, weakView](ui::Control& sender) {
                auto map = std::static_pointer_cast<MapView>(weakMap.lock());
                auto annotationView = std::static_pointer_cast<AnnotationView>(weakView.lock());
                if (!map || !annotationView) {
                    return;
                }
                if (auto delegate = map->d_->delegate.lock()) {
                    delegate->mapViewAnnotationViewCalloutAccessoryControlTapped(*map, *annotationView,
                                                                                 sender);
                }
            },
            ui::ControlEvent::TouchUpInside);
        d_->accessoryActions.emplace_back(control, id);
    }
    // calloutOwner is already set at this point; positionAnnotationViews needs it to place the
    // callout.
    d_->container->addSubview(d_->callout);
    positionAnnotationViews();
}

// Can be called when no callout is shown. The callout view itself is kept for the next
// showCallout.
void MapView::hideCallout() {
    for (const auto& [weak, id] : d_->accessoryActions) {
        if (auto control = weak.lock()) {
            control->removeTarget(id);
        }
    }
    d_->accessoryActions.clear();
    d_->calloutOwner.reset();
    if (d_->callout) {
        d_->callout->removeFromSuperview();
    }
}

// ---- hit testing ---------------------------------------------------------------------------------

bool MapView::isMapSurface(const ui::View* view) const {
    // Counts as bare map for handleTap: the map itself or the container that covers it and holds
    // the annotation views.
    return view && (view == this || view == d_->container.get());
}

// Climbs from the touched view to the container's direct child, so that a tap on a label or image
// inside an annotation view counts for that view. The result is null when the climb does not meet
// the container, or when the child is not an annotation view.
std::shared_ptr<AnnotationView> MapView::annotationViewContaining(const ui::View* view) const {
    const ui::View* container = d_->container.get();
    for (const ui::View* current = view; current; current = current->superview().get()) {
        auto parent = current->superview();
        if (parent.get() == container) {
            auto found = std::const_pointer_cast<ui::View>(current->weak_from_this().lock());
            return std::dynamic_pointer_cast<AnnotationView>(found);
        }
        if (!parent) {
            break;
        }
    }
    return nullptr;
}

// ---- the user's position -------------------------------------------------------------------------

bool MapView::showsUserLocation() const {
    return d_->showsUserLocation;
}

// Switching on starts a location manager, while the annotation is added only with the first
// location, in userLocationDidUpdate. Switching off drops manager and listener and removes the
// annotation but keeps the UserLocation object.
void MapView::setShowsUserLocation(bool shows) {
    if (shows == d_->showsUserLocation) {
        return;
    }
    // Set before the manager starts, because userLocationDidUpdate ignores locations while it is
    // false.
    d_->showsUserLocation = shows;
    if (shows) {
        if (!d_->userLocation) {
            d_->userLocation = std::make_shared<UserLocation>();
        }
        d_->locationListener = std::make_shared<LocationListener>(weak_from_this());
        d_->locationManager = fnd::make<LocationManager>();
        // The listener has to be in place before updates start, or the first location could be
        // missed.
        d_->locationManager->setDelegate(d_->locationListener);
        d_->locationManager->startUpdatingLocation();
        d_->userLocation->setUpdating(true);
        return;
    }
    if (d_->locationManager) {
        d_->locationManager->stopUpdatingLocation();
    }
    d_->locationManager.reset();
    d_->locationListener.reset();
    if (d_->userLocation) {
        d_->userLocation->setUpdating(false);
        removeAnnotation(d_->userLocation);
    }
}

// Makes the object on demand, so callers get one even before the position is switched on.
const std::shared_ptr<UserLocation>& MapView::userLocation() const {
    if (!d_->userLocation) {
        d_->userLocation = std::make_shared<UserLocation>();
    }
    return d_->userLocation;
}

bool MapView::isUserLocationVisible() const {
    // Needs a known location as well; after that the position's point decides, not the size of its
    // view.
    if (!d_->showsUserLocation || !d_->userLocation || !d_->userLocation->location()) {
        return false;
    }
    const gfx::Point point = pointForMapPoint(mapPointForCoordinate(d_->userLocation->coordinate()));
    return bounds().contains(point);
}

void MapView::userLocationDidUpdate() {
    // A location that is still delivered after switching off must not bring the annotation back.
    if (!d_->showsUserLocation) {
        return;
    }
    // Adds the annotation with the first location and later just schedules an update; the call
    // after it moves an existing view at once.
    addAnnotation(d_->userLocation);
    positionAnnotationViews();
}

// ---- overlays ------------------------------------------------------------------------------------

void MapView::addOverlay(const std::shared_ptr<Overlay>& overlay) {
    insertOverlay(overlay, d_->overlays.size());
}

void MapView::addOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays) {
    for (const auto& overlay : overlays) {
        addOverlay(overlay);
    }
}

// The place in the list is the drawing order, with the first overlay at the bottom. An overlay
// that is already listed keeps its place.
void MapView::insertOverlay(const std::shared_ptr<Overlay>& overlay, size_t index) {
    if (!overlay || std::find(d_->overlays.begin(), d_->overlays.end(), overlay) != d_->overlays.end()) {
        return;
    }
    // An index past the end appends: 10 in a list of 3 becomes 3.
    d_->overlays.insert(d_->overlays.begin() + static_cast<long>(std::min(index, d_->overlays.size())),
                        overlay);
    scheduleContentUpdate();
    setNeedsDisplay();
}

void MapView::removeOverlay(const std::shared_ptr<Overlay>& overlay) {
    auto at = std::find(d_->overlays.begin(), d_->overlays.end(), overlay);
    if (at == d_->overlays.end()) {
        return;
    }
    d_->overlays.erase(at);
    // Forgotten, so that the delegate is asked again if the overlay is added later.
    d_->overlaysAsked.erase(overlay.get());
    auto found = d_->overlayViews.find(overlay.get());
    if (found != d_->overlayViews.end()) {
        const OverlayView* view = found->second.get();
        found->second->setInvalidationHandler(nullptr);
        // A job still drawing for this view finds its entry gone when it reports back, and its
        // picture is dropped.
        std::erase_if(d_->overlayTiles, [view](const auto& entry) { return entry.first.view == view; });
        d_->overlayViews.erase(found);
    }
    setNeedsDisplay();
}

void MapView::removeOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays) {
    for (const auto& overlay : overlays) {
        removeOverlay(overlay);
    }
}

const std::vector<std::shared_ptr<Overlay>>& MapView::overlays() const {
    return d_->overlays;
}

// Null until updateOverlayViews has asked the delegate, and afterwards too if it gave no view;
// such an overlay stays listed but is not drawn.
std::shared_ptr<OverlayView> MapView::viewForOverlay(const std::shared_ptr<Overlay>& overlay) const {
    auto found = d_->overlayViews.find(overlay.get());
    return found == d_->overlayViews.end() ? nullptr : found->second;
}

void MapView::updateOverlayViews() {
    const auto overlays = d_->overlays;
    for (const auto& overlay : overlays) {
        if (d_->overlaysAsked.contains(overlay.get())) {
            continue;
        }
        // Marked before the call, because the delegate may cause another update that comes back
        // here and would ask a second time.
        d_->overlaysAsked.insert(overlay.get());
        std::shared_ptr<OverlayView> view;
        if (auto delegate = d_->delegate.lock()) {
            view = delegate->mapViewViewForOverlay(*this, overlay);
        }
        // The delegate may have removed the overlay during its call, and a view stored then would
        // be left over.
        if (!view || std::find(d_->overlays.begin(), d_->overlays.end(), overlay) == d_->overlays.end()) {
            continue;
        }
        const std::weak_ptr<ui::View> weak = weak_from_this();
        // A bare pointer, since the view holds the handler and a shared one would keep the view
        // alive through itself. overlayNeedsDisplay only compares it with the known views, so it
        // may be out of date by then.
        const OverlayView* raw = view.get();
        view->setInvalidationHandler([weak, raw](const MapRect& rect, std::optional<double>) {
            // Posted, because overlay views draw on the work queue and a redraw may be asked for
            // from there.
            fnd::MainLoop::main().post([weak, raw, rect] {
                if (auto map = std::static_pointer_cast<MapView>(weak.lock())) {
                    map->overlayNeedsDisplay(raw, rect);
                }
            });
        });
        d_->overlayViews[overlay.get()] = view;
        setNeedsDisplay();
    }
}

// Drops the view's tiles that meet rect and requests the visible ones anew. The entries are
// erased, so a job still drawing an old state finds no entry, or one with a newer job number, and
// its picture is ignored.
void MapView::overlayNeedsDisplay(const OverlayView* view, const MapRect& rect) {
    const bool known = std::any_of(d_->overlayViews.begin(), d_->overlayViews.end(),
                                   [view](const auto& entry) { return entry.second.get() == view; });
    if (!known) {
        return;
    }
    std::erase_if(d_->overlayTiles, [&](const auto& entry) {
        if (entry.first.view != view) {
            return false;
        }
        // A null rectangle stands for the whole overlay.
        if (rect.isNull()) {
            return true;
        }
        const TileKey key{MapType::Standard, entry.first.zoom, entry.first.x, entry.first.y, 1};
        // Tiles are stored by their place within the world, while rect may reach past its edge, so
        // rect is tried one world width to either side as well.
        const MapRect tile = key.mapRect();
        return tile.intersects(rect) || tile.intersects(rect.offsetBy(MapRect::kWorldWidth, 0)) ||
               tile.intersects(rect.offsetBy(-MapRect::kWorldWidth, 0));
    });
    for (const auto& [overlay, shown] : d_->overlayViews) {
        if (shown.get() == view) {
            requestVisibleOverlayTiles(shown);
            break;
        }
    }
    setNeedsDisplay();
}

// ---- drawing -------------------------------------------------------------------------------------

int MapView::tileZoom() const {
    // Rounding up prefers shrinking a finer tile to stretching a coarser one. Scale 1 gives 19.8
    // and so zoom 20, which serves scales above 2^-0.8 (about 0.57) up to 2^0.2 (about 1.15).
    const double level = 20 + std::log2(d_->viewport.zoomScale) - kMapTileZoomBias;
    return std::clamp(static_cast<int>(std::ceil(level)), 0, kMapMaxTileZoom);
}

namespace {

// Both ends are included. The default has last below first, so loops over it do not run.
struct TileRange {
    long firstX = 0;
    long lastX = -1;
    long firstY = 0;
    long lastY = -1;
};

TileRange tilesCovering(const MapRect& visible, int zoom) {
    const double width = TileKey::tileMapWidth(zoom);
    const long count = 1L << zoom;
    TileRange range;
    // Columns may be negative or lie past the last one where the view shows the world's edge;
    // TileKey::wrapped brings them back. Rows do not repeat and are cut to the world.
    range.firstX = static_cast<long>(std::floor(visible.minX() / width));
    // Leaves out a tile that is touched only at its edge: with tiles 256 wide, 0 to 512 gives
    // columns 0 and 1, and 0 to 513 adds column 2.
    range.lastX = static_cast<long>(std::ceil(visible.maxX() / width)) - 1;
    range.firstY = std::max(0L, static_cast<long>(std::floor(visible.minY() / width)));
    range.lastY = std::min(count - 1, static_cast<long>(std::ceil(visible.maxY() / width)) - 1);
    return range;
}

} // namespace

// Tells whether the visible part can be drawn from finished tiles, and requests those that are
// missing. It goes through the whole range without stopping at the first gap, so that one call
// sets them all going.
bool MapView::visibleTilesReady() {
    // Layout and content come first, because the range depends on the final bounds and an overlay
    // whose view is not made yet would not be waited for.
    layoutIfNeeded();
    updateContent();
    const int zoom = tileZoom();
    const TileRange range = tilesCovering(visibleMapRect(), zoom);
    const double scale = fnd::Device::scale();
    bool ready = true;
    const std::weak_ptr<ui::View> weak = weak_from_this();
    for (long y = range.firstY; y <= range.lastY; ++y) {
        for (long x = range.firstX; x <= range.lastX; ++x) {
            const TileKey key{d_->type, zoom, x, y, scale};
            if (!BaseMapTiles::shared().cachedTile(key)) {
                ready = false;
                BaseMapTiles::shared().requestTile(key, [weak] {
                    if (auto map = weak.lock()) {
                        map->setNeedsDisplay();
                    }
                });
            }
            for (const auto& overlay : d_->overlays) {
                auto view = viewForOverlay(overlay);
                if (view && !requestOverlayTile(view, zoom, x, y)) {
                    ready = false;
                }
            }
        }
    }
    return ready;
}

// Paints from the bottom up. Both tile passes get the same zoom, because drawOverlayTiles skips
// the places that drawBaseTiles has composed.
void MapView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
    // Stays visible where not even a coarser tile is cached. composedTile uses the same colours,
    // so that its pictures match.
    context.setFillColor(d_->type == MapType::Standard ? BaseMapStyle::sea() : BaseMapStyle::space());
    context.fillRect(bounds());
    const int zoom = tileZoom();
    drawBaseTiles(context, zoom);
    drawOverlayTiles(context, zoom);
    drawAttribution(context);
}

// The place names' credit, in the bottom-left corner wherever names can
// show, over the map's layers so that it stays readable.
void MapView::drawAttribution(gfx::DrawingContext& context) {
    const gfx::Rect box = attributionRect();
    if (box.isNull()) {
        return;
    }
    context.setFillColor(BaseMapStyle::attributionBackground());
    context.fillRoundedRect(box, 3);
    // The inset takes back the 6 and 2 points that attributionRect adds to the text's width and
    // height.
    context.drawText(PlaceNames::kAttribution, box.insetBy(3, 1), attributionStyle());
}

// Null where no credit is drawn: on the satellite map, and in a view too small for the box.
gfx::Rect MapView::attributionRect() const {
    if (d_->type == MapType::Satellite) {
        return gfx::Rect::null();
    }
    if (d_->attributionSize.width <= 0) {
        d_->attributionSize = gfx::TextLayout::measure(PlaceNames::kAttribution, attributionStyle());
    }
    const gfx::Size text = d_->attributionSize;
    // In a view 480 high with text 10 high, the box starts at 480 - 4 - 10 - 2 = 464 and is 12
    // high, which leaves 4 points below it.
    const gfx::Rect box(kMapAttributionInset, bounds().height() - kMapAttributionInset - text.height - 2,
                        text.width + 6, text.height + 2);
    if (box.minY() < 0 || box.maxX() > bounds().width()) {
        return gfx::Rect::null();
    }
    return box;
}

// Fills each visible place with the composed picture, else the plain tile, else part of a coarser
// one.
void MapView::drawBaseTiles(gfx::DrawingContext& context, int zoom) {
    const TileRange range = tilesCovering(visibleMapRect(), zoom);
    const double deviceScale = context.baseScale();
    const double tileScale = fnd::Device::scale();
    const std::weak_ptr<ui::View> weak = weak_from_this();
    BaseMapTiles& tiles = BaseMapTiles::shared();
    // composedTile marks the pictures used in this frame and the others are erased at the end.
    // After this pass an entry therefore means that the place's overlays are already drawn, which
    // drawOverlayTiles relies on.
    for (auto& [place, composed] : d_->composedTiles) {
        composed.shown = false;
    }
    for (long y = range.firstY; y <= range.lastY; ++y) {
        for (long x = range.firstX; x <= range.lastX; ++x) {
            const TileKey key{d_->type, zoom, x, y, tileScale};
            // The column is not wrapped here, so a copy of the world past its edge is drawn beside
            // it and not on top of it.
            const gfx::Rect rect =
                snappedToPixels(d_->viewport.rectForMapRectInPlace(key.mapRect()), deviceScale);
            if (auto image = tiles.cachedTile(key)) {
                if (auto composed = d_->composedTile(context, key, image, rect)) {
                    context.drawImage(*composed, rect);
                } else {
                    context.drawImage(*image, rect);
                }
                continue;
            }
            tiles.requestTile(key, [weak] {
                if (auto map = weak.lock()) {
                    map->setNeedsDisplay();
                }
            });
            // A coarser tile stands in until this one comes.
            TileKey coarser = key.wrapped();
            for (int level = 0; level < kMapFallbackLevels && coarser.zoom > 0; ++level) {
                // Each step covers twice the width, so after three steps the place shows an eighth
                // of the tile's side, enlarged.
                coarser = coarser.parent();
                if (auto image = tiles.cachedTile(coarser)) {
                    auto guard = context.savedState();
                    // The coarser tile covers neighbouring places too and would paint over what is
                    // already drawn there.
                    context.clipToRect(rect);
                    const MapRect own = key.mapRect();
                    const MapRect wrappedOwn = key.wrapped().mapRect();
                    // The parent comes from the wrapped key, so it is moved to the copy of the
                    // world being drawn. At zoom 2 there are 4 columns and column -1 wraps to 3:
                    // the offset is -1 - 3 = -4 tiles, one world width to the left.
                    const MapRect parent = coarser.mapRect().offsetBy(own.minX() - wrappedOwn.minX(), 0);
                    context.drawImage(*image, d_->viewport.rectForMapRectInPlace(parent));
                    break;
                }
            }
        }
    }
    std::erase_if(d_->composedTiles, [](const auto& entry) { return !entry.second.shown; });
}

// Laying a half-transparent layer over the map blends every pixel of it
// again in every frame. Blended once into a picture of the place, a frame
// copies the place's pixels instead. Only where that gives the very pixels
// the map would blend: whole device pixels, no stretching, an opaque
// background, nothing translucent or shadowed. Null elsewhere, and while a
// layer's tile for the place is still on its way.
std::shared_ptr<gfx::Image> MapView::State::composedTile(gfx::DrawingContext& context, const TileKey& key,
                                                         const std::shared_ptr<gfx::Image>& base,
                                                         const gfx::Rect& rect) {
    // Without overlays there is nothing to blend. A context alpha or shadow acts on each image
    // drawn, so one picture would look different from its separate layers.
    if (overlays.empty() || context.alpha() < 1 || context.shadow()) {
        return nullptr;
    }
    const gfx::Color background = type == MapType::Standard ? BaseMapStyle::sea() : BaseMapStyle::space();
    const double scale = context.baseScale();
    const gfx::AffineTransform transform = context.currentTransform();
    // Leaves room for products that miss a whole number by a rounding error.
    const auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    const double width = rect.size.width * scale;
    const double height = rect.size.height * scale;
    if (background.alpha() < 1 || transform.a != 1 || transform.b != 0 || transform.c != 0 ||
        transform.d != 1 || !whole((rect.minX() + transform.tx) * scale) ||
        !whole((rect.minY() + transform.ty) * scale) || !whole(width) || !whole(height)) {
        return nullptr;
    }
    const int pixelWidth = static_cast<int>(std::lround(width));
    const int pixelHeight = static_cast<int>(std::lround(height));
    const auto fits = [&](const gfx::Image& image) {
        return image.pixelWidth() == pixelWidth && image.pixelHeight() == pixelHeight;
    };
    if (!fits(*base)) {
        return nullptr;
    }
    // Overlay tiles are stored under the wrapped column, so the lookups below need it.
    const TileKey wrapped = TileKey{MapType::Standard, key.zoom, key.x, key.y, 1}.wrapped();
    const MapRect tileRect = wrapped.mapRect();
    std::vector<std::shared_ptr<gfx::Image>> layers;
    for (const auto& overlay : overlays) {
        auto found = overlayViews.find(overlay.get());
        if (found == overlayViews.end() || !found->second) {
            continue;
        }
        const auto& view = found->second;
        // drawOverlayTiles applies the view's alpha as it draws, while the picture is blended at
        // full strength.
        if (view->alpha() < 1) {
            return nullptr;
        }
        auto tile = overlayTiles.find({view.get(), key.zoom, wrapped.x, wrapped.y});
        // No entry means either that the overlay does not reach this place, which adds no layer,
        // or that its tile has not been requested yet, and then the place is not ready.
        if (tile == overlayTiles.end()) {
            const MapRect bounding = overlay->boundingMapRect();
            const bool meets = bounding.intersects(tileRect) ||
                               bounding.intersects(tileRect.offsetBy(MapRect::kWorldWidth, 0)) ||
                               bounding.intersects(tileRect.offsetBy(-MapRect::kWorldWidth, 0));
            if (meets) {
                return nullptr;
            }
            continue;
        }
        if (tile->second.status == OverlayTileStatus::Pending) {
            return nullptr;
        }
        // An Empty tile has no image and adds no layer.
        if (tile->second.image) {
            if (!fits(*tile->second.image)) {
                return nullptr;
            }
            layers.push_back(tile->second.image);
        }
    }
    // The base tile alone serves; a copy of it would only take memory.
    if (layers.empty()) {
        return nullptr;
    }
    // Entered after the last refusal, so that refused places get no new entry. The column is
    // unwrapped here: the same tile can be on screen in two copies of the world, and each is
    // rounded to pixels separately.
    ComposedMapTile& composed = composedTiles[{nullptr, key.zoom, key.x, key.y}];
    composed.shown = true;
    // Compares images by address and order, so a redrawn overlay tile or a changed order of
    // overlays makes a new picture. Otherwise the one from the last frame serves again.
    if (!composed.image || composed.base != base || composed.layers != layers || !fits(*composed.image)) {
        // Sized from whole pixels: 512 pixels at scale 2 give a canvas of 256 points.
        gfx::ImageContext canvas({pixelWidth / scale, pixelHeight / scale}, scale);
        gfx::DrawingContext& picture = canvas.context();
        const gfx::Rect bounds(0, 0, pixelWidth / scale, pixelHeight / scale);
        picture.setFillColor(background);
        picture.fillRect(bounds);
        picture.drawImage(*base, bounds);
        for (const auto& layer : layers) {
            picture.drawImage(*layer, bounds);
        }
        composed.base = base;
        composed.layers = std::move(layers);
        composed.image = canvas.makeImage();
    }
    return composed.image;
}

// Returns true when there is nothing to wait for: the overlay does not reach the tile, or its job
// has answered, even with nothing drawn. Otherwise returns false and starts a job unless one is
// under way. True does not promise an entry in overlayTiles.
bool MapView::requestOverlayTile(const std::shared_ptr<OverlayView>& view, int zoom, long x, long y) {
    const TileKey tileKey = TileKey{MapType::Standard, zoom, x, y, 1}.wrapped();
    const MapRect tileRect = tileKey.mapRect();
    // A view without an overlay gets the null rectangle, which meets no tile.
    const MapRect bounding = view->overlay() ? view->overlay()->boundingMapRect() : MapRect::null();
    const bool meets = bounding.intersects(tileRect) ||
                       bounding.intersects(tileRect.offsetBy(MapRect::kWorldWidth, 0)) ||
                       bounding.intersects(tileRect.offsetBy(-MapRect::kWorldWidth, 0));
    if (!meets) {
        return true;
    }
    const OverlayTileKey key{view.get(), zoom, tileKey.x, tileKey.y};
    auto found = d_->overlayTiles.find(key);
    if (found != d_->overlayTiles.end()) {
        return found->second.status != OverlayTileStatus::Pending;
    }
    const unsigned long job = ++d_->overlayJobs;
    // Entered before the job is submitted, so that further requests find it Pending and start no
    // second job.
    d_->overlayTiles[key] = OverlayTile{OverlayTileStatus::Pending, nullptr, job};
    const double scale = fnd::Device::scale();
    // Points per map point: a tile 256 points wide that spans 512 map points would have scale 0.5.
    const double zoomScale = TileKey::kTilePoints / tileRect.size.width;
    const std::weak_ptr<ui::View> weak = weak_from_this();
    // The job holds the view itself, so that it lasts until the drawing is done, but the map only
    // weakly.
    TileWorkQueue::shared().submit([weak, view, key, tileRect, zoomScale, scale, job] {
        std::shared_ptr<gfx::Image> image;
        if (view->canDrawMapRect(tileRect, zoomScale)) {
            gfx::ImageContext canvas({TileKey::kTilePoints, TileKey::kTilePoints}, scale);
            gfx::DrawingContext& context = canvas.context();
            const MapPoint origin = view->mapPointForPoint({0, 0});
            context.scale(zoomScale, zoomScale);
            // Lets the view draw in its own coordinates, whose zero lies at origin. With origin.x
            // 1000, a tile starting at 900 and scale 0.5, the view's x 20 lands at (20 + 1000 -
            // 900) * 0.5 = 60 on the tile.
            context.translate(origin.x - tileRect.minX(), origin.y - tileRect.minY());
            view->drawMapRect(tileRect, zoomScale, context);
            image = canvas.makeImage();
        }
        // The result is stored on the main loop, where the map reads and changes its tiles; the
        // drawing itself does not touch them.
        fnd::MainLoop::main().post([weak, key, image, job] {
            auto map = std::static_pointer_cast<MapView>(weak.lock());
            if (!map) {
                return;
            }
            auto tile = map->d_->overlayTiles.find(key);
            if (tile == map->d_->overlayTiles.end() || tile->second.job != job) {
                return;
            }
            tile->second.status = image ? OverlayTileStatus::Drawn : OverlayTileStatus::Empty;
            tile->second.image = image;
            map->setNeedsDisplay();
        });
    });
    return false;
}

// Draws one overlay after the other, so that later ones lie over earlier ones.
void MapView::drawOverlayTiles(gfx::DrawingContext& context, int zoom) {
    if (d_->overlays.empty()) {
        return;
    }
    const TileRange range = tilesCovering(visibleMapRect(), zoom);
    const double deviceScale = context.baseScale();
    for (const auto& overlay : d_->overlays) {
        auto view = viewForOverlay(overlay);
        if (!view) {
            continue;
        }
        const double alpha = view->alpha();
        for (long y = range.firstY; y <= range.lastY; ++y) {
            for (long x = range.firstX; x <= range.lastX; ++x) {
                // Also starts the jobs for missing tiles; each brings a redraw when its answer is
                // stored.
                if (requestOverlayTile(view, zoom, x, y)) {
                    const TileKey key = TileKey{MapType::Standard, zoom, x, y, 1};
                    const TileKey wrapped = key.wrapped();
                    auto tile = d_->overlayTiles.find({view.get(), zoom, wrapped.x, wrapped.y});
                    // There is no entry where the overlay does not reach, and no image where it
                    // had nothing to draw. A composed place already holds its overlays, and
                    // drawing a half-transparent one again would make it stronger.
                    if (tile == d_->overlayTiles.end() || !tile->second.image ||
                        d_->composedTiles.contains({nullptr, zoom, x, y})) {
                        continue;
                    }
                    // Restores the context at the end of the scope, so that one overlay's alpha
                    // does not carry over to the next tile.
                    auto guard = context.savedState();
                    context.setAlpha(context.alpha() * alpha);
                    context.drawImage(
                        *tile->second.image,
                        snappedToPixels(d_->viewport.rectForMapRectInPlace(key.mapRect()), deviceScale));
                }
            }
        }
    }
    forgetOverlayTilesOfOtherZooms(zoom);
}

// Starts the jobs ahead of the next drawing, so that tiles can be ready sooner. A map with empty
// bounds shows no tiles and requests none.
void MapView::requestVisibleOverlayTiles(const std::shared_ptr<OverlayView>& view) {
    if (!view || bounds().isEmpty()) {
        return;
    }
    const int zoom = tileZoom();
    forgetOverlayTilesOfOtherZooms(zoom);
    const TileRange range = tilesCovering(visibleMapRect(), zoom);
    for (long y = range.firstY; y <= range.lastY; ++y) {
        for (long x = range.firstX; x <= range.lastX; ++x) {
            requestOverlayTile(view, zoom, x, y);
        }
    }
}

// Tiles of other zooms are not shown again soon; they go.
void MapView::forgetOverlayTilesOfOtherZooms(int zoom) {
    std::erase_if(d_->overlayTiles, [zoom](const auto& entry) {
        // Pending entries stay until their job answers, so that going back to that zoom finds the
        // job under way and does not start another. Once answered, they go with the next call for
        // a different zoom.
        return entry.first.zoom != zoom && entry.second.status != OverlayTileStatus::Pending;
    });
}

} // namespace maps
