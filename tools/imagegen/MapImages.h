#pragma once

#include <vector>

#include "tools/imagegen/DrawnImage.h"

namespace imagegen {

// The map screen's images: the spot markers' symbols, the plate behind their
// wind numbers, and the icons of the screen's bar buttons.
const std::vector<DrawnImage>& mapImages();

} // namespace imagegen
