// Stored keyed archives (the active profile, a guest's favourite spots, the
// wind meter's records) read back by every archived class: whatever an
// archive holds, the objects read from it must archive again and read back as
// themselves. The first archive may drop what JSON cannot hold (an infinite
// value is written as null); from then on an archive is a fixed point. Spots
// read back are shown as the favourites list shows them.
#include <memory>
#include <string>
#include <vector>

#include "Classes/AnemometerSDK/AnemometerArchive.h"
#include "Classes/server/KRContainer.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSpot.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

using fnd::KeyedArchiver;
using fnd::KeyedUnarchiver;
using ObjectList = std::vector<std::shared_ptr<fnd::Archivable>>;

bool registerEveryArchivedClass() {
    KRContainer::registerArchiveClasses();
    AnemometerArchive::registerClasses();
    return true;
}

std::string archiveOf(const ObjectList& objects, bool asList) {
    if (asList) {
        return KeyedArchiver::archivedDataWithList(objects);
    }
    return KeyedArchiver::archivedData(objects.empty() ? nullptr : objects.front());
}

std::optional<ObjectList> read(const std::string& archive, bool asList) {
    if (asList) {
        return KeyedUnarchiver::unarchiveList(archive);
    }
    auto object = KeyedUnarchiver::unarchive(archive);
    if (!object) {
        return std::nullopt;
    }
    return ObjectList{std::move(object)};
}

volatile std::size_t archiveSink = 0;

void show(const ObjectList& objects) {
    for (const auto& object : objects) {
        if (const auto spot = std::dynamic_pointer_cast<KRSpot>(object)) {
            archiveSink = spot->subtitle().value_or("").size() + spot->title().value_or("").size();
        }
    }
}

void checkRoundTrip(const ObjectList& objects, bool asList) {
    show(objects);
    const std::string first = archiveOf(objects, asList);
    const auto firstRead = read(first, asList);
    if (!firstRead || firstRead->size() != objects.size()) {
        velmora::fuzz::fail("objects read from an archive do not all archive again");
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if ((*firstRead)[i]->archiveClassName() != objects[i]->archiveClassName()) {
            velmora::fuzz::fail("an archived object comes back of another class");
        }
    }
    const std::string second = archiveOf(*firstRead, asList);
    const auto secondRead = read(second, asList);
    if (!secondRead || archiveOf(*secondRead, asList) != second) {
        velmora::fuzz::fail("an archive does not read back as itself");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = registerEveryArchivedClass();
    (void)registered;
    const auto archive = velmora::fuzz::textOf(data, size);
    if (auto object = KeyedUnarchiver::unarchive(archive)) {
        checkRoundTrip({std::move(object)}, false);
    }
    if (auto list = KeyedUnarchiver::unarchiveList(archive)) {
        checkRoundTrip(*list, true);
    }
    // The typed reads the application makes.
    KeyedUnarchiver::unarchiveObjectOfClass<KRProfile>(archive);
    KeyedUnarchiver::unarchiveListOfClass<KRSpot>(archive);
    velmora::fuzz::finishInput();
    return 0;
}
