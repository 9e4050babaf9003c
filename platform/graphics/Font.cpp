/*
 * Resolves a requested font name to an installed face and measures it. Font::named splits the name
 * at its last dash, normalises the parts, and picks family, weight and slant by searching them for
 * keywords, so unknown names still give a usable font. The system fonts skip that parsing and
 * state their traits directly. The vertical metrics are not stored in the font: a Pango lookup
 * through TextEngine answers every request for them.
 */
#include "platform/graphics/Font.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include <pango/pangocairo.h>

#include "platform/graphics/TextEngine.h"

namespace gfx {

namespace {

constexpr const char* kSans = "DejaVu Sans";
// For the narrow sans faces the screens were laid out in: their texts keep
// to about the widths the layouts give them.
constexpr const char* kNarrowSans = "DejaVu Sans Condensed";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

// Spaces and underscores are dropped so that "Proxima Nova" and "proxima_nova" both become
// "proximanova", the form the keywords are written in. Dashes are kept.
std::string lowerCase(std::string_view text) {
    std::string lower;
    for (char c : text) {
        if (c != ' ' && c != '_') {
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values, which bytes of non-ASCII text can be.
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return lower;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Expects a name already passed through lowerCase. The monospaced test comes before the sans test,
// so "dejavusansmono" gives the mono family; a name that matches nothing falls back to sans.
const char* familyFor(const std::string& family) {
    if (contains(family, "proximanova")) {
        return kNarrowSans;
    }
    for (std::string_view mono : {"mono", "courier", "menlo", "consol"}) {
        if (contains(family, mono)) {
            return kMono;
        }
    }
    // Without this check "sansserif" would match "serif" and be drawn in the serif family.
    if (!contains(family, "sans")) {
        for (std::string_view serif : {"serif", "times", "georgia", "palatino", "baskerville"}) {
            if (contains(family, serif)) {
                return kSerif;
            }
        }
    }
    return kSans;
}

// Keywords are tried in order, so that "extrabold" is not read as "bold".
FontWeight weightFor(const std::string& style, bool abbreviationsAllowed) {
    static const std::array<std::pair<std::string_view, FontWeight>, 16> kWeights = {{
        {"ultralight", FontWeight::UltraLight},
        {"extralight", FontWeight::UltraLight},
        {"thin", FontWeight::UltraLight},
        {"hairline", FontWeight::UltraLight},
        {"extrabold", FontWeight::ExtraBold},
        {"extrabld", FontWeight::ExtraBold},
        {"ultrabold", FontWeight::ExtraBold},
        {"black", FontWeight::Black},
        {"heavy", FontWeight::Black},
        {"semibold", FontWeight::Semibold},
        {"demibold", FontWeight::Semibold},
        {"semibd", FontWeight::Semibold},
        {"bold", FontWeight::Bold},
        {"light", FontWeight::Light},
        {"medium", FontWeight::Medium},
        {"book", FontWeight::Regular},
    }};
    for (const auto& [keyword, weight] : kWeights) {
        if (contains(style, keyword)) {
            return weight;
        }
    }
    // These short forms must equal the whole style, and count only after a dash, since two letters
    // could turn up in any family name.
    if (abbreviationsAllowed && (style == "bd" || style == "bdit")) {
        return FontWeight::Bold;
    }
    if (abbreviationsAllowed && (style == "lt" || style == "ltit")) {
        return FontWeight::Light;
    }
    return FontWeight::Regular;
}

// The bare "it" ending is trusted only in a separate style part: "Arial-BdIt" is italic, while an
// undashed "Summit" is not.
bool italicFor(const std::string& style, bool abbreviationsAllowed) {
    return contains(style, "italic") || contains(style, "oblique") ||
           (abbreviationsAllowed && style.ends_with("it"));
}

struct Metrics {
    double ascent = 0;
    double descent = 0;
};

Metrics metricsOf(const Font& font) {
    PangoFontDescription* description = TextEngine::describe(font);
    // A null language makes Pango use the context's own language.
    PangoFontMetrics* metrics = pango_context_get_metrics(TextEngine::context(), description, nullptr);
    // Pango answers in integer units of 1/PANGO_SCALE, so with a scale of 1024 an ascent of 15360
    // becomes 15. The cast keeps the fraction.
    Metrics result{static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE,
                   static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE};
    // Both the metrics and the description belong to this function, so each must be released on
    // the way out.
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    return result;
}

} // namespace

// A negative size is raised to 0.
Font::Font(std::string name, std::string family, FontWeight weight, bool italic, double size)
    : name_(std::move(name)), family_(std::move(family)), weight_(weight), italic_(italic),
      size_(std::max(size, 0.0)) {}

Font Font::named(std::string_view name, double size) {
    // "Family-Style" as font files name their faces; without a dash the
    // whole name may carry the style ("Helvetica Bold").
    const size_t dash = name.rfind('-');
    // "ProximaNova-Bold" gives the family "proximanova" and the style "bold". With no dash,
    // "Helvetica Bold" serves as both, as "helveticabold".
    const std::string family = lowerCase(dash == std::string_view::npos ? name : name.substr(0, dash));
    const std::string style =
        dash == std::string_view::npos ? lowerCase(name) : lowerCase(name.substr(dash + 1));
    const bool hasStylePart = dash != std::string_view::npos;
    return Font(std::string(name), familyFor(family), weightFor(style, hasStylePart),
                italicFor(style, hasStylePart), size);
}

Font Font::systemFont(double size) {
    return Font("System", kSans, FontWeight::Regular, false, size);
}
Font Font::boldSystemFont(double size) {
    return Font("System-Bold", kSans, FontWeight::Bold, false, size);
}
Font Font::italicSystemFont(double size) {
    return Font("System-Italic", kSans, FontWeight::Regular, true, size);
}

// Hands on the family, weight and slant already resolved; the name is not parsed again.
Font Font::withSize(double size) const {
    return Font(name_, family_, weight_, italic_, size);
}

double Font::ascent() const {
    return metricsOf(*this).ascent;
}
double Font::descent() const {
    return metricsOf(*this).descent;
}

// Takes both distances from one lookup, where ascent() plus descent() would make two.
double Font::lineHeight() const {
    const Metrics metrics = metricsOf(*this);
    return metrics.ascent + metrics.descent;
}

} // namespace gfx
