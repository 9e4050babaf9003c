/*
 * Builds model-data steps for forecast tests and pins the time zone and locale they run under. A
 * test fills in the fields of a ForecastStepSpec it cares about, and forecastStep copies them all
 * into a new KRModelData. A ScopedDeviceZone must stay alive for as long as the test depends on
 * its zone.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRModelData.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace velmora::test {

// One forecast time step as the model-data request reads it (server units).
struct ForecastStepSpec {
    std::string local = "2026-12-14 12:00:00";
    // An empty optional is handed on as it is, so the setter is told "no value" rather than zero.
    std::optional<float> wind{};
    std::optional<float> gust{};
    std::optional<float> direction{};
    std::optional<float> temperature{};
    std::optional<float> pressure{};
    std::optional<float> cloud{};
    std::optional<std::string> precipType{};
    std::optional<float> totalPrecip{};
    std::optional<float> waveHeight{};
    std::optional<float> waveDirection{};
    std::optional<float> wavePeriod{};
    std::optional<std::string> run{};
    std::string model = "Coastal HD";
    // Both defaults name noon, so local time equals UTC. A test for another offset has to set
    // local and utc together.
    std::string utc = "2026-12-14 12:00:00+0000";
};

inline std::shared_ptr<KRModelData> forecastStep(const ForecastStepSpec& spec) {
    auto step = KRModelData::init();
    step->setModelTimeLocal(spec.local);
    step->setModelTimeUtc(spec.utc);
    step->setModelName(spec.model);
    step->setWindSpeed(spec.wind);
    step->setWindGust(spec.gust);
    step->setWindDirection(spec.direction);
    step->setTemperature(spec.temperature);
    step->setPressure(spec.pressure);
    step->setCloud_cover(spec.cloud);
    step->setPrecipType(spec.precipType);
    step->setTotalPrecip(spec.totalPrecip);
    step->setWaveHeight(spec.waveHeight);
    step->setWaveDirection(spec.waveDirection);
    step->setWavePeriod(spec.wavePeriod);
    step->setModelRunName(spec.run);
    return step;
}

// The device's time zone and locale for the length of a test.
class ScopedDeviceZone {
public:
    explicit ScopedDeviceZone(const std::string& zone, const std::string& locale = "en_GB") {
        fnd::TimeZone::setDeviceForTests(fnd::TimeZone::named(zone));
        fnd::Locale::setCurrentForTests(locale);
    }
    // Sets fixed values instead of those the constructor found, so the end of an inner scope would
    // also end the settings of an outer one. Do not nest scopes.
    ~ScopedDeviceZone() {
        fnd::TimeZone::setDeviceForTests(std::nullopt);
        fnd::Locale::setCurrentForTests("");
    }
    // A copy would reset the zone and locale when destroyed, while the first object is still in
    // use.
    ScopedDeviceZone(const ScopedDeviceZone&) = delete;
    ScopedDeviceZone& operator=(const ScopedDeviceZone&) = delete;
};

} // namespace velmora::test
