// One record of server data (a JSON dictionary) through every reader that
// model objects build on: the typed field readers of KRContainer on each of
// the record's fields, and each model class's reader (spot, reading,
// profile, search result, alert device, alert), followed by what the
// application does next with an alert (its server form, as an update sends
// it). The same record is also read as one row of a spot table, through the
// column index the table reader builds.
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAlert.h"
#include "Classes/server/KRAlertDevice.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRProfile.h"
#include "Classes/server/KRSearchResult.h"
#include "Classes/server/KRSpot.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/DateFormatter.h"

namespace {

// Only the readers themselves: the base class's constructor is protected.
class FieldReader : public KRContainer {};

volatile std::size_t readerSink = 0;

template <typename Read> void guarded(Read read) {
    try {
        read();
    } catch (const std::exception&) {
        // Malformed values throw KRException; the callers catch it.
    }
}

void readEveryWay(const KRDataRow& row, const std::string& field) {
    static const FieldReader reader;
    for (const bool required : {false, true}) {
        guarded([&] { readerSink = reader.readData(&row, field, required) != nullptr; });
        guarded([&] { readerSink = reader.readFloat(&row, field, required, 1.5f) > 0; });
        guarded([&] { readerSink = reader.readUnsignedInteger(&row, field, required, 7); });
        guarded(
            [&] { readerSink = static_cast<std::size_t>(reader.readInteger(&row, field, required, -7)); });
        guarded([&] { readerSink = reader.readDouble(&row, field, required, 2.5) > 0; });
        guarded([&] { readerSink = reader.readFlag(&row, field, required, true); });
        guarded([&] { readerSink = reader.readText(&row, field, required).value_or("").size(); });
        guarded([&] { readerSink = reader.readNumber(&row, field, required).has_value(); });
    }
}

void sendForm(const KRAlert& alert) {
    std::string form =
        alert.daysText() + alert.directionsText() + KRAlert::thresholdText(alert.minimumWind());
    if (!alert.unboundedMaximumWind()) {
        form += KRAlert::thresholdText(alert.maximumWind());
    }
    for (const auto& time : {alert.startTime(), alert.endTime()}) {
        if (time) {
            form += KRAlert::timeText(*time) + KRAlert::copyTimeAsString(*time);
        }
    }
    readerSink = form.size();
}

void buildModels(const KRDataRow& row) {
    static const fnd::DateFormatter zonedTime("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::device(),
                                              fnd::Locale("en_US"));
    guarded([&] { readerSink = KRSpot::initWithSpotData(row)->subtitle().has_value(); });
    guarded([&] {
        auto reading = KRObservation::initWithObservationData(row, "c", "kts", &zonedTime);
        readerSink = reading->containsValidData();
    });
    guarded([&] { readerSink = KRProfile::initWithProfileData(row)->name().has_value(); });
    guarded([&] { readerSink = KRProfile::initWithProfileMetaData(row)->profileID(); });
    guarded([&] { readerSink = KRSearchResult::initWithSearchResultData(row)->spotCount(); });
    guarded([&] { readerSink = KRAlertDevice::initWithAlertDeviceData(row)->deviceID(); });
    guarded([&] { sendForm(*KRAlert::initWithAlertData(row)); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto record = fnd::parseJson(velmora::fuzz::textOf(data, size));
    if (record && record->is_object()) {
        std::vector<std::string> fields;
        fnd::Value names = fnd::Value::array();
        fnd::Value values = fnd::Value::array();
        for (const auto& [key, value] : record->items()) {
            fields.push_back(key);
            names.push_back(key);
            values.push_back(value);
        }
        const KRDataRow dictionaryRow(*record);
        const KRDataRow::ColumnIndex columns = KRDataRow::indexColumns(names);
        const KRDataRow tableRow(columns, values);
        // Fields that no record holds read as missing.
        fields.push_back("spot_id");
        for (const auto& field : fields) {
            readEveryWay(dictionaryRow, field);
            readEveryWay(tableRow, field);
        }
        buildModels(dictionaryRow);
        buildModels(tableRow);
    }
    velmora::fuzz::finishInput();
    return 0;
}
