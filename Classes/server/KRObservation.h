#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/server/KRContainer.h"
#include "platform/foundation/Archivable.h"

namespace fnd {
class DateFormatter;
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd

// The latest reading of a spot. Wind and temperatures stay in the units the
// spot request asked the server for, whatever the accessor names say;
// pressure is in pascal and wave height in metres. Every field may be none.
//
// Immutable once built, so it can be handed between threads and read from
// any of them without a lock.
class KRObservation : public KRContainer, public fnd::Archivable {
public:
    // From one row of the spot table; the unit words are accepted and not
    // used. `timestampInputFormatter` parses the zoned time
    // ("yyyy-MM-dd HH:mm:ssZZZ") and its locale names the months of the
    // display text; none gives no time and the current locale. Throws KRException for
    // a "timestamp" shorter than 19 characters (the row is unusable) and for
    // the malformed values of KRContainer.
    static std::shared_ptr<KRObservation>
    initWithObservationData(const KRDataRow& data, std::optional<std::string_view> temperatureUnit,
                            std::optional<std::string_view> speedUnit,
                            const fnd::DateFormatter* timestampInputFormatter);
    static std::shared_ptr<KRObservation> initWithCoder(fnd::KeyedUnarchiver& coder);

    const std::optional<std::string>& directionString() const { return directionString_; }
    // The reading time for display: "d MMM h:mma" with "am"/"pm".
    const std::optional<std::string>& timestampString() const { return timestampString_; }
    const std::optional<std::string>& windDescString() const { return windDescString_; }
    // Seconds since 1970.
    std::optional<double> timestamp() const { return timestamp_; }
    std::optional<double> averageInMPS() const { return average_; }
    std::optional<double> lullInMPS() const { return lull_; }
    std::optional<double> gustInMPS() const { return gust_; }
    std::optional<double> directionInDegree() const { return direction_; }
    std::optional<double> airTemperatureInC() const { return airTemperature_; }
    std::optional<double> waterTemperatureInC() const { return waterTemperature_; }
    std::optional<double> pressureInPa() const { return pressure_; }
    std::optional<double> waveHeightInM() const { return waveHeight_; }
    std::optional<double> wavePeriodInS() const { return wavePeriod_; }

    // Pressure and wave values alone do not make a reading worth showing.
    bool containsValidData() const;
    // The fill of a speed gauge with a 20-unit scale, within 0 to 1.
    float calculateSpeedPercentageWith(float value) const;

    std::optional<std::string> reportDescription() const override;
    std::string archiveClassName() const override { return "KRObservation"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    KRObservation() = default;

private:
    // Encoding and decoding walk this one list of fields and keys, so the
    // two cannot drift apart. `Self` is KRObservation, const or not.
    template <typename Self, typename Visit> static void forEachArchivedField(Self& self, Visit&& visit);

    std::optional<std::string> directionString_;
    std::optional<std::string> timestampString_;
    std::optional<std::string> windDescString_;
    std::optional<double> timestamp_;
    std::optional<double> average_;
    std::optional<double> lull_;
    std::optional<double> gust_;
    std::optional<double> direction_;
    std::optional<double> airTemperature_;
    std::optional<double> waterTemperature_;
    std::optional<double> pressure_;
    std::optional<double> waveHeight_;
    std::optional<double> wavePeriod_;
};
