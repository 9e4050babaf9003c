#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/UrlEscape.h"
#include "platform/foundation/Value.h"

// A wind alert in the server's form (thresholds in whole miles per hour), as a
// reply holds it or as a caller builds one to add or update.
class Alert {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Alert> initWithDictionary(const KRDataRow& dictionary);

    // The alert as the add-alert method takes it, in the server's order: the
    // spot ("spot_id", or "fav_spot_id" for an alert without a spot id; left
    // out when `updating`), the lists as entries each followed by ",", the
    // window, thresholds, trigger and frequency, and "is_extended_fx" as
    // "True"/"False" when adding and "true"/"false" when updating.
    fnd::UrlEscape::Pairs queryParameters(bool updating) const;

    // Defined where the JSON value type is complete.
    Alert();
    ~Alert();
    Alert(const Alert&);
    Alert& operator=(const Alert&);

    std::int32_t alert_id() const { return alert_id_; }
    void setAlert_id(std::int32_t alert_id) { alert_id_ = alert_id; }
    const std::shared_ptr<const fnd::Value>& active() const { return active_; }
    void setActive(std::shared_ptr<const fnd::Value> active);
    const std::shared_ptr<const fnd::Value>& enabled() const { return enabled_; }
    void setEnabled(std::shared_ptr<const fnd::Value> enabled);
    const std::vector<fnd::Value>& alert_devices() const { return alert_devices_; }
    void setAlert_devices(std::vector<fnd::Value> alert_devices);
    const std::vector<fnd::Value>& days() const { return days_; }
    void setDays(std::vector<fnd::Value> days);
    const std::vector<fnd::Value>& directions() const { return directions_; }
    void setDirections(std::vector<fnd::Value> directions);
    const std::optional<std::string>& start_time() const { return start_time_; }
    void setStart_time(std::optional<std::string> start_time);
    const std::optional<std::string>& end_time() const { return end_time_; }
    void setEnd_time(std::optional<std::string> end_time);
    std::int32_t frequency() const { return frequency_; }
    void setFrequency(std::int32_t frequency) { frequency_ = frequency; }
    bool is_extended_fx() const { return is_extended_fx_; }
    void setIs_extended_fx(bool is_extended_fx) { is_extended_fx_ = is_extended_fx; }
    std::int32_t min_threshold() const { return min_threshold_; }
    void setMin_threshold(std::int32_t min_threshold) { min_threshold_ = min_threshold; }
    std::int32_t max_threshold() const { return max_threshold_; }
    void setMax_threshold(std::int32_t max_threshold) { max_threshold_ = max_threshold; }
    const std::vector<fnd::Value>& model_ids() const { return model_ids_; }
    void setModel_ids(std::vector<fnd::Value> model_ids);
    std::int32_t profile_id() const { return profile_id_; }
    void setProfile_id(std::int32_t profile_id) { profile_id_ = profile_id; }
    std::int32_t spot_id() const { return spot_id_; }
    void setSpot_id(std::int32_t spot_id) { spot_id_ = spot_id; }
    std::int32_t favorite_spot_id() const { return favorite_spot_id_; }
    void setFavorite_spot_id(std::int32_t favorite_spot_id) { favorite_spot_id_ = favorite_spot_id; }
    const std::optional<std::string>& spot_name() const { return spot_name_; }
    void setSpot_name(std::optional<std::string> spot_name);
    const std::optional<std::string>& trigger() const { return trigger_; }
    void setTrigger(std::optional<std::string> trigger);

private:
    std::int32_t alert_id_ = 0;
    std::shared_ptr<const fnd::Value> active_;
    std::shared_ptr<const fnd::Value> enabled_;
    std::vector<fnd::Value> alert_devices_;
    std::vector<fnd::Value> days_;
    std::vector<fnd::Value> directions_;
    std::optional<std::string> start_time_;
    std::optional<std::string> end_time_;
    std::int32_t frequency_ = 0;
    bool is_extended_fx_ = false;
    std::int32_t min_threshold_ = 0;
    std::int32_t max_threshold_ = 0;
    std::vector<fnd::Value> model_ids_;
    std::int32_t profile_id_ = 0;
    std::int32_t spot_id_ = 0;
    std::int32_t favorite_spot_id_ = 0;
    std::optional<std::string> spot_name_;
    std::optional<std::string> trigger_;
};
