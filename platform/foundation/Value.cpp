/*
 * Reads loosely typed JSON values as integers, doubles, flags or texts, and moves values to and
 * from JSON text. The typed reads switch on the stored kind and hand texts to the strict parsers
 * in the unnamed namespace, whose empty result becomes the caller's fallback. The ForKey functions
 * look a member up first and then apply the same reads. Bytes take a separate path: one recursive
 * walk swaps binary values for tagged base64 dictionaries before writing, or back again after
 * parsing.
 */
#include "platform/foundation/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace fnd {

namespace {

constexpr std::string_view kBytesTag = "$bytes";

// nlohmann's parser is iterative, but copying, dumping and destroying a value
// recurse; refusing absurd nesting up front keeps a hostile or corrupt text
// from exhausting the stack later.
constexpr int kMaximumNesting = 512;

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// std::from_chars accepts a minus but no leading plus, so one plus is dropped here. "+-5" keeps
// its plus and therefore fails to parse instead of reading as -5.
std::string_view withoutPlusSign(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    return text;
}

std::optional<double> parseDouble(std::string_view text) {
    text = withoutPlusSign(trimmed(text));
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text, so "12px" is refused. from_chars also understands "inf"
    // and "nan", which the finiteness test turns away, and reports "1e999" as out of range.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Casting a double outside the int64 range is undefined, hence the clamping. NaN passes both
// comparisons and would reach the cast, so callers must rule it out first.
std::int64_t clampedToInt64(double number) {
    // The largest int64, 2^63 - 1, has no exact double, so the upper test uses 2^63 with >=. The
    // lower limit -2^63 is exact and fits, so it is compared with < alone.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (number >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (number < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(number);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = withoutPlusSign(trimmed(text));
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The integer reading comes first because a double would round large values:
    // "9007199254740993" stays exact here. "4.7" stops at the point and goes on to parseDouble,
    // giving 4; "9223372036854775808" overflows and ends up clamped to the maximum.
    if (error == std::errc() && end == text.data() + text.size()) {
        return number;
    }
    if (const auto real = parseDouble(text)) {
        return clampedToInt64(*real);
    }
    return std::nullopt;
}

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string lowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::optional<bool> parseFlag(std::string_view text) {
    const std::string word = lowercased(trimmed(text));
    if (word == "true" || word == "yes" || word == "y" || word == "t") {
        return true;
    }
    if (word == "false" || word == "no" || word == "n" || word == "f") {
        return false;
    }
    // Reached when no word matched: "0.0" is false and "2" is true, while an empty or unknown text
    // gives none, leaving the choice to the caller's fallback.
    if (const auto number = parseDouble(word)) {
        return *number != 0.0;
    }
    return std::nullopt;
}

// Counts open brackets in one pass without recursion or allocation. It does not check that
// brackets match, since Value::parse rejects malformed text afterwards.
bool nestsTooDeeply(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 512 is still accepted; the 513th open bracket is refused.
            if (++depth > kMaximumNesting) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// EVP_DecodeBlock forgives blanks around the text and padding in odd places;
// stored bytes must be exactly what base64Encode wrote.
bool isPaddedBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return false;
    }
    std::size_t padding = 0;
    // At most two "=" count as padding. A third stays in the part checked below and fails there,
    // so "A===" is refused.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    const auto isAlphabet = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '/';
    };
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        if (!isAlphabet(text[i])) {
            return false;
        }
    }
    return true;
}

// The replace handler matters: the default one throws on invalid UTF-8. A negative indent writes
// everything on one line, and the false argument leaves non-ASCII characters unescaped.
std::string dumped(const Value& value, int indent) {
    return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

// Builds a converted copy and leaves the argument alone; toText picks the direction. Values nested
// past kMaximumNesting are copied unconverted, which bounds the recursion for values built in
// code, where parseJson's check never ran.
Value convertedBytes(const Value& value, bool toText, int depth) {
    if (depth > kMaximumNesting) {
        return value;
    }
    if (toText && value.is_binary()) {
        return Value::object({{std::string(kBytesTag), base64Encode(*bytesOf(value))}});
    }
    // Only a dictionary whose sole member is the tag, holding valid base64, becomes bytes. One
    // with further members or undecodable text falls through and is copied as an ordinary
    // dictionary.
    if (!toText && value.is_object() && value.size() == 1) {
        const auto tag = value.find(kBytesTag);
        if (tag != value.end() && tag->is_string()) {
            if (auto bytes = base64Decode(tag->get_ref<const std::string&>())) {
                return bytesValue(*bytes);
            }
        }
    }
    if (value.is_object()) {
        Value result = Value::object();
        for (const auto& [key, member] : value.items()) {
            result[key] = convertedBytes(member, toText, depth + 1);
        }
        return result;
    }
    if (value.is_array()) {
        Value result = Value::array();
        for (const auto& element : value) {
            result.push_back(convertedBytes(element, toText, depth + 1));
        }
        return result;
    }
    return value;
}

} // namespace

std::int64_t integerValue(const Value& value, std::int64_t fallback) {
    switch (value.type()) {
    case Value::value_t::number_integer:
        return value.get<std::int64_t>();
    // nlohmann's parser stores non-negative integers as unsigned, so ordinary positive numbers
    // arrive here. Those above the int64 maximum are clamped instead of wrapping to negative.
    case Value::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        constexpr auto kMaximum = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return number > kMaximum ? std::numeric_limits<std::int64_t>::max()
                                 : static_cast<std::int64_t>(number);
    }
    case Value::value_t::number_float: {
        const double number = value.get<double>();
        // NaN has no sensible integer and gives the fallback; the infinities clamp to the ends of
        // the range.
        return std::isnan(number) ? fallback : clampedToInt64(number);
    }
    case Value::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    case Value::value_t::string:
        return parseInteger(value.get_ref<const std::string&>()).value_or(fallback);
    default:
        return fallback;
    }
}

