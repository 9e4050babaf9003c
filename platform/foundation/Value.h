#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace fnd {

// The dynamic value of the platform: numbers, flags, texts, lists, dictionaries
// with text keys, bytes (binary_t) and null. Code that builds or reads values
// includes <nlohmann/json.hpp>; this header only declares the helpers.
using Value = nlohmann::json;

// Lenient reads. Each accepts what a server reply or a settings file may hold
// for the wanted kind and answers `fallback` for everything else, null included.

// Whole numbers: integers; doubles cut toward zero (clamped to the int64 range);
// numeric texts ("3", " -2 ", "4.7", "1e3"); flags as 1 or 0.
std::int64_t integerValue(const Value& value, std::int64_t fallback = 0);
// The same for numbers and numeric texts alone: none for flags, null, other
// texts, lists and dictionaries, where a code must be a number to mean
// anything.
std::optional<std::int64_t> numericIntegerValue(const Value& value);
// Numbers, numeric texts and flags (1 or 0).
double doubleValue(const Value& value, double fallback = 0.0);
// Flags; numbers other than 0; texts "true", "yes", "y", "t" (any case) or a
// non-zero number are true, "false", "no", "n", "f" and zero are false.
bool flagValue(const Value& value, bool fallback = false);
// The text form of a scalar: a text as it is, an integer in decimal, a double
// in its shortest form that reads back to the same double ("3.5", 1.0 as "1"),
// a flag as "1" or "0". None for null, lists, dictionaries and bytes.
std::optional<std::string> textValue(const Value& value);
// What "%@" prints: the text form of a scalar, "(null)" for null, compact JSON
// for lists and dictionaries.
std::string description(const Value& value);
// The shortest decimal text that reads back as the same double, written the
// same way whatever the process locale; whole numbers have no fraction.
std::string shortestText(double number);

// Dictionary lookups that keep a stored null apart from a missing key:
// nullptr when `dictionary` is not a dictionary or has no `key`, otherwise the
// stored value (which may be null).
const Value* member(const Value& dictionary, std::string_view key);
std::optional<Value> valueForKey(const Value& dictionary, std::string_view key);
// Typed reads of a member; a missing key gives `fallback`.
std::int64_t integerForKey(const Value& dictionary, std::string_view key, std::int64_t fallback = 0);
double doubleForKey(const Value& dictionary, std::string_view key, double fallback = 0.0);
bool flagForKey(const Value& dictionary, std::string_view key, bool fallback = false);
std::string textForKey(const Value& dictionary, std::string_view key, std::string_view fallback = {});

// JSON text. Parsing never throws: malformed text gives none and, when asked,
// the parser's description of the fault. Writing never throws either: invalid
// UTF-8 in texts is replaced by U+FFFD.
std::optional<Value> parseJson(std::string_view text, std::string* errorDescription = nullptr);
std::string toJson(const Value& value);
std::string toPrettyJson(const Value& value);

// JSON has no bytes, so files that store values holding bytes (the settings
// suite, keyed archives) write them as a dictionary with the one member
// "$bytes" holding the bytes in base64 (RFC 4648 with padding).
Value withBytesAsText(const Value& value);
// The inverse: every {"$bytes": "<base64>"} dictionary becomes bytes again.
Value withTextAsBytes(const Value& value);
Value bytesValue(std::string_view bytes);
// The bytes of a binary value; none for any other kind.
std::optional<std::string> bytesOf(const Value& value);

std::string base64Encode(std::string_view bytes);
// None when `text` is not valid padded base64.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace fnd
