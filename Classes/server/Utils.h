#pragma once

#include "platform/graphics/Rect.h"

// Layout helpers shared by the screens.
class Utils {
public:
    // The main screen's bounds as they appear in the current interface
    // orientation. Systems before 8.0 report portrait bounds whatever the
    // orientation, so the size is swapped in landscape there.
    static gfx::Rect getCurrentScreenBoundsDependOnOrientation();
};
