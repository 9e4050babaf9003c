/*
 * Counts the character boundaries that ICU's break iterator finds in the text, once it is
 * converted to UTF-16.
 */
#include "platform/foundation/TextLength.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace fnd {

std::size_t TextLength::characters(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) {
        // Without an iterator code points are counted, so an "e" with a separate combining accent
        // gives 2, not 1.
        return static_cast<std::size_t>(unicode.countChar32());
    }
    breaks->setText(unicode);
    std::size_t count = 0;
    // Iteration starts at boundary 0, so each next() closes one character: "ab" yields 1, 2, then
    // DONE.
    for (int32_t boundary = breaks->next(); boundary != icu::BreakIterator::DONE; boundary = breaks->next()) {
        ++count;
    }
    return count;
}

} // namespace fnd
