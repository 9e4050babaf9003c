/*
 * Declares one entry of the sample history as a plain record with archive support. Callers make an
 * entry with init() and fill it through the setters, or get it back from initWithCoder. The user's
 * values sit beside the file reference in fields of their own, so setting them here leaves the
 * measured data in the archive file untouched.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"

namespace fnd {
// Named only in a reference parameter, so the full type is not needed here.
class KeyedUnarchiver;
} // namespace fnd

// A history entry of a sample set: where its archive is, whether it was sent
// and the values the user put over the measured ones. Every field is unset
// until filled.
class SensorObservationHistory : public fnd::Archivable {
public:
    // Registers the archive classes; both factories pass through it.
    SensorObservationHistory();
    static std::shared_ptr<SensorObservationHistory> init();
    static std::shared_ptr<SensorObservationHistory> initWithCoder(fnd::KeyedUnarchiver& coder);

    const std::optional<std::string>& timestamp() const { return timestamp_; }
    void setTimestamp(std::optional<std::string> value) { timestamp_ = std::move(value); }
    const std::optional<std::string>& file() const { return file_; }
    void setFile(std::optional<std::string> value) { file_ = std::move(value); }
    // An optional integer, so an entry can tell "never filled" from a stored 0. Test for a value
    // before reading the number.
    const std::optional<std::int64_t>& transmitted() const { return transmitted_; }
    void setTransmitted(std::optional<std::int64_t> value) { transmitted_ = value; }
    const std::optional<std::string>& mobileObsId() const { return mobileObsId_; }
    void setMobileObsId(std::optional<std::string> value) { mobileObsId_ = std::move(value); }
    // Not updated by the other user_ setters: code that changes a user value has to set this
    // itself.
    const std::optional<std::int64_t>& user_modified() const { return user_modified_; }
    void setUser_modified(std::optional<std::int64_t> value) { user_modified_ = value; }
    const std::optional<double>& user_average() const { return user_average_; }
    void setUser_average(std::optional<double> value) { user_average_ = value; }
    const std::optional<double>& user_gust() const { return user_gust_; }
    void setUser_gust(std::optional<double> value) { user_gust_ = value; }
    const std::optional<double>& user_lull() const { return user_lull_; }
    void setUser_lull(std::optional<double> value) { user_lull_ = value; }
    const std::optional<double>& user_direction() const { return user_direction_; }
    void setUser_direction(std::optional<double> value) { user_direction_ = value; }
    const std::optional<std::string>& user_notes() const { return user_notes_; }
    void setUser_notes(std::optional<std::string> value) { user_notes_ = std::move(value); }

    // Written out as text, so the archived name does not follow a rename of the class.
    std::string archiveClassName() const override { return "SensorObservationHistory"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

private:
    // Visits each field with its archive key; Self may be const for encoding or non-const for
    // decoding.
    template <typename Self, typename Visit> static void forEachField(Self& self, Visit&& visit);

    // Each field here needs its line in forEachField to survive archiving.
    std::optional<std::string> timestamp_;
    std::optional<std::string> file_;
    std::optional<std::int64_t> transmitted_;
    std::optional<std::string> mobileObsId_;
    std::optional<std::int64_t> user_modified_;
    std::optional<double> user_average_;
    std::optional<double> user_gust_;
    std::optional<double> user_lull_;
    std::optional<double> user_direction_;
    std::optional<std::string> user_notes_;
};
