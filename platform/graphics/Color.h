#pragma once

#include <iosfwd>
#include <memory>

namespace gfx {

class Image;

// A colour with components in 0..1 (straight, not premultiplied alpha), or a
// pattern: an image repeated like a tile, which views use as a background
// "colour" so that one property holds either.
//
// The model a colour was made in is kept: a colour made from a white level is
// Monochrome, even when it is grey. Code that treats the two differently
// (a luminance rule, equality) can ask for it.
class Color {
public:
    enum class Model { Monochrome, RGB, Pattern };

    // Transparent black.
    Color() = default;

    static Color withWhite(double white, double alpha = 1);
    static Color withRGB(double red, double green, double blue, double alpha = 1);
    // Components as bytes 0..255; alpha stays in 0..1.
    static Color withRGB255(int red, int green, int blue, double alpha = 1);
    // A null image gives the clear colour.
    static Color withPatternImage(std::shared_ptr<const Image> image);

    static Color blackColor() { return withWhite(0); }
    static Color darkGrayColor() { return withWhite(1.0 / 3); }
    static Color grayColor() { return withWhite(0.5); }
    static Color lightGrayColor() { return withWhite(2.0 / 3); }
    static Color whiteColor() { return withWhite(1); }
    static Color clearColor() { return withWhite(0, 0); }
    static Color redColor() { return withRGB(1, 0, 0); }
    static Color greenColor() { return withRGB(0, 1, 0); }
    static Color blueColor() { return withRGB(0, 0, 1); }
    static Color cyanColor() { return withRGB(0, 1, 1); }
    static Color yellowColor() { return withRGB(1, 1, 0); }
    static Color magentaColor() { return withRGB(1, 0, 1); }
    static Color orangeColor() { return withRGB(1, 0.5, 0); }
    static Color purpleColor() { return withRGB(0.5, 0, 0.5); }
    static Color brownColor() { return withRGB(0.6, 0.4, 0.2); }

    // The same colour (or pattern) with another alpha.
    Color withAlpha(double alpha) const;

    Model model() const { return model_; }
    bool isPattern() const { return model_ == Model::Pattern; }
    const std::shared_ptr<const Image>& patternImage() const { return pattern_; }

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // The white level of a monochrome colour; for any other colour the
    // Rec. 709 luminance of its components.
    double white() const;

    // Same model, same components and, for patterns, the same image object.
    friend bool operator==(const Color& a, const Color& b);

private:
    Model model_ = Model::Monochrome;
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 0;
    std::shared_ptr<const Image> pattern_;
};

std::ostream& operator<<(std::ostream& out, const Color& color);

} // namespace gfx
