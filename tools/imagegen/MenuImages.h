#pragma once

#include <vector>

#include "tools/imagegen/DrawnImage.h"

namespace imagegen {

// The side menu's images: the row icons, the header's user picture and gear,
// and the home screen's location mark.
const std::vector<DrawnImage>& menuImages();

} // namespace imagegen
