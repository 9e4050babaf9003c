/*
 * Checks the lenient reads of a JSON-like Value: as integer, floating number, flag or text,
 * directly or by key, with a fallback or an empty optional when the value does not fit. The later
 * tests follow values through JSON text and back. Bytes have no JSON form of their own, so they
 * are changed to tagged base64 text before writing and restored after parsing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "platform/foundation/Value.h"

using fnd::Value;

namespace {

struct IntegerCase {
    Value value;
    std::int64_t expected;
};

TEST(ValueTest, IntegerReadsNumbersNumericTextsAndFlags) {
    // Fractions are cut toward zero, so -4.9 gives -4, and numbers beyond the 64-bit range stop at
    // its end. "9007199254740993" is 2^53 + 1, which a double cannot hold, so integer texts must
    // not be read by way of a double.
    const IntegerCase cases[] = {
        {Value(3), 3},
        {Value(-2), -2},
        {Value(4.9), 4},
        {Value(-4.9), -4},
        {Value(std::numeric_limits<std::uint64_t>::max()), std::numeric_limits<std::int64_t>::max()},
        {Value(1e30), std::numeric_limits<std::int64_t>::max()},
        {Value("3"), 3},
        {Value(" -2 "), -2},
        {Value("+7"), 7},
        {Value("4.7"), 4},
        {Value("1e3"), 1000},
        {Value("9007199254740993"), 9007199254740993},
        {Value(true), 1},
        {Value(false), 0},
        {Value("abc"), -9999},
        {Value("12abc"), -9999},
        {Value(""), -9999},
        {Value(nullptr), -9999},
        {Value::array({1}), -9999},
        {Value::object(), -9999},
    };
    for (const auto& [value, expected] : cases) {
        // The fallback -9999 is no row's real value, so a refused read cannot be mistaken for a
        // number that was read. "12abc" is refused as a whole rather than read as 12.
        EXPECT_EQ(fnd::integerValue(value, -9999), expected) << value.dump();
    }
}

// Unlike integerValue, this read refuses flags and has no fallback. An empty optional therefore
// keeps "no number" apart from a real 0.
TEST(ValueTest, NumericIntegerReadsOnlyNumbersAndNumericTexts) {
    const std::pair<Value, std::optional<std::int64_t>> cases[] = {
        {Value(0), 0},
        {Value(6), 6},
        {Value(-4.9), -4},
        {Value(1e30), std::numeric_limits<std::int64_t>::max()},
        {Value(" 2 "), 2},
        {Value("1e3"), 1000},
        {Value(true), std::nullopt},
        {Value(false), std::nullopt},
        {Value("broken"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(nullptr), std::nullopt},
        {Value::array({0}), std::nullopt},
        {Value::object({{"code", 0}}), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(fnd::numericIntegerValue(value), expected) << value.dump();
    }
}

TEST(ValueTest, DoubleAndFlagReads) {
    EXPECT_DOUBLE_EQ(fnd::doubleValue(Value("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(fnd::doubleValue(Value(7)), 7.0);
    EXPECT_DOUBLE_EQ(fnd::doubleValue(Value(true)), 1.0);
    EXPECT_DOUBLE_EQ(fnd::doubleValue(Value(nullptr), -9999.9), -9999.9);
    // The decimal sign is a point whatever the locale. "2,5" is not cut down to 2 but refused,
    // which yields the fallback.
    EXPECT_DOUBLE_EQ(fnd::doubleValue(Value("2,5"), -1.0), -1.0);

    const std::pair<Value, bool> flags[] = {
        {Value(true), true},  {Value(0), false},       {Value(2), true},     {Value(0.0), false},
        {Value("1"), true},   {Value("0"), false},     {Value("YES"), true}, {Value("true"), true},
        {Value("No"), false}, {Value("false"), false}, {Value("12"), true},
    };
    for (const auto& [value, expected] : flags) {
        // The fallback passed is the opposite of the expected flag, so a read that merely returned
        // its fallback would fail on these rows.
        EXPECT_EQ(fnd::flagValue(value, !expected), expected) << value.dump();
    }
    EXPECT_TRUE(fnd::flagValue(Value("maybe"), true));
    EXPECT_FALSE(fnd::flagValue(Value(nullptr)));
}

TEST(ValueTest, TextFormIsShortestAndLocaleFree) {
    // Whole doubles lose their fraction, so 1.0 gives "1", and flags are written as "1" and "0".
    // One third needs its 16 digits to read back as the same double.
    const std::pair<Value, std::string> cases[] = {
        {Value(3), "3"},        {Value(-3), "-3"},     {Value(3.5), "3.5"},
        {Value(1.0), "1"},      {Value(0.1), "0.1"},   {Value(1.0 / 3.0), "0.3333333333333333"},
        {Value(true), "1"},     {Value(false), "0"},   {Value("text"), "text"},
        {Value(1e21), "1e+21"}, {Value(-0.5), "-0.5"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(fnd::textValue(value), expected) << value.dump();
    }
    // Null and arrays have no text form, so textValue returns nothing. description is meant for
    // display and does give a text for both.
    EXPECT_EQ(fnd::textValue(Value(nullptr)), std::nullopt);
    EXPECT_EQ(fnd::textValue(Value::array()), std::nullopt);
    EXPECT_EQ(fnd::description(Value(nullptr)), "(null)");
    EXPECT_EQ(fnd::description(Value::array({1, "a"})), R"([1,"a"])");
}

TEST(ValueTest, LookupKeepsStoredNullApartFromMissingKey) {
    const Value row = {{"speed", nullptr}, {"name", "Spot"}, {"count", "12"}};

    // member returns a pointer that is null for a missing key, while a stored null gives a pointer
    // to a null value. The assertion stops the test before the next line dereferences it.
    ASSERT_NE(fnd::member(row, "speed"), nullptr);
    EXPECT_TRUE(fnd::member(row, "speed")->is_null());
    EXPECT_EQ(fnd::member(row, "gust"), nullptr);
    EXPECT_EQ(fnd::valueForKey(row, "speed"), Value(nullptr));
    EXPECT_EQ(fnd::valueForKey(row, "gust"), std::nullopt);
    // Looking up a key in something that is not an object counts as missing, not as an error.
    EXPECT_EQ(fnd::member(Value::array({1}), "speed"), nullptr);

    // For the typed reads a stored null is no better than a missing key: both end in the fallback.
    EXPECT_EQ(fnd::integerForKey(row, "speed", -9999), -9999);
    EXPECT_EQ(fnd::integerForKey(row, "count"), 12);
    EXPECT_EQ(fnd::textForKey(row, "name"), "Spot");
    EXPECT_EQ(fnd::textForKey(row, "gust", "none"), "none");
}

TEST(ValueTest, ParseJsonReportsInsteadOfThrowing) {
    std::string problem;
    // The problem text is an optional output: the calls below leave it out and still get an empty
    // result for bad input.
    EXPECT_EQ(fnd::parseJson("{\"a\":1", &problem), std::nullopt);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(fnd::parseJson(""), std::nullopt);
    EXPECT_EQ(fnd::parseJson("<html>error</html>"), std::nullopt);
    // A lone 0xFF byte is not valid UTF-8, so the text is refused although its quotes match.
    EXPECT_EQ(fnd::parseJson("\"\xff\""), std::nullopt);

    // Deep nesting would exhaust the stack when the value is later copied.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(fnd::parseJson(deep, &problem), std::nullopt);
    EXPECT_NE(problem.find("nesting"), std::string::npos);
    // Brackets inside texts are not nesting.
    EXPECT_TRUE(fnd::parseJson("[\"" + std::string(1000, '[') + "\"]").has_value());

    const auto parsed = fnd::parseJson(R"({"b":[1,2.5,"x"],"a":null})");
    ASSERT_TRUE(parsed);
    // Keys come out sorted, so "a" precedes "b" although the input had them the other way round.
    // Equal objects therefore give equal text.
    EXPECT_EQ(fnd::toJson(*parsed), R"({"a":null,"b":[1,2.5,"x"]})");
    EXPECT_EQ(fnd::parseJson(fnd::toPrettyJson(*parsed)), parsed);
}

TEST(ValueTest, WritingInvalidUtf8DoesNotThrow) {
    // The stray byte 0xFF is written as U+FFFD, which is EF BF BD in UTF-8. Writing is lenient
    // here where parseJson refuses the same byte.
    EXPECT_EQ(fnd::toJson(Value("a\xff"
                                "b")),
              "\"a\xEF\xBF\xBD"
              "b\"");
}

TEST(ValueTest, BytesSurviveTheTextForm) {
    std::string bytes;
    // Covers the 256 byte values, among them zero and sequences that are not UTF-8, which plain
    // JSON text could not carry.
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    const Value original = {{"data", fnd::bytesValue(bytes)},
                            {"nested", Value::array({fnd::bytesValue(""), fnd::bytesValue("ab")})},
                            {"plain", "text"}};

    // The order matters: bytes become tagged text, then JSON, then a parsed value, and
    // withTextAsBytes turns the tags back into bytes last, at nested levels too.
    const auto reread = fnd::parseJson(fnd::toJson(fnd::withBytesAsText(original)));
    ASSERT_TRUE(reread);
    const Value restored = fnd::withTextAsBytes(*reread);
    EXPECT_EQ(fnd::bytesOf(restored["data"]), bytes);
    EXPECT_EQ(fnd::bytesOf(restored["nested"][0]), "");
    EXPECT_EQ(fnd::bytesOf(restored["nested"][1]), "ab");
    EXPECT_EQ(restored["plain"], "text");
    // Ordinary text is not taken for bytes, so a caller can tell the two apart after reading back.
    EXPECT_EQ(fnd::bytesOf(restored["plain"]), std::nullopt);
}

TEST(ValueTest, Base64RejectsWhatItDidNotWrite) {
    const std::pair<std::string, std::string> known[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& [bytes, text] : known) {
        EXPECT_EQ(fnd::base64Encode(bytes), text);
        EXPECT_EQ(fnd::base64Decode(text), bytes);
    }
    // Decoding is strict: the length must be a multiple of four, padding may stand only at the
    // end, and spaces or foreign characters are refused, not skipped.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!", " Zm9v", "Zg=a", "Z=g="}) {
        EXPECT_EQ(fnd::base64Decode(bad), std::nullopt) << bad;
    }
    // Text that merely looks like the bytes tag stays text.
    const Value notBytes = {{"$bytes", "not base64!"}};
    // The tag key alone does not make bytes. Its text must also decode as base64, otherwise the
    // object comes back unchanged.
    EXPECT_EQ(fnd::withTextAsBytes(notBytes), notBytes);
}

} // namespace
