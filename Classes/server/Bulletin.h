/*
 * Holds one bulletin as plain data: optional texts, a minute count and two lists of raw JSON
 * values. The static reader makes a filled record, and each field then has a getter and a setter
 * that neither validates nor touches other fields. Getters for texts and lists return references
 * into the object, so they are good only while it lives, and a later setter call changes what they
 * show.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// One weather bulletin: its text, its times and the area it covers.
class Bulletin {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Bulletin> initWithDictionary(const KRDataRow& dictionary);

    // Defined where the JSON value type is complete.
    Bulletin();
    ~Bulletin();
    // Declaring the copy operations and the destructor suppresses the implicit moves, so std::move
    // on a Bulletin still copies it; hand the shared_ptr around to avoid that.
    Bulletin(const Bulletin&);
    Bulletin& operator=(const Bulletin&);

    const std::optional<std::string>& bulletin() const { return bulletin_; }
    void setBulletin(std::optional<std::string> bulletin);
    const std::optional<std::string>& cat_id() const { return cat_id_; }
    void setCat_id(std::optional<std::string> cat_id);
    const std::optional<std::string>& current_time_local() const { return current_time_local_; }
    void setCurrent_time_local(std::optional<std::string> current_time_local);
    const std::optional<std::string>& current_time_utc() const { return current_time_utc_; }
    void setCurrent_time_utc(std::optional<std::string> current_time_utc);
    const std::optional<std::string>& expire_time_local() const { return expire_time_local_; }
    void setExpire_time_local(std::optional<std::string> expire_time_local);
    const std::optional<std::string>& expire_time_utc() const { return expire_time_utc_; }
    void setExpire_time_utc(std::optional<std::string> expire_time_utc);
    const std::optional<std::string>& issue_time_local() const { return issue_time_local_; }
    void setIssue_time_local(std::optional<std::string> issue_time_local);
    const std::optional<std::string>& issue_time_utc() const { return issue_time_utc_; }
    void setIssue_time_utc(std::optional<std::string> issue_time_utc);
    const std::optional<std::string>& tz_name() const { return tz_name_; }
    void setTz_name(std::optional<std::string> tz_name);
    const std::optional<std::string>& tz_name_short() const { return tz_name_short_; }
    void setTz_name_short(std::optional<std::string> tz_name_short);
    const std::optional<std::string>& kml_boundary() const { return kml_boundary_; }
    void setKml_boundary(std::optional<std::string> kml_boundary);
    // Zero is also the starting value, so it cannot tell a bulletin with no minutes left from one
    // whose count was never set.
    std::int32_t minutes_until_expire() const { return minutes_until_expire_; }
    void setMinutes_until_expire(std::int32_t minutes_until_expire) {
        minutes_until_expire_ = minutes_until_expire;
    }
    // The elements are JSON values, not doubles: code that wants coordinates has to convert each
    // one and cope with an entry that is not a number.
    const std::vector<fnd::Value>& polygon_lat() const { return polygon_lat_; }
    void setPolygon_lat(std::vector<fnd::Value> polygon_lat);
    const std::vector<fnd::Value>& polygon_lon() const { return polygon_lon_; }
    void setPolygon_lon(std::vector<fnd::Value> polygon_lon);

private:
    // An empty optional means that no text is held, which is different from holding an empty
    // string.
    std::optional<std::string> bulletin_;
    std::optional<std::string> cat_id_;
    // Local and UTC forms are separate texts, neither worked out from the other, so setting one
    // leaves the other as it was.
    std::optional<std::string> current_time_local_;
    std::optional<std::string> current_time_utc_;
    std::optional<std::string> expire_time_local_;
    std::optional<std::string> expire_time_utc_;
    std::optional<std::string> issue_time_local_;
    std::optional<std::string> issue_time_utc_;
    std::optional<std::string> tz_name_;
    std::optional<std::string> tz_name_short_;
    std::optional<std::string> kml_boundary_;
    // The initialiser matters: the constructor is defaulted outside the class and would otherwise
    // leave the integer indeterminate.
    std::int32_t minutes_until_expire_ = 0;
    // The two lists are filled from separate keys and nothing here makes their lengths match, so
    // compare the sizes before walking both with one index.
    std::vector<fnd::Value> polygon_lat_;
    std::vector<fnd::Value> polygon_lon_;
};
