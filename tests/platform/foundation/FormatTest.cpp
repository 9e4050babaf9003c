/*
 * Tests the formatter that joins printf conversions with %@, which prints the text form of an
 * object. Tables pair a finished result with its expected text, so calls with different argument
 * types fit one list. Later tests cover converted arguments, missing arguments and the process
 * locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/foundation/Format.h"

using fnd::Value;

namespace {

// Has just a description() method, which is what %@ is expected to call, both on the object and
// through a shared pointer.
struct Spot {
    std::string description() const { return "Spot<Tarifa>"; }
};

struct FormatCase {
    std::string actual;
    std::string expected;
};

TEST(FormatTest, PrintfConventions) {
    const std::int64_t big = 5000000000;
    // Narrow conversions keep the low bits: 300 as %hhd is 300 - 256 = 44, and 70000 as %hu is
    // 70000 - 65536 = 4464. Ties round to even, so 2.5 with %.0f gives 2. A star takes its width
    // or precision from the arguments before the value. An unknown conversion such as %y is copied
    // out and uses up no argument, so the 5 still reaches %d.
    const FormatCase cases[] = {
        {fnd::format("%d|%i|%5d|%-5d|%05d", 42, -7, 42, 42, -42), "42|-7|   42|42   |-0042"},
        {fnd::format("%ld", big), "5000000000"},
        {fnd::format("%lld|%lu", -big, std::uint64_t{18446744073709551615ull}),
         "-5000000000|18446744073709551615"},
        // %d takes 32 bits, as printf does with a 64-bit argument.
        {fnd::format("%d", big), "705032704"},
        {fnd::format("%u", -1), "4294967295"},
        {fnd::format("%x|%X|%02x|%#x|%o", 255, 255, 5, 255, 8), "ff|FF|05|0xff|10"},
        {fnd::format("%.1f|%5.1f|%f|%.0f", 3.14159, 2.25, 1.5, 2.5), "3.1|  2.2|1.500000|2"},
        {fnd::format("%e|%g|%g", 12345.678, 0.0001, 1e20), "1.234568e+04|0.0001|1e+20"},
        {fnd::format("%.2f", 3), "3.00"},
        {fnd::format("%s|%s|%.3s|%-6s|", "abc", std::string("def"), "abcdef", "x"), "abc|def|abc|x     |"},
        {fnd::format("%c%c", 'O', 75), "OK"},
        {fnd::format("100%% sure"), "100% sure"},
        {fnd::format("%*d|%-*d|%.*f", 4, 7, 3, 7, 2, 1.0), "   7|7  |1.00"},
        {fnd::format("%hhd|%hu", 300, 70000), "44|4464"},
        {fnd::format("no conversions"), "no conversions"},
        {fnd::format("%"), "%"},
        {fnd::format("%y %d", 5), "%y 5"},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_EQ(actual, expected);
    }
}

TEST(FormatTest, ObjectConversionPrintsTextForms) {
    // Four kinds of nothing, each of its own type, because each takes another route to "(null)".
    const std::shared_ptr<Spot> noSpot;
    const std::optional<std::string> noText;
    const Value* noValue = nullptr;
    const char* noCString = nullptr;
    // Whole doubles lose their fraction (1.0 prints 1) and booleans print 1 or 0. A text Value
    // prints without quotes, while an array prints as JSON.
    const FormatCase cases[] = {
        {fnd::format("%@", "text"), "text"},
        {fnd::format("%@", std::string("text")), "text"},
        {fnd::format("%@|%@|%@", 3, 3.5, 1.0), "3|3.5|1"},
        {fnd::format("%@|%@", true, false), "1|0"},
        {fnd::format("%@", Value(2.5)), "2.5"},
        {fnd::format("%@", Value("RefreshCustom")), "RefreshCustom"},
        {fnd::format("%@", Value::array({1, 2})), "[1,2]"},
        {fnd::format("%@", Value(nullptr)), "(null)"},
        {fnd::format("%@", Spot()), "Spot<Tarifa>"},
        {fnd::format("%@", std::make_shared<Spot>()), "Spot<Tarifa>"},
        {fnd::format("%@", noSpot), "(null)"},
        {fnd::format("%@|%@", std::make_shared<std::string>("shared"), std::make_shared<int>(5)), "shared|5"},
        {fnd::format("%@", noText), "(null)"},
        {fnd::format("%@", std::optional<int>(4)), "4"},
        {fnd::format("%@", noValue), "(null)"},
        {fnd::format("%@|%s", noCString, noCString), "(null)|(null)"},
        {fnd::format("%@", nullptr), "(null)"},
        {fnd::format("%@%@%@?%@", "http://h/", "krengine/rest/", "spot/get", "a=1"),
         "http://h/krengine/rest/spot/get?a=1"},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_EQ(actual, expected);
    }
}

TEST(FormatTest, ArgumentsOfAnotherKindAreConverted) {
    // Text is read as a number where one is wanted, so "2.25" with %.1f becomes 2.2.
    EXPECT_EQ(fnd::format("%d|%.1f|%s", Value("12"), Value("2.25"), Value(7)), "12|2.2|7");
    EXPECT_EQ(fnd::format("%d|%s", "12", 3.5), "12|3.5");
    EXPECT_EQ(fnd::format("%.2f", Value(nullptr)), "0.00");
}

TEST(FormatTest, MissingArgumentsAreHarmless) {
    EXPECT_EQ(fnd::format("%@ and %@", "one"), "one and (null)");
    using namespace std::string_literals;
    // The s suffix keeps the zero byte that %c gives for a missing argument; a plain literal would
    // end there.
    EXPECT_EQ(fnd::format("%d/%s/%f/%c|", 1), "1/(null)/0.000000/\0|"s);
    // %n prints nothing and stores nothing but uses up its argument, so %d gets the 6.
    EXPECT_EQ(fnd::format("%n%d", 5, 6), "6");
    // An absurd width is capped, not allocated.
    EXPECT_LE(fnd::format("%999999999d", 1).size(), 10001u);
}

TEST(FormatTest, DecimalPointIgnoresTheProcessLocale) {
    // Copied into a string because later setlocale calls may overwrite the returned text.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        // A failed call returns null and leaves the locale as it was, so the skip below has
        // nothing to restore.
        if ((german = std::setlocale(LC_NUMERIC, name)) != nullptr) {
            break;
        }
    }
    if (german == nullptr) {
        GTEST_SKIP() << "no German locale installed";
    }
    const std::string formatted = fnd::format("%.1f|%@|%g|%e", 2.5, 2.5, 0.5, 1.5);
    // The locale belongs to the whole process, so it is restored before the check.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(formatted, "2.5|2.5|0.5|1.500000e+00");
}

} // namespace
