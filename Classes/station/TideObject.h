#pragma once

#include <string>

// One high or low water of a tide station as the web host sends it.
class TideObject {
public:
    const std::string& eventName() const { return eventName_; }
    void setEventName(std::string eventName) { eventName_ = std::move(eventName); }
    const std::string& eventValue() const { return eventValue_; }
    void setEventValue(std::string eventValue) { eventValue_ = std::move(eventValue); }
    // "yyyy-MM-dd", one separator character, then the time text.
    const std::string& dateTime() const { return dateTime_; }
    void setDateTime(std::string dateTime) { dateTime_ = std::move(dateTime); }
    // The day key: the first 10 characters of dateTime.
    const std::string& date() const { return date_; }
    void setDate(std::string date) { date_ = std::move(date); }

private:
    std::string eventName_;
    std::string eventValue_;
    std::string dateTime_;
    std::string date_;
};
