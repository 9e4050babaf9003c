#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace fnd {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd

// What the wind-meter records share: their keyed-archive classes and the
// reading and writing of optional fields, where an unset field is left out
// of an archive and of a dictionary and a missing key reads as unset.
class AnemometerArchive {
public:
    // Makes the records decodable from keyed archives; cheap after the first
    // call. Every record calls it when made, the store before it reads an
    // archive file.
    static void registerClasses();

    static void encode(fnd::KeyedArchiver& coder, const std::optional<double>& number, std::string_view key);
    static void encode(fnd::KeyedArchiver& coder, const std::optional<std::int64_t>& number,
                       std::string_view key);
    static void encode(fnd::KeyedArchiver& coder, const std::optional<std::string>& text,
                       std::string_view key);
    static void encode(fnd::KeyedArchiver& coder, const std::optional<fnd::Value>& value,
                       std::string_view key);

    static void decode(const fnd::KeyedUnarchiver& coder, std::optional<double>& number,
                       std::string_view key);
    static void decode(const fnd::KeyedUnarchiver& coder, std::optional<std::int64_t>& number,
                       std::string_view key);
    static void decode(const fnd::KeyedUnarchiver& coder, std::optional<std::string>& text,
                       std::string_view key);
    static void decode(const fnd::KeyedUnarchiver& coder, std::optional<fnd::Value>& value,
                       std::string_view key);

    // Puts a set field into `dictionary` under `key`; a null value counts as unset.
    static void put(fnd::Value& dictionary, std::string_view key, const std::optional<double>& number);
    static void put(fnd::Value& dictionary, std::string_view key, const std::optional<float>& number);
    static void put(fnd::Value& dictionary, std::string_view key, const std::optional<std::int64_t>& number);
    static void put(fnd::Value& dictionary, std::string_view key, const std::optional<std::string>& text);
    static void put(fnd::Value& dictionary, std::string_view key, const std::optional<fnd::Value>& value);

    // A single-precision value as the double of its shortest decimal text, so
    // that 5.1f reads 5.1 in a dictionary and in JSON, not 5.099999904632568.
    static double shortestDouble(float number);
};
