/*
 * Makes colours in three models and keeps their components within 0..1. The factories pass the
 * numbers they are given through unit(), and white() and the stream operator then pick by the
 * stored model what to report.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace gfx {

namespace {
double unit(double value) {
    // std::clamp() would hand NaN back, since comparisons with NaN are false.
    if (std::isnan(value)) {
        return 0;
    }
    return std::clamp(value, 0.0, 1.0);
}
} // namespace

Color Color::withWhite(double white, double alpha) {
    Color color;
    // model_ keeps its default, Monochrome; equal components let red(), green() and blue() answer
    // for a grey too.
    color.red_ = color.green_ = color.blue_ = unit(white);
    color.alpha_ = unit(alpha);
    return color;
}

Color Color::withRGB(double red, double green, double blue, double alpha) {
    Color color;
    color.model_ = Model::RGB;
    color.red_ = unit(red);
    color.green_ = unit(green);
    color.blue_ = unit(blue);
    color.alpha_ = unit(alpha);
    return color;
}

Color Color::withRGB255(int red, int green, int blue, double alpha) {
    // Out-of-range input ends up clamped: 300 / 255.0 is about 1.18 and becomes 1.
    return withRGB(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

Color Color::withPatternImage(std::shared_ptr<const Image> image) {
    if (!image) {
        return clearColor();
    }
    Color color;
    color.model_ = Model::Pattern;
    // The default alpha of 0 would make the pattern invisible.
    color.alpha_ = 1;
    color.pattern_ = std::move(image);
    return color;
}

Color Color::withAlpha(double alpha) const {
    Color color = *this;
    color.alpha_ = unit(alpha);
    return color;
}

double Color::white() const {
    if (model_ == Model::Monochrome) {
        return red_;
    }
    return 0.2126 * red_ + 0.7152 * green_ + 0.0722 * blue_;
}

bool operator==(const Color& a, const Color& b) {
    // withWhite(0.5) and withRGB(0.5, 0.5, 0.5) are unequal, because their models differ.
    return a.model_ == b.model_ && a.red_ == b.red_ && a.green_ == b.green_ && a.blue_ == b.blue_ &&
           a.alpha_ == b.alpha_ && a.pattern_ == b.pattern_;
}

std::ostream& operator<<(std::ostream& out, const Color& color) {
    switch (color.model()) {
    case Color::Model::Monochrome:
        return out << "Color(white " << color.white() << ", alpha " << color.alpha() << ")";
    case Color::Model::RGB:
        return out << "Color(rgb " << color.red() << ", " << color.green() << ", " << color.blue()
                   << ", alpha " << color.alpha() << ")";
    case Color::Model::Pattern:
        return out << "Color(pattern " << color.patternImage().get() << ", alpha " << color.alpha() << ")";
    }
    return out;
}

} // namespace gfx
