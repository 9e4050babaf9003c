/*
 * Builds styled UTF-8 text as a list of runs and restyles byte ranges of it. The append methods
 * add to the end of runs_ and skip empty text and null images, so no run has a length of zero.
 * addAttributes() calls splitAt() for both ends of its range, then merges the new values into the
 * runs between them. string() and length() walk the same list.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace gfx {

namespace {
size_t runLength(const AttributedString::Run& run) {
    return run.attachment ? AttributedString::kAttachmentCharacter.size() : run.text.size();
}

// Keeps a split from cutting a multi-byte UTF-8 character in two.
size_t characterBoundary(const std::string& text, size_t offset) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them ends at the lead
    // byte. In a two-byte character C3 A9, offset 1 becomes 0.
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) {
        --offset;
    }
    return offset;
}
} // namespace

TextAttributes TextAttributes::over(const TextAttributes& base) const {
    TextAttributes merged = base;
    if (font)
        merged.font = font;
    if (color)
        merged.color = color;
    if (backgroundColor)
        merged.backgroundColor = backgroundColor;
    if (underline)
        merged.underline = underline;
    if (kerning)
        merged.kerning = kerning;
    return merged;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    append(std::move(text), std::move(attributes));
}

AttributedString& AttributedString::append(std::string text, TextAttributes attributes) {
    if (!text.empty()) {
        runs_.push_back({std::move(text), std::move(attributes), std::nullopt});
    }
    return *this;
}

AttributedString& AttributedString::appendImage(std::shared_ptr<const Image> image, Size size,
                                                double baselineOffset) {
    if (image) {
        runs_.push_back(
            {std::string(kAttachmentCharacter), {}, TextAttachment{std::move(image), size, baselineOffset}});
    }
    return *this;
}

AttributedString& AttributedString::append(const AttributedString& other) {
    runs_.insert(runs_.end(), other.runs_.begin(), other.runs_.end());
    return *this;
}

// Offset 4 in the runs "abc", "def" cuts "d" from "ef" and returns 2. An offset at or past the end
// returns runs_.size().
size_t AttributedString::splitAt(size_t offset) {
    size_t start = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        const size_t length = runLength(runs_[i]);
        if (offset == start) {
            return i;
        }
        if (offset < start + length) {
            if (runs_[i].attachment) {
                return i; // an image cannot be split; the range starts at it
            }
            const size_t cut = characterBoundary(runs_[i].text, offset - start);
            // The offset falls inside the run's first character, so there is nothing to leave on
            // the left.
            if (cut == 0) {
                return i;
            }
            Run tail{runs_[i].text.substr(cut), runs_[i].attributes, std::nullopt};
            runs_[i].text.resize(cut);
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start += length;
    }
    return runs_.size();
}

void AttributedString::addAttributes(const TextAttributes& attributes, size_t offset, size_t length) {
    const size_t total = this->length();
    if (offset >= total || length == 0) {
        return;
    }
    const size_t end = std::min(total, offset + length);
    // The order matters: end lies after offset, so the second split inserts behind `first` and
    // leaves that index valid.
    const size_t first = splitAt(offset);
    const size_t last = splitAt(end);
    for (size_t i = first; i < last; ++i) {
        // Values that the new attributes leave unset keep what the run had.
        runs_[i].attributes = attributes.over(runs_[i].attributes);
    }
}

std::string AttributedString::string() const {
    std::string text;
    for (const Run& run : runs_) {
        text += run.text;
    }
    return text;
}

size_t AttributedString::length() const {
    size_t total = 0;
    for (const Run& run : runs_) {
        total += runLength(run);
    }
    return total;
}

} // namespace gfx
