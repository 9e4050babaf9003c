#include "Classes/lists/LeadPageLoader.h"

#include <cstdint>

#include "Classes/server/KRReplyStatus.h"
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
    // The client has stamped a reply that is no answer (none, unreadable, an
    // error status) with a failure code; a table of another shape says
    // nothing of the search either.
    if (!reply || !Tallomir::isAnswer(reply->status()) || reply->hasUnreadableSpots()) {
        fnd::Log::warning(fnd::format("Wind list page %ld could not be loaded (%@)", page.number,
                                      !reply            ? std::string("no reply")
                                      : reply->status() ? reply->status()->description()
                                                        : std::string("no status")));
        return Outcome::CouldNotLoad;
    }
    if (reply->status()->statusCode() == KRReplyStatus::kSuccess) {
        return Outcome::Stations;
    }
    // The server's answer that it has nothing: after a full last page, the
    // end of the stations; else no station for the term.
    return page.inserting ? Outcome::NoMoreStations : Outcome::NoResults;
}
