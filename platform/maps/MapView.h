#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/EdgeInsets.h"
#include "platform/maps/CoordinateRegion.h"
#include "platform/maps/MapRect.h"
#include "platform/maps/MapType.h"
#include "platform/ui/View.h"

namespace ui {
class PanGestureRecognizer;
class PinchGestureRecognizer;
} // namespace ui

namespace maps {

class Annotation;
class AnnotationView;
class MapViewDelegate;
class Overlay;
class OverlayView;
class UserLocation;

// A map of the Web-Mercator world (MapRect::world(), 2^28 map points wide)
// drawn from the offline base map, with annotation views placed on their
// coordinates, overlays drawn over the base map, and the user's position.
//
// The shown part is a centre and a zoom scale (view points per map point);
// region, centre and visible map rect are views of it. Code moves it
// (animated or not) and so do the user's fingers: a drag pans, two fingers
// pinch-zoom. Each change is reported to the delegate as a will/did pair.
// The world wraps east to west; north and south it ends at about 85.05
// degrees, and the map never shows beyond those edges while the world is
// taller than the view.
//
// Base-map tiles and overlay tiles are drawn on drawing threads and appear
// as they come in; until then a coarser tile stands in, or the sea.
// visibleTilesReady() asks for what the present view needs and says whether
// it is all there, so that tests and screenshots can wait for it with the
// main loop's pumpUntil().
//
// Main thread only.
class MapView : public ui::View {
public:
    explicit MapView(fnd::Passkey, const gfx::Rect& frame = {});
    ~MapView() override;

    std::string className() const override;
    // The world moves under the user's fingers: markers past the edges are
    // out of sight, not cut off.
    bool pansContent() const override { return true; }

    // Not owned.
    std::shared_ptr<MapViewDelegate> delegate() const;
    void setDelegate(std::weak_ptr<MapViewDelegate> delegate);

    MapType mapType() const;
    void setMapType(MapType type);

    // ---- the shown part -------------------------------------------------------------
    CoordinateRegion region() const;
    // Shows at least the region around its centre, zoomed as far in as the
    // view's size allows. Throws InvalidRegionError for an invalid region
    // (see isValidRegion), and the map stays where it is.
    void setRegion(const CoordinateRegion& region, bool animated = false);
    // The region setRegion would show for `region`; throws like it.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    Coordinate centerCoordinate() const;
    // Keeps the zoom. Throws InvalidRegionError for a coordinate off the globe.
    void setCenterCoordinate(const Coordinate& center, bool animated = false);
    MapRect visibleMapRect() const;
    void setVisibleMapRect(const MapRect& rect, bool animated = false);
    // Shows `rect` within the view less `padding`. Throws InvalidRegionError
    // for a null or non-finite rectangle.
    void setVisibleMapRect(const MapRect& rect, const gfx::EdgeInsets& padding, bool animated);
    MapRect mapRectThatFits(const MapRect& rect, const gfx::EdgeInsets& padding = {}) const;
    // Moves the map the least, keeping the zoom, so that `rect` (in this
    // view's points: a callout beside its marker, say) lies inside the view
    // less `margins`; an axis along which it cannot fit stays as it is.
    // Whether the map moved.
    bool moveToShow(const gfx::Rect& rect, const gfx::EdgeInsets& margins, bool animated = false);
    // View points per map point: the view's width over the visible width.
    double zoomScale() const;

    // ---- zoom levels (see ZoomLevel.h) ------------------------------------------------
    // Centres at `center` with the span of `zoomLevel` (at most 28) for this
    // view's size. Throws like setRegion.
    void setCenterCoordinate(const Coordinate& center, double zoomLevel, bool animated);
    // The span of a zoom level at a centre for this view's size.
    CoordinateSpan coordinateSpanForZoomLevel(const Coordinate& center, double zoomLevel) const;
    // The zoom level of the present zoom scale.
    double zoomLevel() const;

    // ---- conversions ------------------------------------------------------------------
    // `view` as for View::convertPointToView: null is the top of the chain.
    gfx::Point convertCoordinateToPoint(const Coordinate& coordinate, const ui::View* toView) const;
    Coordinate convertPointToCoordinate(gfx::Point point, const ui::View* fromView) const;
    gfx::Rect convertRegionToRect(const CoordinateRegion& region, const ui::View* toView) const;
    CoordinateRegion convertRectToRegion(const gfx::Rect& rect, const ui::View* fromView) const;
    // In this view's coordinates.
    gfx::Point pointForMapPoint(const MapPoint& point) const;
    MapPoint mapPointForPoint(gfx::Point point) const;
    gfx::Rect rectForMapRect(const MapRect& rect) const;
    MapRect mapRectForRect(const gfx::Rect& rect) const;

    // ---- the user's fingers -----------------------------------------------------------
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    bool isZoomEnabled() const;
    void setZoomEnabled(bool enabled);
    // The map never turns; kept for callers that switch it off.
    bool isRotateEnabled() const;
    void setRotateEnabled(bool enabled);
    const std::shared_ptr<ui::PanGestureRecognizer>& panGestureRecognizer() const;
    const std::shared_ptr<ui::PinchGestureRecognizer>& pinchGestureRecognizer() const;

