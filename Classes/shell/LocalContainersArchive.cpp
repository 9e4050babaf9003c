/*
 * Round-trips the list of map views through the keyed archiver: encodeWithCoder writes it under
 * the key that initWithCoder reads. registerArchiveClass ties the stored class name to
 * initWithCoder, so it has to run before an archive is decoded; call_once makes repeated calls do
 * nothing.
 */
#include "Classes/shell/LocalContainersArchive.h"

#include <nlohmann/json.hpp>

#include <mutex>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

void LocalContainersArchive::registerArchiveClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        fnd::KeyedUnarchiver::registerClass("AppDelegateLocalContainers", [](fnd::KeyedUnarchiver& coder) {
            return LocalContainersArchive::initWithCoder(coder);
        });
    });
}

std::shared_ptr<LocalContainersArchive> LocalContainersArchive::initWithCoder(fnd::KeyedUnarchiver& coder) {
    fnd::Value list = coder.decodeValue(kListKey);
    if (!list.is_array()) {
        return nullptr;
    }
    auto archive = std::make_shared<LocalContainersArchive>();
    archive->localContainersRaw = std::move(list);
    return archive;
}

void LocalContainersArchive::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    coder.encodeValue(localContainersRaw, kListKey);
}
