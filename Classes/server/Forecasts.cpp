/*
 * Reads a server reply into a list of forecasts with its date and status, using a key-to-member
 * table and RecordReader.
 */
#include "Classes/server/Forecasts.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Forecast.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<Forecasts> Forecasts::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // Forecast.h and Status.h are included above because the nested kinds build those records,
    // which the header merely declares.
    static constexpr RecordField<Forecasts> kFields[] = {
        Reader::field<Kind::Text, &Forecasts::data_date_>("data_date"),
        Reader::field<Kind::RecordList, &Forecasts::forecasts_>("forecasts"),
        Reader::field<Kind::Record, &Forecasts::status_>("status"),
    };
    auto record = std::make_shared<Forecasts>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Forecasts::setData_date(std::optional<std::string> data_date) {
    data_date_ = std::move(data_date);
}

// Replaces the whole list; the Forecast records themselves stay shared with other holders.
void Forecasts::setForecasts(std::vector<std::shared_ptr<Forecast>> forecasts) {
    forecasts_ = std::move(forecasts);
}

void Forecasts::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}
