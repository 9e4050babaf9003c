/*
 * Expands printf-style patterns into a string from type-tagged arguments instead of C varargs.
 * formatArguments copies plain text, has readConversion parse what follows a percent sign, and
 * hands the result with the next argument to rendered. A star width or precision draws from the
 * same ArgumentReader first, so arguments are consumed strictly left to right. Numbers are
 * converted to the kind the conversion wants, then printed by snprintf with a pattern rebuilt
 * here, so that pattern and type match; texts are cut and padded by hand. For example, "%-5d|"
 * with 42 is rebuilt as "%-5lld" and yields "42   |".
 */
#include "platform/foundation/Format.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>

#include <locale.h>
#include <nlohmann/json.hpp>

namespace fnd {

namespace {

// Guards against "%999999999d" asking for a gigabyte of padding.
constexpr int kMaximumWidth = 10000;

// Long stands for every modifier that keeps 64 bits; Default means 32 bits for integers.
enum class Length { Default, Char, Short, Long };

// Width and precision of -1 mean not given, which differs from 0: "%f" prints six decimals, "%.0f"
// none.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::Default;
    char kind = 0;
};

// snprintf follows the thread's LC_NUMERIC; texts made here must not.
class CLocaleScope {
public:
    CLocaleScope() {
        // Created once on first use and kept for the life of the process. If creation fails, the
        // scope changes nothing and the thread's own locale stays in force.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale != static_cast<locale_t>(nullptr)) {
            previous_ = uselocale(cLocale);
        }
    }
    ~CLocaleScope() {
        if (previous_ != static_cast<locale_t>(nullptr)) {
            uselocale(previous_);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// snprintf reports the full length even when the buffer is too small, so a second call with that
// size suffices. For a number padded to width 200 the first call returns 200, large gets 201 bytes
// to hold the terminator and is cut back to 200. The pattern must match Number exactly; an
// snprintf error gives an empty text.
template <typename Number> std::string printed(const std::string& pattern, Number number) {
    CLocaleScope scope;
    char small[128];
    const int length = std::snprintf(small, sizeof small, pattern.c_str(), number);
    if (length < 0) {
        return {};
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        return std::string(small, static_cast<std::size_t>(length));
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), pattern.c_str(), number);
    large.resize(static_cast<std::size_t>(length));
    return large;
}

// Hands out the arguments in order. Past the end it keeps returning a static Null, so the
// reference stays valid and a missing argument renders like a null one.
class ArgumentReader {
public:
    explicit ArgumentReader(std::span<const FormatArgument> arguments) : arguments_(arguments) {}

    const FormatArgument::Payload& next() {
        static const FormatArgument::Payload kMissing{FormatArgument::Null{}};
        return index_ < arguments_.size() ? arguments_[index_++].payload() : kMissing;
    }

private:
    std::span<const FormatArgument> arguments_;
    std::size_t index_ = 0;
};

// Merges the lambdas into one visitor; a Payload alternative that no handler accepts fails to
// compile.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Integers funnel through a signed 64-bit number for unsigned conversions too: a large uint64
// turns negative here, and rendered casts it back to the same bits.
std::int64_t signedOf(const FormatArgument::Payload& argument) {
    return std::visit(Overloaded{[](FormatArgument::Null) -> std::int64_t { return 0; },
                                 [](std::int64_t number) { return number; },
                                 [](std::uint64_t number) { return static_cast<std::int64_t>(number); },
                                 [](double number) { return integerValue(Value(number)); },
                                 [](std::string_view text) { return integerValue(Value(std::string(text))); },
                                 [](const std::string& text) { return integerValue(Value(text)); },
                                 [](const Value* value) { return integerValue(*value); },
                                 [](FormatArgument::Pointer pointer) {
                                     return static_cast<std::int64_t>(
                                         reinterpret_cast<std::uintptr_t>(pointer.address));
                                 }},
                      argument);
}

double doubleOf(const FormatArgument::Payload& argument) {
    return std::visit(Overloaded{[](FormatArgument::Null) { return 0.0; },
                                 [](std::int64_t number) { return static_cast<double>(number); },
                                 [](std::uint64_t number) { return static_cast<double>(number); },
                                 [](double number) { return number; },
                                 [](std::string_view text) { return doubleValue(Value(std::string(text))); },
                                 [](const std::string& text) { return doubleValue(Value(text)); },
                                 [](const Value* value) { return doubleValue(*value); },
                                 [](FormatArgument::Pointer) { return 0.0; }},
                      argument);
}

// A Null reads as "(null)" and is then cut like other texts: "%.3s" prints "(nu".
std::string textOf(const FormatArgument::Payload& argument) {
    return std::visit(
        Overloaded{[](FormatArgument::Null) { return std::string("(null)"); },
                   [](std::int64_t number) { return std::to_string(number); },
                   [](std::uint64_t number) { return std::to_string(number); },
                   [](double number) { return shortestText(number); },
                   [](std::string_view text) { return std::string(text); },
                   [](const std::string& text) { return text; },
                   [](const Value* value) { return description(*value); },
                   [](FormatArgument::Pointer pointer) { return printed("%p", pointer.address); }},
        argument);
}

// Narrows to the size the length modifier asked for, wrapping around: "%hhd" of 300 prints 44, and
// "%d" of 4294967297 prints 1.
std::int64_t truncatedSigned(std::int64_t number, Length length) {
    switch (length) {
    case Length::Char:
        return static_cast<signed char>(number);
    case Length::Short:
        return static_cast<std::int16_t>(number);
    case Length::Default:
        return static_cast<std::int32_t>(number);
    case Length::Long:
        return number;
    }
    return number;
}

// Cutting before printing keeps sign extension out: -1 arrives as 64 set bits, and "%x" prints
// ffffffff rather than sixteen digits.
std::uint64_t truncatedUnsigned(std::uint64_t number, Length length) {
    switch (length) {
    case Length::Char:
        return static_cast<unsigned char>(number);
    case Length::Short:
        return static_cast<std::uint16_t>(number);
    case Length::Default:
        return static_cast<std::uint32_t>(number);
    case Length::Long:
        return number;
    }
    return number;
}

// Rebuilds the conversion in the order printf requires: flags, width, precision, length, kind.
// Flags "-", width 8, precision 2 and kind f give "%-8.2f".
std::string pattern(const Conversion& conversion, std::string_view lengthModifier, char kind) {
    std::string result = "%" + conversion.flags;
    if (conversion.width >= 0) {
        result += std::to_string(conversion.width);
    }
    if (conversion.precision >= 0) {
        result += "." + std::to_string(conversion.precision);
    }
    result += lengthModifier;
    result += kind;
    return result;
}

// Only the "-" flag matters here; the padding is made of spaces, and width counts bytes, not
// characters.
std::string padded(std::string text, const Conversion& conversion) {
    if (conversion.width < 0 || text.size() >= static_cast<std::size_t>(conversion.width)) {
        return text;
    }
    const std::string padding(static_cast<std::size_t>(conversion.width) - text.size(), ' ');
    const bool leftAligned = conversion.flags.find('-') != std::string::npos;
    return leftAligned ? text + padding : padding + text;
}

// Cuts first, then pads, as printf does: "hello" with width 5 and precision 2 becomes three spaces
// and "he".
std::string renderedText(std::string text, const Conversion& conversion) {
    if (conversion.precision >= 0 && text.size() > static_cast<std::size_t>(conversion.precision)) {
        text.resize(static_cast<std::size_t>(conversion.precision));
    }
    return padded(std::move(text), conversion);
}

// A text gives its first byte, an empty one a NUL byte that still goes into the output; other
// kinds are read as a character code, so 65 gives A.
char characterOf(const FormatArgument::Payload& argument) {
    if (const auto* text = std::get_if<std::string_view>(&argument)) {
        return text->empty() ? '\0' : text->front();
    }
    if (const auto* text = std::get_if<std::string>(&argument)) {
        return text->empty() ? '\0' : text->front();
    }
    return static_cast<char>(static_cast<unsigned char>(signedOf(argument)));
}

std::string rendered(const Conversion& conversion, const FormatArgument::Payload& argument) {
    switch (conversion.kind) {
    case 'd':
    case 'i':
        return printed(pattern(conversion, "ll", conversion.kind),
                       static_cast<long long>(truncatedSigned(signedOf(argument), conversion.length)));
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        const auto number = static_cast<std::uint64_t>(signedOf(argument));
        return printed(pattern(conversion, "ll", conversion.kind),
                       static_cast<unsigned long long>(truncatedUnsigned(number, conversion.length)));
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return printed(pattern(conversion, "", conversion.kind), doubleOf(argument));
    case 'c':
        return padded(std::string(1, characterOf(argument)), conversion);
    case 'p':
        if (const auto* pointer = std::get_if<FormatArgument::Pointer>(&argument)) {
            return padded(printed("%p", pointer->address), conversion);
        }
        // An argument that is no pointer has its number printed as an address.
        return padded(printed("%p", reinterpret_cast<const void*>(signedOf(argument))), conversion);
    case 's':
    case '@':
        return renderedText(textOf(argument), conversion);
    default:
        return {};
    }
}

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

bool isKnownConversion(char c) {
    return std::string_view("diuxXocfFeEgGaAsp@n").find(c) != std::string_view::npos;
}

// Clamps after each digit, so a long run of digits cannot overflow but is still consumed whole.
// Without digits it returns 0, which makes "%.f" mean precision 0.
int readNumber(std::string_view format, std::size_t& position) {
    long long number = 0;
    while (position < format.size() && format[position] >= '0' && format[position] <= '9') {
        number = std::min<long long>(number * 10 + (format[position] - '0'), kMaximumWidth);
        ++position;
    }
    return static_cast<int>(number);
}

// The symmetric range lets the caller negate the result without overflow.
int clampedCount(std::int64_t number) {
    return static_cast<int>(std::clamp<std::int64_t>(number, -kMaximumWidth, kMaximumWidth));
}

Length readLength(std::string_view format, std::size_t& position) {
    // Yields NUL past the end, so peeking at a second letter needs no bounds check.
    const auto at = [&](std::size_t offset) {
        return position + offset < format.size() ? format[position + offset] : '\0';
    };
    switch (at(0)) {
    case 'h':
        if (at(1) == 'h') {
            position += 2;
            return Length::Char;
        }
        position += 1;
        return Length::Short;
    case 'l':
        position += at(1) == 'l' ? 2 : 1;
        return Length::Long;
    case 'q':
    case 'j':
    case 'z':
    case 't':
        position += 1;
        return Length::Long;
    case 'L':
        position += 1;
        return Length::Default;
    default:
        return Length::Default;
    }
}

// Reads the conversion that starts after a "%" at `position`; returns none
// (and leaves `position` alone) when the text there is not a conversion.
std::optional<Conversion> readConversion(std::string_view format, std::size_t& position,
                                         ArgumentReader& arguments) {
    std::size_t cursor = position;
    Conversion conversion;
    // A leading 0 is taken as a flag here, so in "%08d" the width read below is 8.
    while (cursor < format.size() && isFlag(format[cursor])) {
        // Grouping is parsed but dropped; the C locale used for printing has no separators.
        if (format[cursor] != '\'') {
            conversion.flags += format[cursor];
        }
        ++cursor;
    }
    if (cursor < format.size() && format[cursor] == '*') {
        ++cursor;
        const int width = clampedCount(signedOf(arguments.next()));
        // A negative star width means left alignment: -8 becomes flag "-" with width 8.
        if (width < 0) {
            conversion.flags += '-';
        }
        conversion.width = width < 0 ? -width : width;
    } else if (cursor < format.size() && format[cursor] >= '0' && format[cursor] <= '9') {
        conversion.width = readNumber(format, cursor);
    }
    if (cursor < format.size() && format[cursor] == '.') {
        ++cursor;
        if (cursor < format.size() && format[cursor] == '*') {
            ++cursor;
            const int precision = clampedCount(signedOf(arguments.next()));
            conversion.precision = precision < 0 ? -1 : precision;
        } else {
            conversion.precision = readNumber(format, cursor);
        }
    }
    conversion.length = readLength(format, cursor);
    if (cursor >= format.size() || !isKnownConversion(format[cursor])) {
        return std::nullopt;
    }
    conversion.kind = format[cursor];
    position = cursor + 1;
    return conversion;
}

} // namespace

std::string formatArguments(std::string_view format, std::span<const FormatArgument> arguments) {
    std::string result;
    result.reserve(format.size() + 16 * arguments.size());
    ArgumentReader reader(arguments);
    std::size_t position = 0;
    while (position < format.size()) {
        const std::size_t percent = format.find('%', position);
        // With no percent sign left, percent is npos and substr stops at the end of the text.
        result.append(format.substr(position, percent - position));
        if (percent == std::string_view::npos) {
            break;
        }
        position = percent + 1;
        if (position < format.size() && format[position] == '%') {
            result += '%';
            ++position;
            continue;
        }
        const auto conversion = readConversion(format, position, reader);
        // Only the percent sign is written; position still points just after it, so the next pass
        // copies the rest as plain text. "%y" thus comes out unchanged, as does a lone percent
        // sign at the end.
        if (!conversion) {
            result += '%';
            continue;
        }
        // "%n" would write through an argument; it consumes one and prints nothing.
        const auto& argument = reader.next();
        if (conversion->kind != 'n') {
            result += rendered(*conversion, argument);
        }
    }
    return result;
}

} // namespace fnd
