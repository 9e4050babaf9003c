#pragma once

#include <string>
#include <string_view>

namespace gfx {

enum class FontWeight { UltraLight, Light, Regular, Medium, Semibold, Bold, ExtraBold, Black };

// A font by name and size in points.
//
// We ship no fonts of our own: every name resolves to one of the DejaVu
// families (Sans, Serif, Sans Mono), so that text looks and measures the
// same on every machine. The style part of a name picks the weight and
// slant: "ProximaNova-Bold" is DejaVu Sans Bold, "ProximaNova-Light" DejaVu
// Sans Light (Book where the light face is not installed),
// "Helvetica-Oblique" DejaVu Sans Oblique. The name asked for is kept.
//
// Metrics are answered on the calling thread.
class Font {
public:
    static Font named(std::string_view name, double size);
    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);

    // The name asked for.
    const std::string& name() const { return name_; }
    // The family text is drawn in.
    const std::string& familyName() const { return family_; }
    FontWeight weight() const { return weight_; }
    bool isItalic() const { return italic_; }
    double pointSize() const { return size_; }
    Font withSize(double size) const;

    // Distances from the baseline, both positive, in points.
    double ascent() const;
    double descent() const;
    // The height of one line of text in this font.
    double lineHeight() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    Font(std::string name, std::string family, FontWeight weight, bool italic, double size);

    std::string name_;
    std::string family_;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
    double size_ = 0;
};

} // namespace gfx