    // ---- annotations ------------------------------------------------------------------
    // Annotations are compared by identity; adding one that is on the map
    // again changes nothing (its view moves if its coordinate did). Views
    // are asked of the delegate on a later turn of the main loop (or at the
    // next layout) for the annotations in and around the visible area.
    void addAnnotation(const std::shared_ptr<Annotation>& annotation);
    void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    // A selected annotation is deselected first; its view goes to the reuse
    // queue.
    void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
    // In the order added; the user location once it has a position.
    std::vector<std::shared_ptr<Annotation>> annotations() const;
    std::vector<std::shared_ptr<Annotation>> annotationsInMapRect(const MapRect& rect) const;
    // The view now showing the annotation, or null.
    std::shared_ptr<AnnotationView> viewForAnnotation(const std::shared_ptr<Annotation>& annotation) const;
    // A view that left the map with this reuse identifier, ready for reuse;
    // null when none waits.
    std::shared_ptr<AnnotationView>
    dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;
    // Deselects the one selected before, makes sure the annotation has a view,
    // tells the view (setSelected) and the delegate. Nothing for an
    // annotation that is not on the map or already selected.
    void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);

    // ---- the user's position ------------------------------------------------------------
    bool showsUserLocation() const;
    // Follows the LocationProvider's fixes (asking for permission if nobody
    // has); the user location joins the annotations with its first fix.
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<UserLocation>& userLocation() const;
    bool isUserLocationVisible() const;

    // ---- overlays -----------------------------------------------------------------------
    // Drawn in list order, the last on top; views are asked of the delegate
    // once per overlay, on a later turn of the main loop or at the next layout.
    void addOverlay(const std::shared_ptr<Overlay>& overlay);
    void addOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays);
    void insertOverlay(const std::shared_ptr<Overlay>& overlay, size_t index);
    void removeOverlay(const std::shared_ptr<Overlay>& overlay);
    void removeOverlays(const std::vector<std::shared_ptr<Overlay>>& overlays);
    const std::vector<std::shared_ptr<Overlay>>& overlays() const;
    std::shared_ptr<OverlayView> viewForOverlay(const std::shared_ptr<Overlay>& overlay) const;

    // ---- hit testing --------------------------------------------------------------------
    // Whether `view` (a hit-test result) is the bare map: this view or its
    // annotation layer, rather than an annotation view, a callout or a
    // control.
    bool isMapSurface(const ui::View* view) const;
    // The annotation view that holds `view` (or is it), or null.
    std::shared_ptr<AnnotationView> annotationViewContaining(const ui::View* view) const;

    // ---- drawing ------------------------------------------------------------------------
    // Asks for every base-map and overlay tile the present view needs and
    // answers whether they are all drawn (an overlay tile its view cannot
    // draw counts as done). Also brings the annotation views up to date.
    bool visibleTilesReady();
    // The tile zoom the present zoom scale draws with.
    int tileZoom() const;
    // Where the credit of the place names shows over the map (in the bottom
    // left corner, except on the satellite map, which has no names); null
    // when it does not fit.
    gfx::Rect attributionRect() const;

    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    // The duration of animated moves, in seconds.
    static constexpr double kAnimationDuration = 0.3;

protected:
    void boundsSizeDidChange(gfx::Size oldSize) override;

private:
    struct State;
    class LocationListener;
    friend class LocationListener;

    std::shared_ptr<MapView> self() const;
    void moveTo(const struct MapViewport& target, bool animated);
    void beginRegionChange(bool animated);
    void finishRegionChange(bool animated, double delay);
    void applyViewport(const struct MapViewport& viewport);

    void handlePan();
    void handlePinch();
    void handleTap(const std::shared_ptr<ui::View>& hit);

    void scheduleContentUpdate();
    void updateContent();
    void updateAnnotationViews();
    void updateOverlayViews();
    void positionAnnotationViews();
    std::shared_ptr<AnnotationView> makeAnnotationView(const std::shared_ptr<Annotation>& annotation);
    void retireAnnotationView(const std::shared_ptr<AnnotationView>& view);
    bool needsView(const Annotation& annotation) const;
    bool isSelected(const Annotation* annotation) const;
    bool contains(const Annotation* annotation) const;
    void showCallout(const std::shared_ptr<AnnotationView>& view);
    void hideCallout();
    void userLocationDidUpdate();

    void drawBaseTiles(gfx::DrawingContext& context, int zoom);
    void drawOverlayTiles(gfx::DrawingContext& context, int zoom);
    void drawAttribution(gfx::DrawingContext& context);
    bool requestOverlayTile(const std::shared_ptr<OverlayView>& view, int zoom, long x, long y);
    // Asks for the overlay tiles the present view needs: a layer's tiles
    // come when it is added, when the map moves and when its view asks to
    // be drawn again, not only when something else draws the map.
    void requestVisibleOverlayTiles(const std::shared_ptr<OverlayView>& view);
    void forgetOverlayTilesOfOtherZooms(int zoom);
    void overlayNeedsDisplay(const OverlayView* view, const MapRect& rect);

    std::unique_ptr<State> d_;
};

} // namespace maps
