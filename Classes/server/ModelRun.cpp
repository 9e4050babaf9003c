/*
 * Fills one run of a model from a dictionary. Start and end are kept as texts in a local and a UTC
 * form, without parsing or comparing them here, so code that needs them in order has to check that
 * itself.
 */
#include "Classes/server/ModelRun.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"

std::shared_ptr<ModelRun> ModelRun::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // time_step_ is a float, yet its kind is IntAsFloat and not the Float that ModelData uses, so
    // keep it when copying entries between tables. model_run_id is a 32-bit Int here but a 64-bit
    // Integer in ModelData.
    static constexpr RecordField<ModelRun> kFields[] = {
        Reader::field<Kind::Text, &ModelRun::end_time_local_>("end_time_local"),
        Reader::field<Kind::Text, &ModelRun::end_time_utc_>("end_time_utc"),
        Reader::field<Kind::Int, &ModelRun::model_run_id_>("model_run_id"),
        Reader::field<Kind::Text, &ModelRun::model_run_name_>("model_run_name"),
        Reader::field<Kind::Text, &ModelRun::model_run_time_utc_>("model_run_time_utc"),
        Reader::field<Kind::Text, &ModelRun::start_time_local_>("start_time_local"),
        Reader::field<Kind::Text, &ModelRun::start_time_utc_>("start_time_utc"),
        Reader::field<Kind::IntAsFloat, &ModelRun::time_step_>("time_step"),
    };
    auto record = std::make_shared<ModelRun>();
    Reader::read(*record, kFields, dictionary);
    // The record comes back even when the input was no dictionary, so a non-null result does not
    // show that anything was read.
    return record;
}

void ModelRun::setEnd_time_local(std::optional<std::string> end_time_local) {
    end_time_local_ = std::move(end_time_local);
}

// The local text is not recomputed from this one; moving the end of a run takes both setters.
void ModelRun::setEnd_time_utc(std::optional<std::string> end_time_utc) {
    end_time_utc_ = std::move(end_time_utc);
}

void ModelRun::setModel_run_name(std::optional<std::string> model_run_name) {
    model_run_name_ = std::move(model_run_name);
}

void ModelRun::setModel_run_time_utc(std::optional<std::string> model_run_time_utc) {
    model_run_time_utc_ = std::move(model_run_time_utc);
}

void ModelRun::setStart_time_local(std::optional<std::string> start_time_local) {
    start_time_local_ = std::move(start_time_local);
}

void ModelRun::setStart_time_utc(std::optional<std::string> start_time_utc) {
    start_time_utc_ = std::move(start_time_utc);
}
