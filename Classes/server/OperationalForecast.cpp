/*
 * Builds a forecast record from a reply dictionary by running a table of keys and members through
 * RecordReader, and lets callers replace each part afterwards. The setters take their argument by
 * value and move it in, so a moved or temporary argument is not copied.
 */
#include "Classes/server/OperationalForecast.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Forecast.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<OperationalForecast> OperationalForecast::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The rows can name private members because the table sits inside a member function.
    static constexpr RecordField<OperationalForecast> kFields[] = {
        Reader::field<Kind::Record, &OperationalForecast::daily_>("daily"),
        Reader::field<Kind::Record, &OperationalForecast::extended_>("extended"),
        Reader::field<Kind::Text, &OperationalForecast::data_date_>("data_date"),
        Reader::field<Kind::Text, &OperationalForecast::requested_forecast_type_>("requested_forecast_type"),
        Reader::field<Kind::Record, &OperationalForecast::status_>("status"),
    };
    auto record = std::make_shared<OperationalForecast>();
    // A missing "daily" or "extended" is not skipped: Forecast::initWithDictionary is then called
    // with a null value.
    Reader::read(*record, kFields, dictionary);
    return record;
}

void OperationalForecast::setDaily(std::shared_ptr<Forecast> daily) {
    daily_ = std::move(daily);
}

void OperationalForecast::setExtended(std::shared_ptr<Forecast> extended) {
    extended_ = std::move(extended);
}

void OperationalForecast::setData_date(std::optional<std::string> data_date) {
    data_date_ = std::move(data_date);
}

void OperationalForecast::setRequested_forecast_type(std::optional<std::string> requested_forecast_type) {
    requested_forecast_type_ = std::move(requested_forecast_type);
}

void OperationalForecast::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}
