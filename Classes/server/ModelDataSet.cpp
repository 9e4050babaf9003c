/*
 * Builds the forecast of one model from a dictionary, nested records included, so one call yields
 * the time steps and the status as well. The strongest wind comes from its own keys and is not
 * worked out from the steps. The units are plain texts beside the numbers, so changing one
 * converts nothing.
 */
#include "Classes/server/ModelDataSet.h"

#include <nlohmann/json.hpp>

#include "Classes/server/ModelData.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<ModelDataSet> ModelDataSet::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // timezone_name has no entry here, so a record read from a dictionary leaves it empty until
    // setTimezone_name() is called. local_timezone_short is a separate field and does get read.
    static constexpr RecordField<ModelDataSet> kFields[] = {
        Reader::field<Kind::Text, &ModelDataSet::model_name_>("model_name"),
        Reader::field<Kind::Text, &ModelDataSet::units_wind_>("units_wind"),
        Reader::field<Kind::Text, &ModelDataSet::units_temp_>("units_temp"),
        Reader::field<Kind::Text, &ModelDataSet::units_distance_>("units_distance"),
        Reader::field<Kind::RecordList, &ModelDataSet::model_data_>("model_data"),
        Reader::field<Kind::Record, &ModelDataSet::status_>("status"),
        Reader::field<Kind::Float, &ModelDataSet::max_wind_>("max_wind"),
        Reader::field<Kind::Text, &ModelDataSet::max_wind_dir_txt_>("max_wind_dir_txt"),
        Reader::field<Kind::Text, &ModelDataSet::max_wind_time_local_>("max_wind_time_local"),
        Reader::field<Kind::Text, &ModelDataSet::model_color_>("model_color"),
        Reader::field<Kind::Text, &ModelDataSet::local_timezone_short_>("local_timezone_short"),
    };
    auto record = std::make_shared<ModelDataSet>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void ModelDataSet::setModel_name(std::optional<std::string> model_name) {
    model_name_ = std::move(model_name);
}

// Changes the label alone. Going from one wind unit to another also means converting max_wind_ and
// the wind values in the steps.
void ModelDataSet::setUnits_wind(std::optional<std::string> units_wind) {
    units_wind_ = std::move(units_wind);
}

void ModelDataSet::setUnits_temp(std::optional<std::string> units_temp) {
    units_temp_ = std::move(units_temp);
}

void ModelDataSet::setUnits_distance(std::optional<std::string> units_distance) {
    units_distance_ = std::move(units_distance);
}

// Leaves the strongest wind and its direction and time as they were: with max_wind_ at 20 and new
// steps that peak at 30, max_wind() still gives 20 until setMax_wind() is called.
void ModelDataSet::setModel_data(std::vector<std::shared_ptr<ModelData>> model_data) {
    model_data_ = std::move(model_data);
}

// The record shares ownership of the status with other holders of the pointer; null leaves it
// without one.
void ModelDataSet::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}

void ModelDataSet::setMax_wind_dir_txt(std::optional<std::string> max_wind_dir_txt) {
    max_wind_dir_txt_ = std::move(max_wind_dir_txt);
}

void ModelDataSet::setMax_wind_time_local(std::optional<std::string> max_wind_time_local) {
    max_wind_time_local_ = std::move(max_wind_time_local);
}

void ModelDataSet::setModel_color(std::optional<std::string> model_color) {
    model_color_ = std::move(model_color);
}

void ModelDataSet::setTimezone_name(std::optional<std::string> timezone_name) {
    timezone_name_ = std::move(timezone_name);
}

void ModelDataSet::setLocal_timezone_short(std::optional<std::string> local_timezone_short) {
    local_timezone_short_ = std::move(local_timezone_short);
}
