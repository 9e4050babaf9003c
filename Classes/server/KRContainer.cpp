/*
 * Reads typed fields from a server row under one policy for absent, null and unreadable values.
 * The typed readers go through readScalar() to readData(): readData() reports problems and returns
 * nullptr, readScalar() throws for a list or dictionary, and the reader converts what is left.
 * readFloat() and readDouble() use readNumber() and so share its range check, which the
 * whole-number readers do not apply. A static initializer also registers the archivable model
 * classes, so unarchiving can find them by name.
 */
#include "Classes/server/KRContainer.h"

#include <cmath>
#include <limits>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRException.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSearchResult.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/ServerNumber.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kInvalidValueName = "InvalidValue";

// Builds the exception for a value of the wrong shape; `wanted` is the phrase that ends the
// sentence, such as "a whole number".
[[noreturn]] void throwUnreadable(std::optional<std::string_view> field,
                                  const std::optional<std::string>& description, std::string_view wanted) {
    throw KRException(kInvalidValueName, fnd::format("The value of \"%@\" in %@ cannot be read as %@.", field,
                                                     description, wanted));
}

// The JSON library counts binary data as primitive, so it is excluded separately. Null is
// primitive too, but readData() has already turned it into nullptr.
bool isScalar(const fnd::Value& value) {
    return value.is_primitive() && !value.is_binary();
}

std::uint64_t unsignedFromDouble(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    // Negative values wrap the way a signed whole number does when it is
    // taken as unsigned.
    if (number < 0) {
        // Anything at or below the smallest signed 64-bit value is held there before wrapping, so
        // -1e30 gives 9223372036854775808.
        return number <= static_cast<double>(std::numeric_limits<std::int64_t>::min())
                   ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min())
                   : static_cast<std::uint64_t>(static_cast<std::int64_t>(number));
    }
    // The bound is 2 to the 64th, the first double too large for the result; 1e20 therefore gives
    // the largest unsigned value.
    return number >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max()
                                            : static_cast<std::uint64_t>(number);
}

// The field's value when it is there, or nullptr; a list or dictionary where
// a scalar is wanted throws.
const fnd::Value* readScalar(const KRContainer& container, const KRDataRow* dictionary,
                             std::optional<std::string_view> field, bool required, std::string_view wanted) {
    const fnd::Value* value = container.readData(dictionary, field, required);
    // A missing field passes through as nullptr, so only a value that is present can throw,
    // whether or not the field is required.
    if (value != nullptr && !isScalar(*value)) {
        throwUnreadable(field, container.reportDescription(), wanted);
    }
    return value;
}

// Registered at start-up in every program that uses a model class: this file
// is linked in whenever any of them is, since each derives from KRContainer.
[[maybe_unused]] const bool kArchiveClassesRegistered = (KRContainer::registerArchiveClasses(), true);

} // namespace

KRContainer::~KRContainer() = default;

std::optional<std::string> KRContainer::reportDescription() const {
    return std::nullopt;
}

const fnd::Value* KRContainer::readData(const KRDataRow* dictionary, std::optional<std::string_view> field,
                                        bool required) const {
    // A missing row or field name is a caller's mistake rather than a gap in the data, so both are
    // reported even when `required` is false.
    if (dictionary == nullptr) {
        KR_REPORT_ERROR("Invalid data \"%@\" dictionary in %@.", field, reportDescription());
        return nullptr;
    }
    if (!field) {
        KR_REPORT_ERROR("Invalid data \"%@\" field in %@.", field, reportDescription());
        return nullptr;
    }
    const fnd::Value* value = dictionary->find(*field);
    // An explicit null is treated like an absent key; only a required field makes either of them
    // worth a report.
    if (value == nullptr || value->is_null()) {
        if (required) {
            KR_REPORT_ERROR("Required data field \"%@\" was not found in %@.", field, reportDescription());
        }
        return nullptr;
    }
    return value;
}

float KRContainer::readFloat(const KRDataRow* dictionary, std::optional<std::string_view> field,
                             bool required, float defaultValue) const {
    // The default also replaces a value that was sent but lies outside the range readNumber()
    // accepts.
    const auto number = readNumber(dictionary, field, required);
    return number ? static_cast<float>(*number) : defaultValue;
}

