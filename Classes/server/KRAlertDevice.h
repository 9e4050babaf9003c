#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRContainer.h"
#include "platform/foundation/Archivable.h"

namespace fnd {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd

// The server's record of one device that receives alert pushes. Immutable
// once built.
class KRAlertDevice : public KRContainer, public fnd::Archivable {
public:
    // One entry of the server's device list; all four fields are required.
    static std::shared_ptr<KRAlertDevice> initWithAlertDeviceData(const KRDataRow& data);
    // This phone's device in the server's device list ("alert_devices" of a
    // reply): the first entry of its type. A further one, an entry that
    // cannot be read and a list without one are reported; none then.
    static std::shared_ptr<KRAlertDevice> phoneDeviceInList(const fnd::Value& devices);
    static std::shared_ptr<KRAlertDevice> initWithCoder(fnd::KeyedUnarchiver& coder);

    bool active() const { return active_; }
    std::uint64_t deviceID() const { return deviceID_; }
    std::uint64_t maxMessageCount() const { return maxMessageCount_; }
    std::uint64_t messageCount() const { return messageCount_; }

    std::optional<std::string> reportDescription() const override;
    std::string archiveClassName() const override { return "KRAlertDevice"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    KRAlertDevice() = default;

    // The type of this kind of phone in the server's device list (compared
    // ignoring case).
    static constexpr const char* kPhoneDeviceType = "iPhone";

private:
    bool active_ = false;
    std::uint64_t deviceID_ = 0;
    std::uint64_t maxMessageCount_ = 0;
    std::uint64_t messageCount_ = 0;
};
