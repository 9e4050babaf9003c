#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Size.h"

namespace gfx {

class Image;

// What a run of text overrides of the block's TextStyle.
struct TextAttributes {
    std::optional<Font> font = std::nullopt;
    std::optional<Color> color = std::nullopt;
    std::optional<Color> backgroundColor = std::nullopt;
    std::optional<bool> underline = std::nullopt;
    // Extra space after each character, in points.
    std::optional<double> kerning = std::nullopt;

    // This one's values where set, `base`'s elsewhere.
    TextAttributes over(const TextAttributes& base) const;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// An image that sits on the baseline inside a line of text.
struct TextAttachment {
    std::shared_ptr<const Image> image;
    // Zero: the image's own size.
    Size size;
    // Moves the image up from the baseline (down when negative).
    double baselineOffset = 0;
};

// UTF-8 text in runs, each with its own attributes, and inline images.
// Offsets and lengths count bytes of the UTF-8 text; an image takes the three
// bytes of U+FFFC (the object replacement character) in string().
class AttributedString {
public:
    struct Run {
        std::string text;
        TextAttributes attributes;
        std::optional<TextAttachment> attachment;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    AttributedString& append(std::string text, TextAttributes attributes = {});
    AttributedString& appendImage(std::shared_ptr<const Image> image, Size size = {},
                                  double baselineOffset = 0);
    AttributedString& append(const AttributedString& other);
    // Lays `attributes` over the byte range [offset, offset + length), within the text.
    void addAttributes(const TextAttributes& attributes, size_t offset, size_t length);

    std::string string() const;
    size_t length() const;
    bool isEmpty() const { return runs_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }

    static constexpr std::string_view kAttachmentCharacter = "\xEF\xBF\xBC";

private:
    // Splits the run that contains `offset` so that a run starts there.
    // Returns the index of that run.
    size_t splitAt(size_t offset);

    std::vector<Run> runs_;
};

} // namespace gfx