std::uint64_t KRContainer::readUnsignedInteger(const KRDataRow* dictionary,
                                               std::optional<std::string_view> field, bool required,
                                               std::uint64_t defaultValue) const {
    const fnd::Value* value = readScalar(*this, dictionary, field, required, "a whole number");
    if (value == nullptr) {
        return defaultValue;
    }
    // The stored JSON type decides the conversion, so that a large unsigned value such as
    // 9223372036854775808 is taken whole instead of passing through a signed type.
    switch (value->type()) {
    case fnd::Value::value_t::number_unsigned:
        return value->get<std::uint64_t>();
    case fnd::Value::value_t::number_integer:
        // A negative whole number wraps: -1 becomes 18446744073709551615.
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    case fnd::Value::value_t::number_float:
        return unsignedFromDouble(value->get<double>());
    default:
        // Flags and texts arrive here and are converted as signed numbers first, so a negative
        // result wraps as well.
        return static_cast<std::uint64_t>(fnd::integerValue(*value, 0));
    }
}

std::int64_t KRContainer::readInteger(const KRDataRow* dictionary, std::optional<std::string_view> field,
                                      bool required, std::int64_t defaultValue) const {
    const fnd::Value* value = readScalar(*this, dictionary, field, required, "a whole number");
    // The 0 is for a value that is present but not convertible; `defaultValue` is only for a field
    // that is missing or null.
    return value != nullptr ? fnd::integerValue(*value, 0) : defaultValue;
}

double KRContainer::readDouble(const KRDataRow* dictionary, std::optional<std::string_view> field,
                               bool required, double defaultValue) const {
    return readNumber(dictionary, field, required).value_or(defaultValue);
}

bool KRContainer::readFlag(const KRDataRow* dictionary, std::optional<std::string_view> field, bool required,
                           bool defaultValue) const {
    const fnd::Value* value = readScalar(*this, dictionary, field, required, "a flag");
    // As in readInteger(), the two fallbacks differ: a value that cannot be converted reads as
    // false even when `defaultValue` is true.
    return value != nullptr ? fnd::flagValue(*value, false) : defaultValue;
}

std::optional<std::string> KRContainer::readText(const KRDataRow* dictionary,
                                                 std::optional<std::string_view> field, bool required) const {
    const fnd::Value* value = readScalar(*this, dictionary, field, required, "a text");
    return value != nullptr ? fnd::textValue(*value) : std::nullopt;
}

std::optional<double> KRContainer::readNumber(const KRDataRow* dictionary,
                                              std::optional<std::string_view> field, bool required) const {
    const fnd::Value* value = readScalar(*this, dictionary, field, required, "a number");
    if (value == nullptr) {
        return std::nullopt;
    }
    // A text that is not a number becomes 0.0 before the range check, so it is judged as a reading
    // of 0 and not as a missing field.
    const auto number = ServerNumber::reading(fnd::doubleValue(*value, 0.0));
    if (!number) {
        fnd::Log::warning(
            fnd::format("The value of \"%@\" in %@ is beyond any reading; it counts as missing.", field,
                        reportDescription()));
    }
    return number;
}

void KRContainer::registerArchiveClasses() {
    // The static initializer above and explicit callers may both arrive here; the flag lets the
    // registrations run once and makes a concurrent caller wait until they are done.
    static std::once_flag once;
    std::call_once(once, [] {
        using fnd::KeyedUnarchiver;
        // Each name must equal the one written by the class's archiveClassName(), as "KRGraph" and
        // "KRAlertDevice" do, since it is the key by which the decoder is found.
        KeyedUnarchiver::registerClass("KRSpot",
                                       [](KeyedUnarchiver& coder) { return KRSpot::initWithCoder(coder); });
        KeyedUnarchiver::registerClass(
            "KRObservation", [](KeyedUnarchiver& coder) { return KRObservation::initWithCoder(coder); });
        KeyedUnarchiver::registerClass(
            "KRProfile", [](KeyedUnarchiver& coder) { return KRProfile::initWithCoder(coder); });
        KeyedUnarchiver::registerClass(
            "KRSearchResult", [](KeyedUnarchiver& coder) { return KRSearchResult::initWithCoder(coder); });
        KeyedUnarchiver::registerClass(
            "KRAlertDevice", [](KeyedUnarchiver& coder) { return KRAlertDevice::initWithCoder(coder); });
        KeyedUnarchiver::registerClass("KRGraph",
                                       [](KeyedUnarchiver& coder) { return KRGraph::initWithCoder(coder); });
    });
}