std::optional<std::int64_t> numericIntegerValue(const Value& value) {
    switch (value.type()) {
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
        return integerValue(value);
    case Value::value_t::number_float:
        // NaN is caught here because integerValue would answer its fallback 0, which a caller
        // could not tell from a real zero.
        return std::isnan(value.get<double>()) ? std::nullopt : std::optional(integerValue(value));
    case Value::value_t::string:
        return parseInteger(value.get_ref<const std::string&>());
    default:
        return std::nullopt;
    }
}

double doubleValue(const Value& value, double fallback) {
    switch (value.type()) {
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
        // Integers beyond 2^53 in magnitude may round to a neighbouring double.
        return value.get<double>();
    case Value::value_t::boolean:
        return value.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::string:
        return parseDouble(value.get_ref<const std::string&>()).value_or(fallback);
    default:
        return fallback;
    }
}

bool flagValue(const Value& value, bool fallback) {
    switch (value.type()) {
    case Value::value_t::boolean:
        return value.get<bool>();
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
        // NaN differs from zero, so a stored NaN counts as true.
        return value.get<double>() != 0.0;
    case Value::value_t::string:
        return parseFlag(value.get_ref<const std::string&>()).value_or(fallback);
    default:
        return fallback;
    }
}

std::string shortestText(double number) {
    char buffer[64];
    // Without a format argument to_chars picks the shorter of fixed and scientific notation, fixed
    // on a tie: 3.5 gives "3.5", but 100000.0 gives "1e+05". The longest double needs 24
    // characters, so 64 cannot overflow. No terminating zero is written, hence the explicit end
    // below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::optional<std::string> textValue(const Value& value) {
    switch (value.type()) {
    case Value::value_t::string:
        return value.get<std::string>();
    case Value::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    // Kept apart from the signed case so that values above the int64 maximum print correctly.
    case Value::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case Value::value_t::number_float:
        return shortestText(value.get<double>());
    case Value::value_t::boolean:
        return std::string(value.get<bool>() ? "1" : "0");
    default:
        return std::nullopt;
    }
}

std::string description(const Value& value) {
    // Must come before the JSON path, which would print null as "null".
    if (value.is_null()) {
        return "(null)";
    }
    if (auto text = textValue(value)) {
        return std::move(*text);
    }
    return toJson(value);
}

// The pointer refers into the dictionary itself, so it must not outlive it or a change that
// removes the member. Never pass a temporary and keep the result.
const Value* member(const Value& dictionary, std::string_view key) {
    if (!dictionary.is_object()) {
        return nullptr;
    }
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &*found;
}

std::optional<Value> valueForKey(const Value& dictionary, std::string_view key) {
    if (const Value* found = member(dictionary, key)) {
        return *found;
    }
    return std::nullopt;
}

std::int64_t integerForKey(const Value& dictionary, std::string_view key, std::int64_t fallback) {
    const Value* found = member(dictionary, key);
    // The fallback serves twice: for a missing key and for a stored value that cannot be read as
    // an integer, null included.
    return found ? integerValue(*found, fallback) : fallback;
}

double doubleForKey(const Value& dictionary, std::string_view key, double fallback) {
    const Value* found = member(dictionary, key);
    return found ? doubleValue(*found, fallback) : fallback;
}

bool flagForKey(const Value& dictionary, std::string_view key, bool fallback) {
    const Value* found = member(dictionary, key);
    return found ? flagValue(*found, fallback) : fallback;
}

std::string textForKey(const Value& dictionary, std::string_view key, std::string_view fallback) {
    if (const Value* found = member(dictionary, key)) {
        // A stored null, list or dictionary has no text form and so ends at the fallback, just
        // like a missing key.
        if (auto text = textValue(*found)) {
            return std::move(*text);
        }
    }
    return std::string(fallback);
}

std::optional<Value> parseJson(std::string_view text, std::string* errorDescription) {
    // Has to run before parsing, because destroying an over-deep value would already recurse. On
    // success errorDescription is left untouched.
    if (nestsTooDeeply(text)) {
        if (errorDescription) {
            *errorDescription = "nesting deeper than " + std::to_string(kMaximumNesting) + " levels";
        }
        return std::nullopt;
    }
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const Value::exception& error) {
        if (errorDescription) {
            *errorDescription = error.what();
        }
        return std::nullopt;
    }
}

std::string toJson(const Value& value) {
    return dumped(value, -1);
}

std::string toPrettyJson(const Value& value) {
    return dumped(value, 2);
}

Value withBytesAsText(const Value& value) {
    return convertedBytes(value, true, 0);
}

Value withTextAsBytes(const Value& value) {
    return convertedBytes(value, false, 0);
}

Value bytesValue(std::string_view bytes) {
    return Value::binary(Value::binary_t::container_type(bytes.begin(), bytes.end()));
}

std::optional<std::string> bytesOf(const Value& value) {
    if (!value.is_binary()) {
        return std::nullopt;
    }
    const auto& bytes = value.get_binary();
    return std::string(bytes.begin(), bytes.end());
}

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock appends. Four bytes reserve 4 * 2 + 1 = 9; the returned length 8 then trims
    // the terminator.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (!isPaddedBase64(text)) {
        return std::nullopt;
    }
    // An empty text passes the check above, but text.back() below needs at least one character.
    if (text.empty()) {
        return std::string();
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    // "TQ==" decodes to three bytes, of which two stand for padding, leaving the single byte "M".
    // Reading size() - 2 is valid because the text holds at least four characters here.
    if (text.back() == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace fnd
