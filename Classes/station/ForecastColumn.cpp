#include "Classes/station/ForecastColumn.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr const char* kColumnFontName = "ProximaNova-Bold";

struct ColumnWindStep {
    long upTo;
    int red;
    int green;
    int blue;
};

// Upper bounds of the rounded speed, in the user's unit.
constexpr std::array<ColumnWindStep, 19> kColumnWindSteps{{
    {2, 255, 255, 255}, {4, 203, 203, 255}, {6, 208, 252, 250}, {8, 138, 248, 244}, {10, 130, 248, 193},
    {12, 38, 252, 89},  {14, 0, 255, 0},    {16, 120, 247, 0},  {18, 235, 241, 0},  {20, 255, 202, 9},
    {22, 255, 150, 23}, {24, 255, 60, 18},  {26, 255, 0, 0},    {28, 127, 0, 0},    {30, 146, 0, 17},
    {32, 166, 0, 39},   {34, 186, 0, 65},   {36, 205, 0, 96},   {38, 224, 0, 132},
}};

constexpr std::array<const char*, 40> kColumnTemperatureColours{
    "0x0000E1", "0x000FE1", "0x0021E1", "0x0031EB", "0x0041F6", "0x004DF1", "0x005AEB", "0x0067E5",
    "0x0074DF", "0x0085D3", "0x0098C7", "0x00ADBB", "0x00C2AF", "0x00D2A3", "0x3CDD6E", "0x64E83C",
    "0x8CF41E", "0xB5FF0A", "0xC6FF07", "0xD7FF03", "0xFFFF00", "0xFFF000", "0xFFE400", "0xFFD200",
    "0xFFC100", "0xFFB000", "0xFF9E00", "0xFF8C00", "0xFF7B00", "0xFF6A00", "0xFF5900", "0xFF4800",
    "0xFF3600", "0xFF2500", "0xFF1300", "0xF80A00", "0xEF0000", "0xDE0000", "0xCD0000", "0xBB0000"};

// A forecast number that no whole number holds shows as missing.
std::string columnWholeText(std::optional<std::int32_t> value) {
    return value ? std::to_string(*value) : std::string();
}

// The nearest whole number, halves away from zero.
std::string columnRoundedText(double value) {
    return columnWholeText(fnd::WholeNumber::towardZero(std::round(value)));
}

std::shared_ptr<ui::Label> columnLabel(const gfx::Rect& frame, const std::string& text, double size) {
    auto label = fnd::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::named(kColumnFontName, size));
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    // Four-digit pressures and run names must fit the 30-point strip.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

std::shared_ptr<ui::ImageView> columnRotatedImage(const char* name, const gfx::Rect& frame, double degrees) {
    auto view = fnd::make<ui::ImageView>(frame);
    view->setImage(gfx::Image::named(name));
    view->setTransform(gfx::AffineTransform::rotation(degrees / 180.0 * M_PI));
    return view;
}

bool columnShowsAdvanced() {
    return KRAPI::userDefaults()->integerForKey("modelViewParams") == 1;
}

} // namespace

ForecastColumn::ForecastColumn(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {
    setBackgroundColor(gfx::Color::clearColor());
}

std::shared_ptr<ForecastColumn> ForecastColumn::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<ForecastColumn>(frame);
}

std::string ForecastColumn::className() const {
    return "ForecastColumn";
}

gfx::Color ForecastColumn::barFillForBar(double value) {
    // Compared as a double: a speed beyond any integer is past every step.
    const double rounded = std::round(value);
    for (const auto& step : kColumnWindSteps) {
        if (rounded <= static_cast<double>(step.upTo)) {
            return gfx::Color::withRGB255(step.red, step.green, step.blue);
        }
    }
    return gfx::Color::withRGB255(224, 0, 172);
}

gfx::Color ForecastColumn::barFillForTempBar(double value) {
    std::size_t index = kColumnTemperatureColours.size() - 1;
    for (std::size_t i = 0; i < kColumnTemperatureColours.size(); ++i) {
        if (value <= -18.0 + 3.0 * static_cast<double>(i)) {
            index = i;
            break;
        }
    }
    const unsigned long rgb = std::strtoul(kColumnTemperatureColours[index], nullptr, 16);
    return gfx::Color::withRGB255(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                  static_cast<int>(rgb & 0xFF));
}

std::string ForecastColumn::imageNameForCloudCover(std::optional<double> cloudCover,
                                                   const std::optional<std::string>& precipType) {
    if (!precipType || *precipType == "none") {
        if (!cloudCover || *cloudCover <= 0) {
            return "sunny";
        }
        if (*cloudCover < 25) {
            return "cloud1";
        }
        if (*cloudCover < 50) {
            return "cloud2";
        }
        if (*cloudCover < 75) {
            return "cloud3";
        }
        return "cloud4";
    }
    if (*precipType == "rain") {
        return "rain";
    }
    if (*precipType == "snow") {
        return "snow";
    }
    if (*precipType == "freezing rain") {
        return "freezing_rain";
    }
    if (*precipType == "ice pellets") {
        return "ice_pellets";
    }
    return "sunny";
}

std::shared_ptr<const gfx::Image>
ForecastColumn::imageForCloudCover(std::optional<double> cloudCover,
                                   const std::optional<std::string>& precipType) {
    return gfx::Image::named(imageNameForCloudCover(cloudCover, precipType));
}

int ForecastColumn::precipitationDrops(double totalPrecip) {
    // Read in single precision, compared in double: 0.1f lies just above 0.1.
    const double value = static_cast<float>(totalPrecip);
    if (value <= 0) {
        return 0;
    }
    if (value <= 0.1) {
        return 1;
    }
    if (value <= 0.2) {
        return 2;
    }
    if (value <= 0.3) {
        return 3;
    }
    return 4;
}

