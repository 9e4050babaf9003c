#pragma once

#include <vector>

#include "tools/imagegen/DrawnImage.h"

namespace imagegen {

// The profile screens' images: the stars of the profile rows, the add
// button, the saved items' delete mark and the profile menu's row icons.
const std::vector<DrawnImage>& profileImages();

} // namespace imagegen
