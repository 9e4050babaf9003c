/*
 * Holds the alert settings and message counts of one device and picks the phone out of the
 * account's device list. phoneDeviceInList filters the entries by type and builds the match
 * through initWithAlertDeviceData. encodeWithCoder and initWithCoder store and restore the same
 * four fields through a keyed archive.
 */
#include "Classes/server/KRAlertDevice.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRException.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/TextCase.h"

namespace {
// Writing and reading share these keys. Changing one would leave the value in existing archives
// under a name that is no longer looked up.
constexpr const char* kActiveKey = "Archiv_KRAlertDevice_Active";
constexpr const char* kAlertDeviceIDKey = "Archiv_KRAlertDevice_ID";
constexpr const char* kMaxMessageCountKey = "Archiv_KRAlertDevice_MaxMessageCount";
constexpr const char* kMessageCountKey = "Archiv_KRAlertDevice_MessageCount";
} // namespace

std::shared_ptr<KRAlertDevice> KRAlertDevice::initWithAlertDeviceData(const KRDataRow& data) {
    auto device = std::make_shared<KRAlertDevice>();
    device->active_ = device->readFlag(&data, "alerts_enabled", true, false);
    device->deviceID_ = device->readUnsignedInteger(&data, "id", true, 0);
    device->maxMessageCount_ = device->readUnsignedInteger(&data, "max_message_count", true, 0);
    device->messageCount_ = device->readUnsignedInteger(&data, "message_count", true, 0);
    return device;
}

// Returns the first phone entry that can be read, or null when there is none, so callers have to
// check the result. Later phone entries are reported and ignored.
std::shared_ptr<KRAlertDevice> KRAlertDevice::phoneDeviceInList(const fnd::Value& devices) {
    std::shared_ptr<KRAlertDevice> phone;
    if (devices.is_array()) {
        for (const fnd::Value& entry : devices) {
            // The try block sits inside the loop so that one malformed entry is reported and the
            // remaining ones are still examined.
            try {
                const fnd::Value* type = fnd::member(entry, "type");
                const auto typeText = type ? fnd::textValue(*type) : std::nullopt;
                // Entries without a readable type are passed over without a report, like devices
                // of another type.
                if (!typeText || !fnd::TextCase::equalIgnoringCase(*typeText, kPhoneDeviceType)) {
                    continue;
                }
                if (phone) {
                    KR_REPORT_ERROR("More than one Phone device within alert devices.");
                    continue;
                }
                // If the row cannot be read, the exception comes before the assignment. The phone
                // then stays null and a later phone entry can still be taken.
                phone = initWithAlertDeviceData(KRDataRow(entry));
            } catch (const std::exception& exception) {
                KR_REPORT_ERROR("Exception on alert device creation. Caught %@: %@",
                                KRException::nameOf(exception), exception.what());
            }
        }
    }
    // Also reached when the value is not a list at all.
    if (!phone) {
        KR_REPORT_ERROR("No Phone device found.");
    }
    return phone;
}

std::optional<std::string> KRAlertDevice::reportDescription() const {
    return "KRAlertDevice";
}

void KRAlertDevice::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    coder.encodeBool(active_, kActiveKey);
    // The archive takes signed numbers. The cast keeps all 64 bits and initWithCoder casts back,
    // so even a value above the signed range returns unchanged.
    coder.encodeInt64(static_cast<std::int64_t>(deviceID_), kAlertDeviceIDKey);
    coder.encodeInt64(static_cast<std::int64_t>(maxMessageCount_), kMaxMessageCountKey);
    coder.encodeInt64(static_cast<std::int64_t>(messageCount_), kMessageCountKey);
}

std::shared_ptr<KRAlertDevice> KRAlertDevice::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto device = std::make_shared<KRAlertDevice>();
    device->active_ = coder.decodeBool(kActiveKey);
    device->deviceID_ = static_cast<std::uint64_t>(coder.decodeInt64(kAlertDeviceIDKey));
    device->maxMessageCount_ = static_cast<std::uint64_t>(coder.decodeInt64(kMaxMessageCountKey));
    device->messageCount_ = static_cast<std::uint64_t>(coder.decodeInt64(kMessageCountKey));
    return device;
}
