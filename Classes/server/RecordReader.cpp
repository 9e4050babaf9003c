/*
 * Converts single JSON values into the field types of the records, without throwing away the
 * difference between an absent key and a null where the type has a mark for it. The numeric reads
 * build on each other: intValue narrows integerValue, and floatValue narrows doubleValue.
 */
#include "Classes/server/RecordReader.h"

#include <algorithm>
#include <limits>

#include "Classes/server/ServerNumber.h"

// Copies the value, so the result stays valid after the reply is gone.
std::shared_ptr<const fnd::Value> RecordReader::objectValue(const fnd::Value* value) {
    if (value == nullptr) {
        return nullptr;
    }
    return std::make_shared<const fnd::Value>(*value);
}

std::optional<std::string> RecordReader::textValue(const fnd::Value* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    return fnd::textValue(*value);
}

std::int64_t RecordReader::integerValue(const fnd::Value* value) {
    if (value == nullptr) {
        return 0;
    }
    // Null is tested before the conversion so that it gives the mark and not an ordinary number.
    if (value->is_null()) {
        return kNullInteger;
    }
    return fnd::integerValue(*value);
}

std::int32_t RecordReader::intValue(const fnd::Value* value) {
    const std::int64_t number = integerValue(value);
    // Clamping keeps the cast in range: 3000000000 becomes 2147483647, while the mark -9999 passes
    // unchanged.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

double RecordReader::doubleValue(const fnd::Value* value) {
    if (value == nullptr) {
        return 0.0;
    }
    if (value->is_null()) {
        return kNullDouble;
    }
    // Beyond a reading's range it is as missing as a null, which also keeps
    // every Float field within what single precision holds.
    return ServerNumber::reading(fnd::doubleValue(*value)).value_or(kNullDouble);
}

float RecordReader::floatValue(const fnd::Value* value) {
    // The mark is rounded to single precision too, so compare with
    // static_cast<float>(kNullDouble), not with the double.
    return static_cast<float>(doubleValue(value));
}

bool RecordReader::flagValue(const fnd::Value* value) {
    if (value == nullptr) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        return value->get<double>() != 0.0;
    }
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        if (text.empty()) {
            return false;
        }
        // Only the first character counts: "yes" and "1" are true, while "no", "on", "01" and "-1"
        // are false.
        const char first = text.front();
        return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
    }
    return false;
}

std::vector<fnd::Value> RecordReader::listValue(const fnd::Value* value) {
    if (value == nullptr || !value->is_array()) {
        return {};
    }
    return std::vector<fnd::Value>(value->begin(), value->end());
}
