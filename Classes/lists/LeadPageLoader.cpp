#include "Classes/lists/LeadPageLoader.h"

#include <cstdint>

#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TaskAndReply.h"

namespace {

constexpr const char* kLeadSortType = "star";
constexpr double kLeadKilometreRadius = 105;
constexpr double kLeadMileRadius = 65;
constexpr std::int64_t kLeadNoDataStatus = 6;

std::shared_ptr<SpotSet> requestPage(long page, const SpotQueryUnits& units, const std::string& term) {
    try {
        auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        client->setPageNumber(static_cast<double>(page));
        client->setRecordsPerPage(LeadPageLoader::kStationsPerPage);
        client->setSortType(kLeadSortType);
        units.applyTo(*client);
        client->setSearchDist(units.distanceUnit == "km" ? kLeadKilometreRadius : kLeadMileRadius);
        // Plain text: the client escapes each value once as it builds the
        // address.
        return client->getSpotSetBySearch(term);
    } catch (const std::exception& exception) {
        fnd::Log::error(fnd::format("Wind list page %ld: %@", page, exception.what()));
    }
    return nullptr;
}

} // namespace

LeadPageLoader::LeadPageLoader(Delivery delivery) : delivery_(std::move(delivery)) {}

LeadPageLoader::~LeadPageLoader() = default;

bool LeadPageLoader::load(const Page& page, const std::string& term, const SpotQueryUnits& units) {
    if (page.inserting && !pagesInserting_.insert(page.number).second) {
        return false;
    }
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default),
        [number = page.number, units, term] { return requestPage(number, units, term); },
        [this, page](const std::shared_ptr<SpotSet>& reply) { deliver(page, reply); }, replies_);
    return true;
}

void LeadPageLoader::renew() {
    replies_.renew();
    pagesInserting_.clear();
}

void LeadPageLoader::deliver(const Page& page, const std::shared_ptr<SpotSet>& reply) {
    if (page.inserting) {
        pagesInserting_.erase(page.number);
    }
    delivery_(page, outcomeOf(reply.get(), page), reply);
}

LeadPageLoader::Outcome LeadPageLoader::outcomeOf(const SpotSet* reply, const Page& page) {
    // A status that is no number, or a table of another shape, says nothing
    // of the search: the stations could not be loaded.
    if (reply && reply->status() && (!reply->status()->codeIsNumber() || reply->hasUnreadableSpots())) {
        fnd::Log::warning(fnd::format("Wind list page %ld: the reply cannot be read (%@)", page.number,
                                      reply->status()->description()));
        return Outcome::CouldNotLoad;
    }
    const std::int64_t status = reply && reply->status() ? reply->status()->statusCode() : Tallomir::kNoReply;
    if (status == 0) {
        return Outcome::Stations;
    }
    if (page.inserting && status == kLeadNoDataStatus) {
        // The last page was full and nothing follows it.
        return Outcome::NoMoreStations;
    }
    if (status == Tallomir::kNoReply || status == Tallomir::kBadReply) {
        return Outcome::CouldNotLoad;
    }
    return Outcome::NoResults;
}
