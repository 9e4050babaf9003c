/*
 * Fills a forecast model and its list of runs from a dictionary, through a table of keys and
 * members, and moves new values into the text and list fields.
 */
#include "Classes/server/Model.h"

#include <nlohmann/json.hpp>

#include "Classes/server/ModelRun.h"
#include "Classes/server/RecordReader.h"

std::shared_ptr<Model> Model::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The entries point at private members, so the table has to sit inside a member function. The
    // runs use the RecordList kind because they are records themselves.
    static constexpr RecordField<Model> kFields[] = {
        Reader::field<Kind::Text, &Model::color_>("color"),
        Reader::field<Kind::Text, &Model::group_name_>("group_name"),
        Reader::field<Kind::Int, &Model::model_id_>("model_id"),
        Reader::field<Kind::Text, &Model::model_name_>("model_name"),
        Reader::field<Kind::RecordList, &Model::model_runs_>("model_runs"),
        Reader::field<Kind::Int, &Model::priority_>("priority"),
    };
    auto record = std::make_shared<Model>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void Model::setColor(std::optional<std::string> color) {
    color_ = std::move(color);
}

void Model::setGroup_name(std::optional<std::string> group_name) {
    group_name_ = std::move(group_name);
}

void Model::setModel_name(std::optional<std::string> model_name) {
    model_name_ = std::move(model_name);
}

// Replaces the whole list and does not append; to add a run, copy model_runs(), extend the copy
// and pass it back.
void Model::setModel_runs(std::vector<std::shared_ptr<ModelRun>> model_runs) {
    model_runs_ = std::move(model_runs);
}
