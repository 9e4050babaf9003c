/*
 * Describes one sent alert message as data without behaviour of its own. Texts and JSON values can
 * be unset, while the spot ids fall back to 0. The class does not check its members against each
 * other, so a caller has to handle any mix of set and unset ones.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// One alert message that the server sent.
class AlertRecord {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<AlertRecord> initWithDictionary(const KRDataRow& dictionary);

    // Unlike Alert's integer id, this is a shared JSON value that may be null, so the two cannot
    // be compared directly.
    const std::shared_ptr<const fnd::Value>& alert_id() const { return alert_id_; }
    void setAlert_id(std::shared_ptr<const fnd::Value> alert_id);
    // Both this and spot_id start at 0, and nothing here requires exactly one of them to be set.
    std::int32_t fav_spot_id() const { return fav_spot_id_; }
    void setFav_spot_id(std::int32_t fav_spot_id) { fav_spot_id_ = fav_spot_id; }
    const std::shared_ptr<const fnd::Value>& is_fx_alert() const { return is_fx_alert_; }
    void setIs_fx_alert(std::shared_ptr<const fnd::Value> is_fx_alert);
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name);
    std::int32_t spot_id() const { return spot_id_; }
    void setSpot_id(std::int32_t spot_id) { spot_id_ = spot_id; }
    // The time is plain text exactly as stored; it is not converted with the timezone members
    // below.
    const std::optional<std::string>& time_sent() const { return time_sent_; }
    void setTime_sent(std::optional<std::string> time_sent);
    const std::optional<std::string>& timezone() const { return timezone_; }
    void setTimezone(std::optional<std::string> timezone);
    const std::optional<std::string>& timezone_short() const { return timezone_short_; }
    void setTimezone_short(std::optional<std::string> timezone_short);

private:
    // The value is const behind the pointer, so copies of the record can share it without seeing
    // each other's changes.
    std::shared_ptr<const fnd::Value> alert_id_;
    std::int32_t fav_spot_id_ = 0;
    std::shared_ptr<const fnd::Value> is_fx_alert_;
    std::optional<std::string> name_;
    std::int32_t spot_id_ = 0;
    std::optional<std::string> time_sent_;
    std::optional<std::string> timezone_;
    std::optional<std::string> timezone_short_;
};
