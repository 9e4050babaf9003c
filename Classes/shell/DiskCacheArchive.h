#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Archivable.h"

namespace fnd {
class KeyedUnarchiver;
}
class KRAlertDevice;
class KRProfile;

// The root of "kestal.cache": the alert device and the active profile that
// outlive a launch, each possibly none.
class DiskCacheArchive : public fnd::Archivable {
public:
    static constexpr const char* kFileName = "kestal.cache";
    static constexpr const char* kAlertDeviceKey = "Archiv_AppDelegate_AlertDevice";
    static constexpr const char* kActiveProfileKey = "Archiv_AppDelegate_ActiveProfile";

    // Registers this class and the ones it holds with the unarchiver.
    static void registerArchiveClass();
    static std::shared_ptr<DiskCacheArchive> initWithCoder(fnd::KeyedUnarchiver& coder);

    std::shared_ptr<KRAlertDevice> alertDevice;
    std::shared_ptr<KRProfile> activeProfile;

    std::string archiveClassName() const override { return "AppDelegateDiskCache"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
};
