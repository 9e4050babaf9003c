#include "Classes/server/KRAlertDevice.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {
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

std::optional<std::string> KRAlertDevice::reportDescription() const {
    return "KRAlertDevice";
}

void KRAlertDevice::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    coder.encodeBool(active_, kActiveKey);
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
