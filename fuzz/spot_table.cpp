// The spot service's reply (the columnar spot table) as the spot requests
// read it: the spots with their readings, the search meta-data of the search
// family and the profile meta-data of the profile request, then what the map
// and the lists show of a spot (the row texts, the station page's numbers,
// the marker's number and the gauge's keys, where a number no integer holds
// must never reach an integer conversion). The spots read also go through an
// archive, as a guest's favourites are stored, and must come back the same.
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/map/KRSpotView.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPISpotRequest.h"
#include "Classes/server/KRAPIUrlBuilder.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSearchResult.h"
#include "Classes/server/KRSpot.h"
#include "Classes/station/StationCellSupport.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

using SpotList = KRAPISpotRequest::SpotList;

// Keeps the texts from being optimised away.
volatile std::size_t shownLengthSink = 0;

std::size_t shownLength(const KRSpot& spot) {
    std::size_t length = spot.title().value_or("").size() + spot.subtitle().value_or("").size();
    length += spot.sourceMessage().value_or("").size() + spot.spotMessage().value_or("").size();
    if (const auto& observation = spot.observation()) {
        length += observation->timestampString().value_or("").size();
        length += observation->containsValidData() ? 1 : 0;
        const auto average = observation->averageInMPS().value_or(0);
        length += observation->calculateSpeedPercentageWith(static_cast<float>(average)) > 0.5f ? 1 : 0;
        length += StationCellSupport::roundHalfUp(average) ? 1 : 0;
        length += KRSpotView::roundedAverage(average) ? 1 : 0;
    }
    KRAPI& api = *KRAPI::sharedKRAPI();
    length += KRSpotValueFormatter::valueStringForSpot(spot, api, false).size();
    length += KRSpotValueFormatter::additionalValueStringForSpot(spot, api).size();
    length += KRAPIUrlBuilder::gaugeKeysForSpot(spot, 150, 100).windDirection.size();
    return length;
}

// The search and profile requests build these from the same reply and catch
// what the readers throw.
void readMetaData(const fnd::Value& reply, const SpotList& spots) {
    try {
        auto result = KRSearchResult::initWithSearchResultData(KRDataRow(reply));
        result->setSpots(spots);
        result->setAdjustZoomLevelAfterSearch(true);
    } catch (const std::exception&) {
    }
    try {
        auto profile = KRProfile::initWithProfileMetaData(KRDataRow(reply));
        profile->setSpots(spots);
        for (const auto& spot : spots) {
            profile->containsSpot(*spot);
        }
    } catch (const std::exception&) {
    }
}

// Whatever a reply holds, its spots survive archiving: the first archive
// may have to drop what JSON cannot hold (an infinite value), from then on
// an archive reads back as itself.
void checkArchiveRoundTrip(const SpotList& spots) {
    const std::string first = fnd::KeyedArchiver::archivedDataWithList(spots);
    const auto read = fnd::KeyedUnarchiver::unarchiveListOfClass<KRSpot>(first);
    if (!read || read->size() != spots.size()) {
        velmora::fuzz::fail("archived spots do not all come back");
    }
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if ((*read)[i]->spotID() != spots[i]->spotID() || (*read)[i]->name() != spots[i]->name()) {
            velmora::fuzz::fail("an archived spot comes back as another");
        }
    }
    const std::string second = fnd::KeyedArchiver::archivedDataWithList(*read);
    const auto again = fnd::KeyedUnarchiver::unarchiveListOfClass<KRSpot>(second);
    if (!again || fnd::KeyedArchiver::archivedDataWithList(*again) != second) {
        velmora::fuzz::fail("a spot archive does not read back as itself");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reply = fnd::parseJson(velmora::fuzz::textOf(data, size));
    if (reply && reply->is_object()) {
        const SpotList spots = KRAPISpotRequest::spotsFromReply(*reply, true);
        std::size_t shown = 0;
        for (const auto& spot : spots) {
            shown += shownLength(*spot);
        }
        shownLengthSink = shown;
        readMetaData(*reply, spots);
        checkArchiveRoundTrip(spots);
    }
    velmora::fuzz::finishInput();
    return 0;
}
