// "kestal.cache": the alert device and the active profile across launches.
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRProfile.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/CacheFile.h"
#include "Classes/shell/DiskCacheArchive.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// Fills the two %@ in the format, first with the name and then with the reason. __LINE__ is taken
// here, so the name, not the line, tells one failure from another.
void reportDiskCacheProblem(const char* format, const std::string& name, const std::string& reason) {
    DebugOutput::sharedDebug()->output(DebugOutput::errorTitle(), true, false, "AppDelegate", __LINE__,
                                       format, name, reason);
}

} // namespace

// True only when an archive was decoded and applied. A file that can't be read and one that can't
// be decoded both give false and leave KRAPI as it was.
bool AppDelegate::loadDiskCache() {
    const auto path = CacheFile::pathNamed(DiskCacheArchive::kFileName);
    const auto data = CacheFile::read(path);
    if (!data) {
        return false;
    }
    DiskCacheArchive::registerArchiveClass();
    const auto archive = fnd::KeyedUnarchiver::unarchiveObjectOfClass<DiskCacheArchive>(*data);
    if (!archive) {
        // Takes the bad file off this path, so the next load does not stumble over it again.
        const auto aside = CacheFile::moveAside(path);
        reportDiskCacheProblem("Exception on loading cache from filesystem. Caught %@: %@", "CorruptArchive",
                               "the file could not be decoded; moved aside to " +
                                   (aside ? aside->filename().string() : std::string("nowhere (removed)")));
        return false;
    }
    const auto api = KRAPI::sharedKRAPI();
    // An alert device already set in this run wins over the stored one; the profile below is
    // replaced regardless.
    if (!api->iphoneAlertDevice()) {
        api->setIphoneAlertDevice(archive->alertDevice);
    }
    api->setActiveProfile(archive->activeProfile);
    return true;
}

// Writes what KRAPI holds at this moment; a failure is only reported, so the caller does not learn
// of it.
void AppDelegate::saveDiskCache() {
    const auto api = KRAPI::sharedKRAPI();
    auto archive = std::make_shared<DiskCacheArchive>();
    archive->alertDevice = api->iphoneAlertDevice();
    archive->activeProfile = api->activeProfile();
    if (!CacheFile::write(CacheFile::pathNamed(DiskCacheArchive::kFileName), archive)) {
        reportDiskCacheProblem("Exception on saving cache to filesystem. Caught %@: %@", "WriteFailed",
                               "the file could not be written; the previous one stays");
    }
}

// Clears the file alone: KRAPI keeps its device and profile, and a later saveDiskCache writes them
// out again.
void AppDelegate::resetDiskCache() {
    if (!CacheFile::remove(CacheFile::pathNamed(DiskCacheArchive::kFileName))) {
        reportDiskCacheProblem("Exception on reseting cache. Caught %@: %@", "RemoveFailed",
                               "the file could not be removed");
    }
}
