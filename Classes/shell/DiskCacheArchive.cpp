/*
 * Stores the two cached objects under fixed keys and reads them back under the same ones.
 * Registration has to come before unarchiving, because it ties the archived class name to
 * initWithCoder.
 */
#include "Classes/shell/DiskCacheArchive.h"

#include <mutex>

#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRContainer.h"
#include "Classes/server/KRProfile.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

void DiskCacheArchive::registerArchiveClass() {
    static std::once_flag once;
    // Repeated calls register nothing twice.
    std::call_once(once, [] {
        KRContainer::registerArchiveClasses();
        // This name has to stay equal to what archiveClassName returns, or a written root would
        // not find its way back here.
        fnd::KeyedUnarchiver::registerClass("AppDelegateDiskCache", [](fnd::KeyedUnarchiver& coder) {
            return DiskCacheArchive::initWithCoder(coder);
        });
    });
}

std::shared_ptr<DiskCacheArchive> DiskCacheArchive::initWithCoder(fnd::KeyedUnarchiver& coder) {
    auto archive = std::make_shared<DiskCacheArchive>();
    archive->alertDevice = coder.decodeObjectOfClass<KRAlertDevice>(kAlertDeviceKey);
    archive->activeProfile = coder.decodeObjectOfClass<KRProfile>(kActiveProfileKey);
    return archive;
}

void DiskCacheArchive::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    coder.encodeObject(alertDevice, kAlertDeviceKey);
    coder.encodeObject(activeProfile, kActiveProfileKey);
}
