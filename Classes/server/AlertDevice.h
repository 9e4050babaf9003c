/*
 * Holds one alert device as plain data, filled from a dictionary or through setters. The texts are
 * optional and the enabled state is a shared JSON value, so those can be told apart from unset,
 * whereas the integers cannot.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// A device that receives alerts.
class AlertDevice {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<AlertDevice> initWithDictionary(const KRDataRow& dictionary);

    // Returns a reference into the record: copy the text if it has to outlive the record or a
    // later setter call.
    const std::optional<std::string>& address() const { return address_; }
    void setAddress(std::optional<std::string> address);
    std::int32_t alert_device_id() const { return alert_device_id_; }
    void setAlert_device_id(std::int32_t alert_device_id) { alert_device_id_ = alert_device_id; }
    // The pointer is null until a value is read or set, so test it before dereferencing.
    const std::shared_ptr<const fnd::Value>& alerts_enabled() const { return alerts_enabled_; }
    void setAlerts_enabled(std::shared_ptr<const fnd::Value> alerts_enabled);
    // Nothing in this class holds message_count to this maximum; the two numbers are stored
    // independently.
    std::int32_t max_message_count() const { return max_message_count_; }
    void setMax_message_count(std::int32_t max_message_count) { max_message_count_ = max_message_count; }
    std::int32_t message_count() const { return message_count_; }
    void setMessage_count(std::int32_t message_count) { message_count_ = message_count; }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name);
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> type);

private:
    std::optional<std::string> address_;
    // An id of 0 may mean that none was given.
    std::int32_t alert_device_id_ = 0;
    // Pointing to const lets several holders share the value; a change is made by replacing the
    // pointer.
    std::shared_ptr<const fnd::Value> alerts_enabled_;
    std::int32_t max_message_count_ = 0;
    std::int32_t message_count_ = 0;
    std::optional<std::string> name_;
    std::optional<std::string> type_;
};
