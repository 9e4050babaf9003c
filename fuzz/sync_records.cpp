// Replies of the synchronous client, read into its records as the client
// reads them: every top-level record from the same JSON dictionary, then what
// callers derive from them (a status's description, a model time, an alert's
// query for an update).
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/Alert.h"
#include "Classes/server/AlertDevices.h"
#include "Classes/server/AlertRecords.h"
#include "Classes/server/Alerts.h"
#include "Classes/server/Bulletins.h"
#include "Classes/server/Container.h"
#include "Classes/server/Forecasts.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/ModelDataSet.h"
#include "Classes/server/ModelSet.h"
#include "Classes/server/OperationalForecast.h"
#include "Classes/server/Profiles.h"
#include "Classes/server/Session.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Status.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

// Volatile, so the store at the end of readEveryRecord() must really happen and the optimiser
// cannot drop the sizes that feed it.
volatile std::size_t recordSink = 0;

// A record without a status counts as 0, so only a status that is there has its description built.
std::size_t described(const std::shared_ptr<Status>& status) {
    return status ? status->description().size() : 0;
}

// One dictionary goes to every record type, so most factories meet keys of another type or none of
// their own. Their results are used without a null check: each factory has to return an object
// whatever the dictionary holds. The sum itself means nothing; it only keeps the derived values in
// use.
void readEveryRecord(const KRDataRow& reply) {
    std::size_t seen = 0;
    const auto alerts = Alerts::initWithDictionary(reply);
    for (const auto& alert : alerts->alerts()) {
        // Both values of the flag are passed, so each alert builds both forms of its query.
        seen += alert->queryParameters(true).size() + alert->queryParameters(false).size();
    }
    seen += described(alerts->status());
    seen += Alert::initWithDictionary(reply)->queryParameters(true).size();
    seen += AlertDevices::initWithDictionary(reply)->alert_devices().size();
    seen += AlertRecords::initWithDictionary(reply)->alert_records().size();
    seen += Bulletins::initWithDictionary(reply)->bulletins().size();
    seen += Forecasts::initWithDictionary(reply)->forecasts().size();
    seen += OperationalForecast::initWithDictionary(reply)->data_date().value_or("").size();
    const auto modelData = ModelDataSet::initWithDictionary(reply);
    for (const auto& data : modelData->model_data()) {
        // Adds 1 for a time that could be read and 0 otherwise; the call is what matters here.
        seen += data->modelTime().has_value();
    }
    seen += ModelSet::initWithDictionary(reply)->models().size();
    seen += Profiles::initWithDictionary(reply)->profiles().size();
    const auto spots = SpotSet::initWithDictionary(reply);
    seen += spots->spots().size() + described(spots->status());
    const auto session = Session::initWithDictionary(reply);
    seen += session->token().value_or("").size() + described(session->status());
    seen += described(Status::initWithDictionary(reply));
    const auto container = Container::initWithDictionary(reply);
    // Runs before isCompatible(), so that the answer is asked for after the check.
    container->checkCompatibility();
    seen += container->isCompatible();
    recordSink = seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reply = fnd::parseJson(velmora::fuzz::textOf(data, size));
    // An array, a number or text that does not parse reads no records, but still reaches
    // finishInput() below.
    if (reply && reply->is_object()) {
        readEveryRecord(KRDataRow(*reply));
    }
    velmora::fuzz::finishInput();
    return 0;
}
