#pragma once

#include "platform/maps/Annotation.h"
#include "platform/maps/MapRect.h"

// Where the forecast picture of the visible map lies, and the view the server
// is asked to draw it for. The map wraps east to west and, zoomed out, shows
// more than the world from north to south: the picture covers the part of the
// visible map that lies in the world, north to south, and east to west the
// visible map as it stands, across the date line too, or the whole world
// where the map shows all of it (the map then shows it on every copy).
//
// A value type; any thread.
struct ForecastPictureArea {
    // In map points; its x may run past either edge of the world.
    maps::MapRect mapRect;
    // The middle of `mapRect`, its longitude within -180..180.
    maps::Coordinate center;
    // The picture's size in whole view points (at least 1).
    double width = 0;
    double height = 0;
    double north = 0;
    double south = 0;
    // West and east of `mapRect`: beyond -180 or 180 where it crosses the
    // date line, so that its corners keep it in place.
    double west = 0;
    double east = 0;

    // `zoomScale` is the map's view points per map point.
    static ForecastPictureArea ofVisibleMap(const maps::MapRect& visible, double zoomScale);
};
