/*
 * Reads the list of forecast models for a place together with its time zone details. The records
 * nest, with a ModelSet holding Model records that hold ModelRun records in turn, so code reaches
 * a run by way of its model. Status and models are shared pointers, and a change made through one
 * is seen by other holders.
 */
#include "Classes/server/ModelSet.h"

#include <nlohmann/json.hpp>

#include "Classes/server/Model.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Status.h"

std::shared_ptr<ModelSet> ModelSet::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The model list is stored under "model_summary", while the member and its getter are called
    // models. Renaming the key to match them would leave the list empty.
    static constexpr RecordField<ModelSet> kFields[] = {
        Reader::field<Kind::Text, &ModelSet::current_time_local_>("current_time_local"),
        Reader::field<Kind::Text, &ModelSet::current_time_utc_>("current_time_utc"),
        Reader::field<Kind::Float, &ModelSet::lat_>("lat"),
        Reader::field<Kind::Float, &ModelSet::lon_>("lon"),
        Reader::field<Kind::Text, &ModelSet::local_timezone_>("local_timezone"),
        Reader::field<Kind::Text, &ModelSet::local_timezone_short_>("local_timezone_short"),
        Reader::field<Kind::Text, &ModelSet::local_utc_offset_>("local_utc_offset"),
        Reader::field<Kind::Record, &ModelSet::status_>("status"),
        Reader::field<Kind::RecordList, &ModelSet::models_>("model_summary"),
    };
    auto record = std::make_shared<ModelSet>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void ModelSet::setCurrent_time_local(std::optional<std::string> current_time_local) {
    current_time_local_ = std::move(current_time_local);
}

void ModelSet::setCurrent_time_utc(std::optional<std::string> current_time_utc) {
    current_time_utc_ = std::move(current_time_utc);
}

// The zone name, its short form and the UTC offset are three separate texts. Setting one leaves
// the other two alone, so a change of place needs all three setters.
void ModelSet::setLocal_timezone(std::optional<std::string> local_timezone) {
    local_timezone_ = std::move(local_timezone);
}

void ModelSet::setLocal_timezone_short(std::optional<std::string> local_timezone_short) {
    local_timezone_short_ = std::move(local_timezone_short);
}

void ModelSet::setLocal_utc_offset(std::optional<std::string> local_utc_offset) {
    local_utc_offset_ = std::move(local_utc_offset);
}

void ModelSet::setStatus(std::shared_ptr<Status> status) {
    status_ = std::move(status);
}

// Keeps the order the caller gives and does not sort by priority; an empty vector clears the list.
void ModelSet::setModels(std::vector<std::shared_ptr<Model>> models) {
    models_ = std::move(models);
}
