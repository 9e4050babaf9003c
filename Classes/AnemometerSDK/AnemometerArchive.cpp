/*
 * Gives the wind-meter records one way to store optional fields. The encode and put overloads
 * write a field when it is set and otherwise write nothing, and the decode overloads turn a
 * missing key back into an unset field, so "unset" survives a round trip without a marker value. A
 * record walks its fields and lets overload resolution pick the function for each field's type.
 * Class registration connects the names in an archive to the functions that rebuild the records.
 */
#include "Classes/AnemometerSDK/AnemometerArchive.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/AnemometerObservation.h"
#include "Classes/AnemometerSDK/DeviceLocation.h"
#include "Classes/AnemometerSDK/SensorDevice.h"
#include "Classes/AnemometerSDK/SensorObservationHistory.h"
#include "Classes/AnemometerSDK/SensorObservations.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

void AnemometerArchive::registerClasses() {
    static std::once_flag once;
    // Safe to reach from several threads at once: one runs the registration and the others wait
    // for it to finish. If the registration throws, the flag stays unset and the next call tries
    // again.
    std::call_once(once, [] {
        using fnd::KeyedUnarchiver;
        // The name must equal what the record's archiveClassName returns, since it is the link
        // between an archived object and its factory. A new record class needs its own entry here.
        KeyedUnarchiver::registerClass("AnemometerObservation", [](KeyedUnarchiver& coder) {
            return AnemometerObservation::initWithCoder(coder);
        });
        KeyedUnarchiver::registerClass("SensorObservations", [](KeyedUnarchiver& coder) {
            return SensorObservations::initWithCoder(coder);
        });
        KeyedUnarchiver::registerClass("SensorObservationHistory", [](KeyedUnarchiver& coder) {
            return SensorObservationHistory::initWithCoder(coder);
        });
        KeyedUnarchiver::registerClass(
            "SensorDevice", [](KeyedUnarchiver& coder) { return SensorDevice::initWithCoder(coder); });
        KeyedUnarchiver::registerClass(
            "DeviceLocation", [](KeyedUnarchiver& coder) { return DeviceLocation::initWithCoder(coder); });
    });
}

void AnemometerArchive::encode(fnd::KeyedArchiver& coder, const std::optional<double>& number,
                               std::string_view key) {
    if (number) {
        coder.encodeDouble(*number, key);
    }
}

void AnemometerArchive::encode(fnd::KeyedArchiver& coder, const std::optional<std::int64_t>& number,
                               std::string_view key) {
    if (number) {
        coder.encodeInt64(*number, key);
    }
}

void AnemometerArchive::encode(fnd::KeyedArchiver& coder, const std::optional<std::string>& text,
                               std::string_view key) {
    if (text) {
        coder.encodeText(*text, key);
    }
}

void AnemometerArchive::encode(fnd::KeyedArchiver& coder, const std::optional<fnd::Value>& value,
                               std::string_view key) {
    // A null value is left out just like an unset field, so the two can't be told apart after
    // decoding.
    if (value && !value->is_null()) {
        coder.encodeValue(*value, key);
    }
}

void AnemometerArchive::decode(const fnd::KeyedUnarchiver& coder, std::optional<double>& number,
                               std::string_view key) {
    // Asking for the key first keeps a stored 0 apart from a missing number. The field is assigned
    // either way, so an earlier value never outlasts a decode.
    number = coder.containsValueForKey(key) ? std::optional(coder.decodeDouble(key)) : std::nullopt;
}

void AnemometerArchive::decode(const fnd::KeyedUnarchiver& coder, std::optional<std::int64_t>& number,
                               std::string_view key) {
    number = coder.containsValueForKey(key) ? std::optional(coder.decodeInt64(key)) : std::nullopt;
}

void AnemometerArchive::decode(const fnd::KeyedUnarchiver& coder, std::optional<std::string>& text,
                               std::string_view key) {
    text = coder.containsValueForKey(key) ? std::optional(coder.decodeText(key)) : std::nullopt;
}

void AnemometerArchive::decode(const fnd::KeyedUnarchiver& coder, std::optional<fnd::Value>& value,
                               std::string_view key) {
    // Cleared first, so that a missing key and a stored null both leave the field unset rather
    // than holding its old value.
    value.reset();
    if (coder.containsValueForKey(key)) {
        if (auto decoded = coder.decodeValue(key); !decoded.is_null()) {
            value = std::move(decoded);
        }
    }
}

void AnemometerArchive::put(fnd::Value& dictionary, std::string_view key,
                            const std::optional<double>& number) {
    if (number) {
        dictionary[std::string(key)] = *number;
    }
}

void AnemometerArchive::put(fnd::Value& dictionary, std::string_view key,
                            const std::optional<float>& number) {
    if (number) {
        // Assigning the float directly would widen it and show its binary rounding: 0.1f would be
        // stored as 0.10000000149011612 instead of 0.1.
        dictionary[std::string(key)] = shortestDouble(*number);
    }
}

void AnemometerArchive::put(fnd::Value& dictionary, std::string_view key,
                            const std::optional<std::int64_t>& number) {
    if (number) {
        dictionary[std::string(key)] = *number;
    }
}

void AnemometerArchive::put(fnd::Value& dictionary, std::string_view key,
                            const std::optional<std::string>& text) {
    if (text) {
        dictionary[std::string(key)] = *text;
    }
}

void AnemometerArchive::put(fnd::Value& dictionary, std::string_view key,
                            const std::optional<fnd::Value>& value) {
    if (value && !value->is_null()) {
        dictionary[std::string(key)] = *value;
    }
}

double AnemometerArchive::shortestDouble(float number) {
    // Infinity and NaN have no decimal digits to shorten, so they are simply widened.
    if (!std::isfinite(number)) {
        return number;
    }
    char text[32];
    // Without a precision, to_chars writes the fewest digits that still read back as the same
    // float, which fits well within 32 characters. It adds no terminating zero, so the parse below
    // must stop at written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, number);
    // Starts as the plainly widened value, which from_chars leaves untouched if it can't parse the
    // text.
    double result = number;
    std::from_chars(text, written.ptr, result);
    return result;
}
