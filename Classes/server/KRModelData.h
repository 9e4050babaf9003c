#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One time step of a forecast model at a place, as the model-data request
// reads it. The values are in the server's own units for model data (miles
// per hour, degrees Fahrenheit, feet, millibars): the request asks for no
// units, and the forecast table converts them with the user's settings.
// Every field is empty when the reply did not send it.
class KRModelData {
public:
    static std::shared_ptr<KRModelData> init();

    // The model's display name ("model_name" of the reply).
    const std::optional<std::string>& modelName() const { return modelName_; }
    void setModelName(std::optional<std::string> value) { modelName_ = std::move(value); }
    // Time-zone name of the point ("tz_name" of the reply).
    const std::optional<std::string>& timeZone() const { return timeZone_; }
    void setTimeZone(std::optional<std::string> value) { timeZone_ = std::move(value); }
    // Degrees.
    const std::optional<float>& lat() const { return lat_; }
    void setLat(std::optional<float> value) { lat_ = std::move(value); }
    // Degrees.
    const std::optional<float>& lon() const { return lon_; }
    void setLon(std::optional<float> value) { lon_ = std::move(value); }
    // Server model id.
    const std::optional<std::int64_t>& modelId() const { return modelId_; }
    void setModelId(std::optional<std::int64_t> value) { modelId_ = std::move(value); }
    // Server id of the model run.
    const std::optional<float>& modelRunId() const { return modelRunId_; }
    void setModelRunId(std::optional<float> value) { modelRunId_ = std::move(value); }
    // Run name ("Run" row of the forecast table).
    const std::optional<std::string>& modelRunName() const { return modelRunName_; }
    void setModelRunName(std::optional<std::string> value) { modelRunName_ = std::move(value); }
    const std::optional<std::string>& modelRunTimeUtc() const { return modelRunTimeUtc_; }
    void setModelRunTimeUtc(std::optional<std::string> value) { modelRunTimeUtc_ = std::move(value); }
    // Local time of the step, "yyyy-MM-dd HH:mm:ss" first.
    const std::optional<std::string>& modelTimeLocal() const { return modelTimeLocal_; }
    void setModelTimeLocal(std::optional<std::string> value) { modelTimeLocal_ = std::move(value); }
    const std::optional<std::string>& modelTimeUtc() const { return modelTimeUtc_; }
    void setModelTimeUtc(std::optional<std::string> value) { modelTimeUtc_ = std::move(value); }
    // As sent (percent).
    const std::optional<float>& cloud_cover() const { return cloud_cover_; }
    void setCloud_cover(std::optional<float> value) { cloud_cover_ = std::move(value); }
    const std::optional<float>& maxWindSpeed() const { return maxWindSpeed_; }
    void setMaxWindSpeed(std::optional<float> value) { maxWindSpeed_ = std::move(value); }
    // As sent ("none", "rain", "snow", ...).
    const std::optional<std::string>& precipType() const { return precipType_; }
    void setPrecipType(std::optional<std::string> value) { precipType_ = std::move(value); }
    // Millibars.
    const std::optional<float>& pressure() const { return pressure_; }
    void setPressure(std::optional<float> value) { pressure_ = std::move(value); }
    // As sent (percent).
    const std::optional<float>& relativeHumidity() const { return relativeHumidity_; }
    void setRelativeHumidity(std::optional<float> value) { relativeHumidity_ = std::move(value); }
    // Degrees Fahrenheit.
    const std::optional<float>& temperature() const { return temperature_; }
    void setTemperature(std::optional<float> value) { temperature_ = std::move(value); }
    const std::optional<float>& totalPrecip() const { return totalPrecip_; }
    void setTotalPrecip(std::optional<float> value) { totalPrecip_ = std::move(value); }
    // Degrees, whole.
    const std::optional<float>& windDirection() const { return windDirection_; }
    void setWindDirection(std::optional<float> value) { windDirection_ = std::move(value); }
    // Compass text.
    const std::optional<std::string>& windDirText() const { return windDirText_; }
    void setWindDirText(std::optional<std::string> value) { windDirText_ = std::move(value); }
    // Miles per hour.
    const std::optional<float>& windGust() const { return windGust_; }
    void setWindGust(std::optional<float> value) { windGust_ = std::move(value); }
    // Miles per hour.
    const std::optional<float>& windSpeed() const { return windSpeed_; }
    void setWindSpeed(std::optional<float> value) { windSpeed_ = std::move(value); }
    // Degrees, whole.
    const std::optional<float>& waveDirection() const { return waveDirection_; }
    void setWaveDirection(std::optional<float> value) { waveDirection_ = std::move(value); }
    // Feet.
    const std::optional<float>& waveHeight() const { return waveHeight_; }
    void setWaveHeight(std::optional<float> value) { waveHeight_ = std::move(value); }
    // Seconds.
    const std::optional<float>& wavePeriod() const { return wavePeriod_; }
    void setWavePeriod(std::optional<float> value) { wavePeriod_ = std::move(value); }

private:
    std::optional<std::string> modelName_;
    std::optional<std::string> timeZone_;
    std::optional<float> lat_;
    std::optional<float> lon_;
    std::optional<std::int64_t> modelId_;
    std::optional<float> modelRunId_;
    std::optional<std::string> modelRunName_;
    std::optional<std::string> modelRunTimeUtc_;
    std::optional<std::string> modelTimeLocal_;
    std::optional<std::string> modelTimeUtc_;
    std::optional<float> cloud_cover_;
    std::optional<float> maxWindSpeed_;
    std::optional<std::string> precipType_;
    std::optional<float> pressure_;
    std::optional<float> relativeHumidity_;
    std::optional<float> temperature_;
    std::optional<float> totalPrecip_;
    std::optional<float> windDirection_;
    std::optional<std::string> windDirText_;
    std::optional<float> windGust_;
    std::optional<float> windSpeed_;
    std::optional<float> waveDirection_;
    std::optional<float> waveHeight_;
    std::optional<float> wavePeriod_;
};
