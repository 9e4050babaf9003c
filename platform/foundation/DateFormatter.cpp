/*
 * Formats and parses dates through ICU. The settings live in Impl, and each setter that changes
 * one drops the ICU formatter built from them; the next format(), parse() or styled dateFormat()
 * builds it again. Month and weekday names and skeleton patterns bypass that formatter and ask ICU
 * directly for the locale. That lazy build also happens inside const methods, which is why even
 * reading from two threads at once needs a lock or two formatters.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <utility>

#include "platform/foundation/Log.h"

namespace fnd {

namespace {

std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Dates in this application are always Gregorian, whatever calendar the
// user's locale prefers: server texts and labels assume it.
icu::Locale gregorianLocale(const Locale& locale) {
    icu::Locale result(locale.identifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    // The keyword overrides a calendar named in the identifier itself, as in
    // "th_TH@calendar=buddhist".
    result.setKeywordValue("calendar", "gregorian", status);
    return result;
}

// Newer locale data puts a narrow no-break space before "AM"/"PM"; labels are
// laid out for, and compared with, a plain space, and some of our fonts lack
// the narrow one.
icu::UnicodeString withPlainSpaces(icu::UnicodeString pattern) {
    // U+202F is the narrow no-break space. Patterns are changed here, not finished texts, so
    // formatting and parsing agree on the plain space.
    return pattern.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(" "));
}

icu::DateFormat::EStyle toIcuStyle(DateFormatter::Style style) {
    switch (style) {
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    case DateFormatter::Style::None:
        break;
    }
    return icu::DateFormat::kNone;
}

// ICU counts milliseconds where this class counts seconds: 1.5 becomes 1500. parse() divides by
// the same factor.
double toUDate(double epochSeconds) {
    return epochSeconds * 1000.0;
}

enum class SymbolKind { Months, ShortMonths, Weekdays, ShortWeekdays };

// The names that ICU returns belong to `table`, so they are copied into strings before it goes out
// of scope. An ICU failure gives an empty list, so callers must check the size before indexing by
// month or day.
std::vector<std::string> symbols(const Locale& locale, SymbolKind kind) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols table(gregorianLocale(locale), status);
    if (U_FAILURE(status)) {
        return {};
    }
    using Symbols = icu::DateFormatSymbols;
    const auto width =
        (kind == SymbolKind::Months || kind == SymbolKind::Weekdays) ? Symbols::WIDE : Symbols::ABBREVIATED;
    int32_t count = 0;
    const icu::UnicodeString* names = (kind == SymbolKind::Months || kind == SymbolKind::ShortMonths)
                                          ? table.getMonths(count, Symbols::FORMAT, width)
                                          : table.getWeekdays(count, Symbols::FORMAT, width);
    // ICU's weekday table is indexed by its day constants: slot 0 is empty.
    const int32_t first = (kind == SymbolKind::Weekdays || kind == SymbolKind::ShortWeekdays) ? 1 : 0;
    std::vector<std::string> result;
    // Starting at 1 for weekdays puts Sunday at index 0 of the result and Saturday at 6; months
    // start at 0 with January.
    for (int32_t i = first; i < count; ++i) {
        result.push_back(toUtf8(names[i]));
    }
    return result;
}

} // namespace

struct DateFormatter::Impl {
    Impl(std::string pattern, TimeZone zone, Locale locale)
        : pattern(std::move(pattern)), zone(std::move(zone)), locale(std::move(locale)) {}
    // Copies the settings but not the ICU formatter, which a unique_ptr could not share anyway.
    // The copy starts unbuilt and makes its own on first use. A new setting must be added to this
    // list, or copies will silently lose it.
    Impl(const Impl& other)
        : pattern(other.pattern), dateStyle(other.dateStyle), timeStyle(other.timeStyle),
          usesStyles(other.usesStyles), zone(other.zone), locale(other.locale) {}

    std::string pattern;
    Style dateStyle = Style::None;
    Style timeStyle = Style::None;
    bool usesStyles = false;
    TimeZone zone;
    Locale locale;

    // Built on first use after a change.
    mutable std::unique_ptr<icu::SimpleDateFormat> icuFormat;
    mutable bool built = false;

    // Must follow each change of a setting; without it the old formatter would go on being used.
    void changed() {
        icuFormat.reset();
        built = false;
    }

    // Null means that the present settings give no usable format. `built` is kept apart from the
    // pointer so that a failure is remembered too: a bad pattern is tried, and warned about, once
    // per change and not at each call.
    icu::SimpleDateFormat* formatter() const {
        if (!built) {
            icuFormat = makeFormatter();
            built = true;
        }
        return icuFormat.get();
    }

    std::unique_ptr<icu::SimpleDateFormat> makeFormatter() const {
        auto made = usesStyles ? makeStyledFormatter() : makePatternFormatter();
        if (made) {
            // The formatter takes ownership of the zone object, so it is not freed here.
            made->adoptTimeZone(icu::TimeZone::createTimeZone(fromUtf8(zone.identifier())));
            // Without this, parsing would roll impossible dates over, turning 30 February into a
            // day in March, where parse() promises to refuse them.
            made->setLenient(false);
        }
        return made;
    }

    std::unique_ptr<icu::SimpleDateFormat> makePatternFormatter() const {
        if (pattern.empty()) {
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        auto made =
            std::make_unique<icu::SimpleDateFormat>(fromUtf8(pattern), gregorianLocale(locale), status);
        if (U_FAILURE(status)) {
            Log::warning("date formatter: unusable pattern \"" + pattern + "\": " + u_errorName(status));
            return nullptr;
        }
        return made;
    }

    std::unique_ptr<icu::SimpleDateFormat> makeStyledFormatter() const {
        // With both styles None there is nothing to show, so this counts as unset and gives null
        // without a warning.
        if (dateStyle == Style::None && timeStyle == Style::None) {
            return nullptr;
        }
        std::unique_ptr<icu::DateFormat> made(icu::DateFormat::createDateTimeInstance(
            toIcuStyle(dateStyle), toIcuStyle(timeStyle), gregorianLocale(locale)));
        // ICU promises only a DateFormat, while toPattern() and applyPattern() need the concrete
        // class.
        auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made.get());
        if (simple == nullptr) {
            Log::warning("date formatter: no styled format for " + locale.identifier());
            return nullptr;
        }
        // Ownership passes to `result`. The release comes after the cast has succeeded, so on the
        // failing path `made` still frees the object.
        made.release();
        std::unique_ptr<icu::SimpleDateFormat> result(simple);
        icu::UnicodeString stylePattern;
        result->applyPattern(withPlainSpaces(result->toPattern(stylePattern)));
        return result;
    }
};

DateFormatter::DateFormatter() : DateFormatter(std::string()) {}

DateFormatter::DateFormatter(std::string pattern)
    : DateFormatter(std::move(pattern), TimeZone::device(), Locale::current()) {}

DateFormatter::DateFormatter(std::string pattern, TimeZone zone, Locale locale)
    : impl_(std::make_unique<Impl>(std::move(pattern), std::move(zone), std::move(locale))) {}

DateFormatter::DateFormatter(const DateFormatter& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        impl_ = std::make_unique<Impl>(*other.impl_);
    }
    return *this;
}

// A moved-from formatter has no Impl: assign to it or destroy it, but call nothing else on it.
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

// The styles are cleared as well, so that a later setDateStyle() starts with no time style left
// over from before the pattern.
void DateFormatter::setDateFormat(std::string pattern) {
    impl_->pattern = std::move(pattern);
    impl_->usesStyles = false;
    impl_->dateStyle = Style::None;
    impl_->timeStyle = Style::None;
    impl_->changed();
}

// A pattern is returned as it was set, even if ICU cannot use it. For styles the text comes from
// the built formatter, and is empty when there is none.
std::string DateFormatter::dateFormat() const {
    if (!impl_->usesStyles) {
        return impl_->pattern;
    }
    const auto* formatter = impl_->formatter();
    icu::UnicodeString pattern;
    return formatter != nullptr ? toUtf8(formatter->toPattern(pattern)) : std::string();
}

// The time style stays as it is. After a pattern it is None, so setting Short here alone shows a
// date without a time.
void DateFormatter::setDateStyle(Style style) {
    impl_->dateStyle = style;
    impl_->usesStyles = true;
    impl_->changed();
}

void DateFormatter::setTimeStyle(Style style) {
    impl_->timeStyle = style;
    impl_->usesStyles = true;
    impl_->changed();
}

DateFormatter::Style DateFormatter::dateStyle() const {
    return impl_->dateStyle;
}
DateFormatter::Style DateFormatter::timeStyle() const {
    return impl_->timeStyle;
}

void DateFormatter::setTimeZone(TimeZone zone) {
    impl_->zone = std::move(zone);
    impl_->changed();
}

const TimeZone& DateFormatter::timeZone() const {
    return impl_->zone;
}

void DateFormatter::setLocale(Locale locale) {
    impl_->locale = std::move(locale);
    impl_->changed();
}

const Locale& DateFormatter::locale() const {
    return impl_->locale;
}

std::string DateFormatter::format(double epochSeconds) const {
    const icu::DateFormat* formatter = impl_->formatter();
    if (formatter == nullptr) {
        return {};
    }
    icu::UnicodeString text;
    formatter->format(toUDate(epochSeconds), text);
    return toUtf8(text);
}

std::optional<double> DateFormatter::parse(std::string_view text) const {
    const icu::DateFormat* formatter = impl_->formatter();
    if (formatter == nullptr || text.empty()) {
        return std::nullopt;
    }
    const icu::UnicodeString unicodeText = fromUtf8(text);
    icu::ParsePosition position(0);
    const UDate date = formatter->parse(unicodeText, position);
    // ICU stops at the first character it has no use for and calls that a success, so the end
    // position is checked as well. With "yyyy-MM-dd", the text "2015-03-01x" stops at 10 of 11
    // characters and is refused. Both numbers count UTF-16 units, hence the comparison with the
    // converted text and not with the UTF-8 one.
    if (position.getErrorIndex() != -1 || position.getIndex() != unicodeText.length()) {
        return std::nullopt;
    }
    return date / 1000.0;
}

std::vector<std::string> DateFormatter::monthSymbols() const {
    return symbols(impl_->locale, SymbolKind::Months);
}

std::vector<std::string> DateFormatter::shortMonthSymbols() const {
    return symbols(impl_->locale, SymbolKind::ShortMonths);
}

std::vector<std::string> DateFormatter::weekdaySymbols() const {
    return symbols(impl_->locale, SymbolKind::Weekdays);
}

std::vector<std::string> DateFormatter::shortWeekdaySymbols() const {
    return symbols(impl_->locale, SymbolKind::ShortWeekdays);
}

// Builds a new pattern generator at each call, so a caller that needs the answer often should keep
// it. Gives the empty text when ICU fails.
std::string DateFormatter::patternFromSkeleton(std::string_view skeleton, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(gregorianLocale(locale), status));
    if (U_FAILURE(status)) {
        return {};
    }
    const icu::UnicodeString pattern = generator->getBestPattern(fromUtf8(skeleton), status);
    return U_SUCCESS(status) ? toUtf8(withPlainSpaces(pattern)) : std::string();
}

} // namespace fnd
