/*
 * Reads one forecast time step from a dictionary and turns its UTC time text into a number. Times
 * are stored as text, so a malformed one shows up when modelTime() parses it and not while the
 * record is built. The result is not cached, so it follows a later setModel_time_utc() with
 * nothing to refresh.
 */
#include "Classes/server/ModelData.h"

#include <nlohmann/json.hpp>

#include "Classes/server/RecordReader.h"
#include "platform/foundation/DateFormatter.h"

std::shared_ptr<ModelData> ModelData::initWithDictionary(const KRDataRow& dictionary) {
    using Reader = RecordReader;
    using Kind = RecordFieldKind;
    // The kind in an entry has to suit the type of its member: Float goes with float, Integer with
    // std::int64_t and Text with an optional string. A new field takes a member in the header and
    // an entry here, since a key without an entry is ignored.
    static constexpr RecordField<ModelData> kFields[] = {
        Reader::field<Kind::Float, &ModelData::cloud_cover_>("cloud_cover"),
        Reader::field<Kind::Float, &ModelData::lat_>("lat"),
        Reader::field<Kind::Float, &ModelData::lon_>("lon"),
        Reader::field<Kind::Float, &ModelData::max_wind_speed_>("max_wind_speed"),
        Reader::field<Kind::Float, &ModelData::max_wind_speed_distance_>("max_wind_speed_distance"),
        Reader::field<Kind::Integer, &ModelData::model_id_>("model_id"),
        Reader::field<Kind::Integer, &ModelData::model_run_id_>("model_run_id"),
        Reader::field<Kind::Text, &ModelData::model_run_name_>("model_run_name"),
        Reader::field<Kind::Text, &ModelData::model_run_time_utc_>("model_run_time_utc"),
        Reader::field<Kind::Text, &ModelData::model_time_local_>("model_time_local"),
        Reader::field<Kind::Text, &ModelData::model_time_utc_>("model_time_utc"),
        Reader::field<Kind::Text, &ModelData::precip_type_>("precip_type"),
        Reader::field<Kind::Float, &ModelData::pres_>("pres"),
        Reader::field<Kind::Float, &ModelData::relative_humidity_>("relative_humidity"),
        Reader::field<Kind::Float, &ModelData::prob_precip_>("prob_precip"),
        Reader::field<Kind::Float, &ModelData::temp_>("temp"),
        Reader::field<Kind::Float, &ModelData::total_precip_>("total_precip"),
        Reader::field<Kind::Float, &ModelData::vis_>("vis"),
        Reader::field<Kind::Integer, &ModelData::wave_direction_>("wave_direction"),
        Reader::field<Kind::Float, &ModelData::wave_height_>("wave_height"),
        Reader::field<Kind::Float, &ModelData::wave_period_>("wave_period"),
        Reader::field<Kind::Integer, &ModelData::wind_dir_>("wind_dir"),
        Reader::field<Kind::Text, &ModelData::wind_dir_txt_>("wind_dir_txt"),
        Reader::field<Kind::Float, &ModelData::wind_speed_>("wind_speed"),
        Reader::field<Kind::Float, &ModelData::wind_gust_>("wind_gust"),
    };
    auto record = std::make_shared<ModelData>();
    Reader::read(*record, kFields, dictionary);
    return record;
}

void ModelData::setModel_run_name(std::optional<std::string> model_run_name) {
    model_run_name_ = std::move(model_run_name);
}

void ModelData::setModel_run_time_utc(std::optional<std::string> model_run_time_utc) {
    model_run_time_utc_ = std::move(model_run_time_utc);
}

void ModelData::setModel_time_local(std::optional<std::string> model_time_local) {
    model_time_local_ = std::move(model_time_local);
}

// modelTime() parses this text, so a new value must keep the same date pattern, offset included.
void ModelData::setModel_time_utc(std::optional<std::string> model_time_utc) {
    model_time_utc_ = std::move(model_time_utc);
}

void ModelData::setPrecip_type(std::optional<std::string> precip_type) {
    precip_type_ = std::move(precip_type);
}

void ModelData::setWind_dir_txt(std::optional<std::string> wind_dir_txt) {
    wind_dir_txt_ = std::move(wind_dir_txt);
}

std::optional<double> ModelData::modelTime() const {
    // A step without a time ends here, because the dereference below needs a value.
    if (!model_time_utc_) {
        return std::nullopt;
    }
    // The text has a fixed layout, so the POSIX locale keeps regional settings, such as a 12-hour
    // clock, out of the parsing. ZZZ stands for the offset in the text, which sets the instant:
    // "1970-01-02 00:00:00+0000" and "1970-01-02 01:00:00+0100" both mean 86400.
    const fnd::DateFormatter formatter("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc(),
                                       fnd::Locale("en_US_POSIX"));
    // Text that does not match gives the same empty result as an absent time, so a caller who must
    // tell them apart has to look at model_time_utc() too.
    return formatter.parse(*model_time_utc_);
}
