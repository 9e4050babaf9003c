#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Classes/lists/SpotQueryUnits.h"
#include "platform/foundation/ReplyScope.h"

class SpotSet;

// The wind list's pages of stations: each page of the stations around a term
// is asked of the synchronous client on a background queue, and what came
// back is handed to the list on the main thread, sorted into what the list
// does with it. A page asked for by a search that a newer one replaced is
// dropped, as is a second load of a page whose insertion is under way.
//
// Main thread; the requests themselves run on a global queue.
class LeadPageLoader {
public:
    static constexpr int kStationsPerPage = 25;

    // A page and the place it goes in the list.
    struct Page {
        long section = 0;
        // Counted from 1.
        long number = 1;
        // Added as a new section rather than put in place of one.
        bool inserting = false;
    };
    // What a reply means for the list.
    enum class Outcome {
        // The page's stations.
        Stations,
        // A further page after a full last one: no station follows.
        NoMoreStations,
        // The server found nothing for the term.
        NoResults,
        // No reply, or one that is no answer (unreadable, an error status);
        // asking again may mend it.
        CouldNotLoad,
    };
    // `reply` is the server's answer; it holds stations only for `Stations`.
    using Delivery = std::function<void(const Page& page, Outcome outcome, const std::shared_ptr<SpotSet>& reply)>;

    explicit LeadPageLoader(Delivery delivery);
    ~LeadPageLoader();
    LeadPageLoader(const LeadPageLoader&) = delete;
    LeadPageLoader& operator=(const LeadPageLoader&) = delete;

    // Starts loading `page` of the stations around `term`; false, and
    // nothing asked, when that page is already on its way to be inserted.
    bool load(const Page& page, const std::string& term, const SpotQueryUnits& units);
    // A new search: the pages under way are dropped when they come.
    void renew();

    static Outcome outcomeOf(const SpotSet* reply, const Page& page);

private:
    void deliver(const Page& page, const std::shared_ptr<SpotSet>& reply);

    Delivery delivery_;
    // Pages whose insertion is under way in this search.
    std::set<long> pagesInserting_;
    // Last, so that it goes first: no reply runs on a loader half gone.
    fnd::ReplyScope replies_;
};
