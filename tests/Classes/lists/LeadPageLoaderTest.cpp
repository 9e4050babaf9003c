/*
 * Checks how LeadPageLoader::outcomeOf turns a search reply, together with the page it was asked
 * for, into the outcome the list acts on. Each case parses its JSON text, wraps it in a SpotSet
 * and compares the outcome with the expected one; no list and no server take part.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/lists/LeadPageLoader.h"
#include "Classes/server/SpotSet.h"

namespace lead_page_loader_test {

using Outcome = LeadPageLoader::Outcome;

// What the list does with each kind of reply: only a further page may end
// the stations with "no data"; a reply that says nothing readable of the
// search is one to ask again, not "no results".
TEST(LeadPageLoaderTest, EachReplyTellsTheListWhatToDo) {
    // A well-formed answer: each row in data_values has one entry per name in data_names, here
    // 1001 for spot_id and the text for name.
    constexpr const char* kStations = R"({"status": {"status_code": 0, "status_message": "OK"},
        "data_names": ["spot_id", "name"], "data_values": [[1001, "Harbour Point"]], "spot_count": 1})";
    constexpr const char* kNoData = R"({"status": {"status_code": 6, "status_message": "No data"},
        "data_names": [], "data_values": [], "spot_count": 0})";
    struct Case {
        const char* name;
        const char* reply; // none: no reply at all
        LeadPageLoader::Page page;
        Outcome outcome;
    };
    const LeadPageLoader::Page first{1, 1, false};
    // This page and the reloaded one differ in the last flag alone. With the same no-data reply
    // the flag therefore decides between NoMoreStations and NoResults.
    const LeadPageLoader::Page further{3, 2, true};
    const LeadPageLoader::Page reloaded{3, 2, false};
    // A status code other than 0 or 6 means CouldNotLoad, also for a further page, so an error
    // does not pass for the end of the stations. Code 0 is not enough by itself: with names and
    // rows swapped the reply still counts as not loaded.
    const Case cases[] = {
        {"stations", kStations, first, Outcome::Stations},
        {"stations of a further page", kStations, further, Outcome::Stations},
        {"no data after a full page", kNoData, further, Outcome::NoMoreStations},
        {"no data for the term", kNoData, first, Outcome::NoResults},
        {"no data on reloading a page", kNoData, reloaded, Outcome::NoResults},
        {"no reply", nullptr, further, Outcome::CouldNotLoad},
        {"no status", R"({"data_names": [], "data_values": []})", first, Outcome::CouldNotLoad},
        {"unreadable reply", R"({"status": {"status_code": -2, "status_message": "not JSON"}})", first,
         Outcome::CouldNotLoad},
        {"a server error", R"({"status": {"status_code": 99, "status_message": "Internal error"}})", first,
         Outcome::CouldNotLoad},
        {"a server error for a further page",
         R"({"status": {"status_code": 2, "status_message": "Invalid token"}})", further,
         Outcome::CouldNotLoad},
        {"a code that is no number", R"({"status": {"status_code": "zero", "status_message": "OK"}})",
         further, Outcome::CouldNotLoad},
        {"names and rows swapped", R"({"status": {"status_code": 0, "status_message": "OK"},
             "data_names": [[1001, "Harbour Point"]], "data_values": ["spot_id", "name"], "spot_count": 1})",
         first, Outcome::CouldNotLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The local pointer keeps the parsed reply alive while outcomeOf works on the raw pointer.
        // A case without reply text passes null, which must be accepted.
        const auto reply = c.reply ? SpotSet::initWithDictionary(fnd::Value::parse(c.reply)) : nullptr;
        EXPECT_EQ(LeadPageLoader::outcomeOf(reply.get(), c.page), c.outcome);
    }
}

} // namespace lead_page_loader_test
