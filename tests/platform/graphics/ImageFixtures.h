#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Color.h"

namespace velmora::test {

struct Rgb {
    int red;
    int green;
    int blue;
};

using PixelFunction = std::function<Rgb(int x, int y)>;

// Image files made in the test with the real encoders, so that no binary
// fixture has to be kept and the expected pixels are known exactly.
// `progressive` stores it in several scans of growing detail.
std::string makeJpeg(int width, int height, const PixelFunction& pixel, int quality = 100,
                     bool progressive = false);
// A one-channel (greyscale) JPEG of one level.
std::string makeGrayJpeg(int width, int height, int level);

// A GIF with one colour per palette index. `index(x, y)` picks the entry;
// `transparentIndex` (or -1) is see-through. When `interlaced`, rows are
// stored in the four-pass order.
std::string makeGif(int width, int height, const std::vector<Rgb>& palette,
                    const std::function<int(int, int)>& index, int transparentIndex = -1,
                    bool interlaced = false);

// Components as bytes, for comparisons that allow for rounding.
testing::AssertionResult colorNear(const gfx::Color& actual, Rgb expected, int expectedAlpha = 255,
                                   int tolerance = 2);

} // namespace velmora::test
