// The spot table's reading times, against ICU: the reader's direct path for
// the canonical forms must give what the date formatters alone give, for the
// zoned time and for the text shown in the lists.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Classes/server/KRTimestampReader.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace {

// What the formatters make of a wall-clock text, as the reader documents it.
std::optional<std::string> formattersDisplayText(std::string_view text, const fnd::Locale& locale) {
    static const fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ss", fnd::TimeZone::utc(),
                                           fnd::Locale("en_US_POSIX"));
    static const fnd::DateFormatter display("d MMM h:mm", fnd::TimeZone::utc(), locale);
    const auto moment = parser.parse(text);
    if (!moment) {
        return std::nullopt;
    }
    const bool morning = *moment - std::floor(*moment / 86400) * 86400 < 12 * 3600;
    return display.format(*moment) + (morning ? "am" : "pm");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fnd::Locale locale("en_US");
    static const fnd::DateFormatter zoned("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(), locale);
    const auto text = velmora::fuzz::textOf(data, size);
    if (KRTimestampReader::zonedTime(text, zoned) != zoned.parse(text)) {
        velmora::fuzz::fail("the reader and ICU read another moment");
    }
    // What the rows hand the reader: the first 22 characters and the offset's minutes.
    const std::string_view part = KRTimestampReader::zonedPart(text, std::min<std::size_t>(22, text.size()));
    if (text.compare(0, part.size(), part) != 0) {
        velmora::fuzz::fail("the zoned part is not the start of the time");
    }
    if (KRTimestampReader::zonedTime(part, zoned) != zoned.parse(part)) {
        velmora::fuzz::fail("the reader and ICU read another moment from the zoned part");
    }
    if (KRTimestampReader::displayText(text, locale) != formattersDisplayText(text, locale)) {
        velmora::fuzz::fail("the reader and ICU show another time");
    }
    velmora::fuzz::finishInput();
    return 0;
}