void ForecastColumn::layoutSubviews() {
    ui::View::layoutSubviews();
    if (doNotDraw_) {
        return;
    }
    while (!subviews().empty()) {
        const auto last = subviews().back();
        last->removeFromSuperview();
    }
    const bool advanced = columnShowsAdvanced();
    const std::string hourText = hourOfDay_ ? columnRoundedText(*hourOfDay_) : std::string();

    addSubview(columnLabel({0, 45, kWidth, 20}, hourText, 12));
    double y = 65;

    if (windSpeed_ && arrowAngle_) {
        auto group = fnd::make<ui::View>(gfx::Rect{0, 85, kWidth, 110});
        const double height = barHeight_.value_or(0);
        auto bar = fnd::make<ui::View>(gfx::Rect{0, 110 - height, kWidth, height});
        bar->setBackgroundColor(barFillForBar(*windSpeed_));
        group->addSubview(bar);
        group->addSubview(
            columnLabel({0, 110 - height - 20, kWidth, 20}, columnRoundedText(*windSpeed_), 14));
        group->addSubview(columnRotatedImage("arrow", {5, 85, 20, 20}, *arrowAngle_));
        addSubview(group);
        y = 195;
    }
    if (windGust_) {
        y += 2;
        auto gust = columnLabel({0, y, kWidth, 30}, columnRoundedText(*windGust_), 14);
        gust->setBackgroundColor(barFillForBar(*windGust_));
        gust->setTextColor(std::round(*windGust_) < 20 ? gfx::Color::blackColor() : gfx::Color::whiteColor());
        addSubview(gust);
        y += 30;
    }
    if (cloudCover_ || precipType_) {
        y += 2;
        auto sky = fnd::make<ui::ImageView>(gfx::Rect{0, y, kWidth, 30});
        sky->setImage(imageForCloudCover(cloudCover_, precipType_));
        addSubview(sky);
        y += 30;
    }
    if (temperature_) {
        y += 2;
        auto temperature = columnLabel({0, y, kWidth, 30}, columnRoundedText(*temperature_), 14);
        temperature->setBackgroundColor(barFillForTempBar(*temperature_));
        temperature->setTextColor(std::round(*temperature_) < 70 ? gfx::Color::blackColor()
                                                                 : gfx::Color::whiteColor());
        addSubview(temperature);
        y += 30;
    }
    if (wavesExist_ && *wavesExist_ == 1) {
        const double top = y + 2;
        auto group = fnd::make<ui::View>(gfx::Rect{0, top, kWidth, 60});
        const double height = waveBarHeight_.value_or(16);
        auto bar = fnd::make<ui::View>(gfx::Rect{0, 60 - height, kWidth, height});
        bar->setBackgroundColor(gfx::Color::blueColor());
        group->addSubview(bar);
        addSubview(group);
        addSubview(columnRotatedImage("arrow1small", {7, top + 36, 16, 16}, waveAngle_.value_or(0)));
        char height1[32];
        std::snprintf(height1, sizeof height1, "%.1f", waveHeight_.value_or(0));
        addSubview(columnLabel({0, top + 5, kWidth, 20}, height1, 12));
        // Rounded half up.
        const std::string period =
            columnWholeText(fnd::WholeNumber::towardZero(std::floor(wavePeriod_.value_or(0) + 0.5)));
        auto periodLabel = columnLabel({0, top + 62, kWidth, 30}, period, 12);
        periodLabel->setBackgroundColor(gfx::Color::blueColor());
        addSubview(periodLabel);
        y = top + 92;
    }
    if (advanced) {
        if (totalPrecip_) {
            const double top = y + 2;
            auto group = fnd::make<ui::View>(gfx::Rect{0, top, kWidth, 60});
            group->setBackgroundColor(gfx::Color::darkGrayColor());
            static constexpr std::array<double, 4> kDropTops{47, 33, 19, 5};
            const int drops = precipitationDrops(*totalPrecip_);
            for (int drop = 0; drop < drops; ++drop) {
                auto image =
                    fnd::make<ui::ImageView>(gfx::Rect{10, kDropTops[static_cast<std::size_t>(drop)], 9, 9});
                image->setImage(gfx::Image::named("precipitation"));
                group->addSubview(image);
            }
            addSubview(group);
            y = top + 60;
        }
        if (cloudCover_) {
            y += 2;
            auto cloud = columnLabel({0, y, kWidth, 30}, columnRoundedText(*cloudCover_), 12);
            cloud->setBackgroundColor(gfx::Color::darkGrayColor());
            addSubview(cloud);
            y += 30;
        }
        if (pressure_) {
            const double top = y + 2;
            auto group = fnd::make<ui::View>(gfx::Rect{0, top, kWidth, 60});
            const double height = pressureBarHeight_.value_or(0);
            auto bar = fnd::make<ui::View>(gfx::Rect{0, 60 - height, kWidth, height});
            bar->setBackgroundColor(gfx::Color::purpleColor());
            group->addSubview(bar);
            group->addSubview(columnLabel({0, 0, kWidth, 60}, columnRoundedText(*pressure_), 11));
            addSubview(group);
            y = top + 60;
        }
        if (modelRunName_) {
            y += 2;
            addSubview(columnLabel({0, y, kWidth, 30}, *modelRunName_, 12));
            y += 30;
        }
    }
    y += 2;
    addSubview(columnLabel({0, y, kWidth, 30}, hourText, 12));
    doNotDraw_ = true;
}
