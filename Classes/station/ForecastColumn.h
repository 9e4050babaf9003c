#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}

// One time step of the forecast table as a strip 30 points wide: the hour,
// the wind bar with its value and arrow, the gust, the sky, the temperature,
// the waves, the Advanced rows ("modelViewParams" 1) and the hour again.
// The table fills the properties with values already in the user's units
// and bar heights already scaled; the column lays them out once, on its
// first layout pass. Main thread only.
class ForecastColumn : public ui::View {
public:
    static constexpr double kWidth = 30;

    explicit ForecastColumn(fnd::Passkey, const gfx::Rect& frame = {});
    static std::shared_ptr<ForecastColumn> initWithFrame(const gfx::Rect& frame);
    std::string className() const override;

    void layoutSubviews() override;

    // The colour of a wind speed or gust, by its value rounded.
    static gfx::Color barFillForBar(double value);
    // The colour of a temperature.
    static gfx::Color barFillForTempBar(double value);
    // The name of the sky image for a cloud cover and a precipitation type.
    static std::string imageNameForCloudCover(std::optional<double> cloudCover,
                                              const std::optional<std::string>& precipType);
    static std::shared_ptr<const gfx::Image> imageForCloudCover(std::optional<double> cloudCover,
                                                                const std::optional<std::string>& precipType);
    // How many drops a step's total precipitation shows (0 to 4).
    static int precipitationDrops(double totalPrecip);

    // Accessors. Numbers are empty when absent.
    const std::optional<double>& hourOfDay() const { return hourOfDay_; }
    void setHourOfDay(std::optional<double> v) { hourOfDay_ = v; }
    const std::optional<double>& windSpeed() const { return windSpeed_; }
    void setWindSpeed(std::optional<double> v) { windSpeed_ = v; }
    const std::optional<double>& barHeight() const { return barHeight_; }
    void setBarHeight(std::optional<double> v) { barHeight_ = v; }
    const std::optional<double>& arrowAngle() const { return arrowAngle_; }
    void setArrowAngle(std::optional<double> v) { arrowAngle_ = v; }
    const std::optional<double>& windGust() const { return windGust_; }
    void setWindGust(std::optional<double> v) { windGust_ = v; }
    const std::optional<double>& cloudCover() const { return cloudCover_; }
    void setCloudCover(std::optional<double> v) { cloudCover_ = v; }
    const std::optional<std::string>& precipType() const { return precipType_; }
    void setPrecipType(std::optional<std::string> v) { precipType_ = std::move(v); }
    const std::optional<double>& temperature() const { return temperature_; }
    void setTemperature(std::optional<double> v) { temperature_ = v; }
    const std::optional<double>& wavesExist() const { return wavesExist_; }
    void setWavesExist(std::optional<double> v) { wavesExist_ = v; }
    const std::optional<double>& waveHeight() const { return waveHeight_; }
    void setWaveHeight(std::optional<double> v) { waveHeight_ = v; }
    const std::optional<double>& waveBarHeight() const { return waveBarHeight_; }
    void setWaveBarHeight(std::optional<double> v) { waveBarHeight_ = v; }
    const std::optional<double>& waveAngle() const { return waveAngle_; }
    void setWaveAngle(std::optional<double> v) { waveAngle_ = v; }
    const std::optional<double>& wavePeriod() const { return wavePeriod_; }
    void setWavePeriod(std::optional<double> v) { wavePeriod_ = v; }
    const std::optional<double>& totalPrecip() const { return totalPrecip_; }
    void setTotalPrecip(std::optional<double> v) { totalPrecip_ = v; }
    const std::optional<double>& pressure() const { return pressure_; }
    void setPressure(std::optional<double> v) { pressure_ = v; }
    const std::optional<double>& pressureBarHeight() const { return pressureBarHeight_; }
    void setPressureBarHeight(std::optional<double> v) { pressureBarHeight_ = v; }
    const std::optional<std::string>& modelRunName() const { return modelRunName_; }
    void setModelRunName(std::optional<std::string> v) { modelRunName_ = std::move(v); }
    bool doNotDraw() const { return doNotDraw_; }
    void setDoNotDraw(bool v) { doNotDraw_ = v; }

private:
    std::optional<double> hourOfDay_;
    std::optional<double> windSpeed_;
    std::optional<double> barHeight_;
    std::optional<double> arrowAngle_;
    std::optional<double> windGust_;
    std::optional<double> cloudCover_;
    std::optional<std::string> precipType_;
    std::optional<double> temperature_;
    std::optional<double> wavesExist_;
    std::optional<double> waveHeight_;
    std::optional<double> waveBarHeight_;
    std::optional<double> waveAngle_;
    std::optional<double> wavePeriod_;
    std::optional<double> totalPrecip_;
    std::optional<double> pressure_;
    std::optional<double> pressureBarHeight_;
    std::optional<std::string> modelRunName_;
    bool doNotDraw_ = false;
};
