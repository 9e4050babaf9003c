/*
 * Builds a horizontally scrolling forecast table inside one table row: a column for each time
 * step, a fixed column of row labels at the left, and coloured bands that group the steps by day.
 * setTableCell is the way in; it has generateData rebuild the views from the steps, then adds the
 * settings button and lets showModelsState choose between the table and the no-forecast text.
 * generateData also records where each band starts, and scrollViewDidScroll reads those records to
 * keep the right day's name in view. layoutSubviews fits everything to the row's present width.
 */
#include "Classes/station/StationForecastTableCell.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Classes/controls/KRLoadFailureView.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRModelData.h"
#include "Classes/station/ForecastColumn.h"
#include "Classes/station/NearestSearcher.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace {

constexpr double kForecastLogTimeoutSeconds = 10.0;
// Where the no-forecast text lies: below the settings button.
constexpr double kNoForecastInset = 15;
constexpr double kNoForecastTop = 50;
constexpr double kNoForecastHeight = 60;
// Below the settings button; its Retry ends above the bare row's foot.
constexpr double kLoadFailureTop = 30;
// Left of the table, for the label column.
constexpr double kLabelColumnRoom = 40;

// The settings are read while the table is being built, for the values and for the unit names in
// the label column alike, so a changed unit shows once the cell is filled again.
std::uint64_t forecastUnitSetting(const char* key) {
    return KRAPI::sharedKRAPI()->unitSettingIndex(key);
}

// NSString-style integer of a fixed slice: digits only, else no date.
std::optional<int> forecastTimeField(const std::string& text, std::size_t from, std::size_t length) {
    // The caller must have checked that the text reaches from + length, as text[i] has no bounds
    // check. "07" gives 0 * 10 + 0 = 0, then 0 * 10 + 7 = 7.
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) {
        // The cast is needed because std::isdigit is undefined for a negative char, which a byte
        // outside ASCII can be.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The label starts at x 2 and is 30 wide, so it ends at 32, short of the scroll view that starts
// at kLabelColumnRoom, 40. The scale factor matters only with `shrinks`: text of size 12 may then
// go down to size 6 to fit.
std::shared_ptr<ui::Label> axisLabel(const std::string& text, double y, double size = 12,
                                     bool shrinks = false) {
    auto label = fnd::make<ui::Label>(gfx::Rect{2, y, 30, 30});
    label->setText(text);
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setFont(gfx::Font::named("ProximaNova-Light", size));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(shrinks);
    label->setMinimumScaleFactor(0.5);
    return label;
}

// Serves both the coloured day blocks and the two moving labels above them. It sets no background,
// so each caller must choose one.
std::shared_ptr<ui::Label> bandLabel(const gfx::Rect& frame, int lines) {
    auto label = fnd::make<ui::Label>(frame);
    label->setNumberOfLines(lines);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::named("ProximaNova-Bold", 11));
    return label;
}

struct ForecastFieldPresence {
    bool windSpeed = false;
    bool windGust = false;
    bool cloudCover = false;
    bool precipType = false;
    bool temperature = false;
    bool pressure = false;
    bool waveHeight = false;
    bool waveDirection = false;
    bool wavePeriod = false;
    bool totalPrecip = false;
};

ForecastFieldPresence forecastFieldsPresent(const StationForecastTableCell::Steps& steps) {
    ForecastFieldPresence any;
    for (const auto& step : steps) {
        any.windSpeed |= step->windSpeed().has_value();
        any.windGust |= step->windGust().has_value();
        any.cloudCover |= step->cloud_cover().has_value();
        any.precipType |= step->precipType().has_value();
        any.temperature |= step->temperature().has_value();
        any.pressure |= step->pressure().has_value();
        any.waveHeight |= step->waveHeight().has_value();
        any.waveDirection |= step->waveDirection().has_value();
        any.wavePeriod |= step->wavePeriod().has_value();
        any.totalPrecip |= step->totalPrecip().has_value();
    }
    return any;
}

} // namespace

StationForecastTableCell::StationForecastTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                                   std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    // The tiled background belongs to the content view itself, so it stays when generateData
    // removes that view's children.
    contentView()->setBackgroundColor(gfx::Color::withPatternImage(gfx::Image::named("background-tile")));
}

std::shared_ptr<StationForecastTableCell>
StationForecastTableCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return fnd::make<StationForecastTableCell>(style, std::move(reuseIdentifier));
}

std::string StationForecastTableCell::className() const {
    return "StationForecastTableCell";
}

// ---- unit conversion ----------------------------------------------------------------

float StationForecastTableCell::windCorrectionUnit() {
    switch (forecastUnitSetting("units_wind_speed")) {
    case 0:
        return 1.60934f;
    case 1:
        return 0.868976f;
    case 2:
        return 0.44704f;
    case 3:
        return 1.0f;
    default:
        fnd::Log::info("returning 0.0 on conversion!");
        return 0.0f;
    }
}

// Index 0 converts from Fahrenheit to Celsius, so 68 becomes (68 - 32) * 5 / 9 = 20; other indexes
// leave the value as it came. The 32 offset is why this takes the value instead of returning a
// factor as windCorrectionUnit does.
float StationForecastTableCell::tempCorrectionUnit(float value) {
    if (forecastUnitSetting("units_temperature") == 0) {
        return (value - 32.0f) * 5.0f / 9.0f;
    }
    return value;
}

float StationForecastTableCell::waveCorrectionUnit(float value) {
    if (forecastUnitSetting("units_wave_height") == 0) {
        return value * 0.3048f;
    }
    return value;
}

// Used for the pressure shown as a number. The pressure bar is scaled from the unconverted value,
// because its base of 980 would make no sense after this factor: 1000 turns into 29.54.
float StationForecastTableCell::pressureCorrectionUnit(float value) {
    if (forecastUnitSetting("units_pressure") == 1) {
        return value * 0.02954f;
    }
    return value;
}

// ---- the cell's entry points -------------------------------------------------------

void StationForecastTableCell::setTableCell(const Steps& steps, const gfx::Rect& hostFrame) {
    // The order below matters: generateData clears the content view, so the new settings button
    // has to be added after it, which also places the button above the scroll view.
    tableViewFrame_ = hostFrame;
    // A reused cell with no steps would otherwise keep its earlier button too.
    if (settingsButton_) {
        settingsButton_->removeFromSuperview();
    }
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(settingsButtonFrame(hostFrame.size.width));
    const auto image = gfx::Image::named("model_settings");
    button->setImage(image);
    button->imageView()->setImage(image);
    // Known by its picture's name to scripts and assistive tools.
    button->setAccessibilityLabel("model_settings");
    // Must be set before showModelsState, which reads it to enable the button and to decide about
    // the no-forecast text.
    showsSteps_ = !steps.empty();
    if (showsSteps_) {
        generateData(steps);
    }
    // The label column names the rows of the steps: a cell filled again
    // without steps (its host's forecast gone or failed) leaves none to name,
    // and its texts take the column's place.
    if (verticalAxis_) {
        verticalAxis_->setHidden(!showsSteps_);
    }
    button->addTarget(std::static_pointer_cast<StationForecastTableCell>(shared_from_this()),
                      &StationForecastTableCell::settingsClicked, ui::ControlEvent::TouchDown);
    settingsButton_ = button;
    contentView()->addSubview(button);
    showModelsState();
    setNeedsLayout();
}

// At the right end of the row, however wide the row is now.
gfx::Rect StationForecastTableCell::settingsButtonFrame(double rowWidth) {
    return {rowWidth - kSettingsButtonSide - kSettingsButtonInset, kSettingsButtonInset, kSettingsButtonSide,
            kSettingsButtonSide};
}

void StationForecastTableCell::setModelsAtSpot(ModelsAtSpot models) {
    modelsAtSpot_ = models;
    showModelsState();
}

// Both setTableCell and setModelsAtSpot end up here, so steps and model list may arrive in either
// order. The text needs an empty forecast and NoneListed together; any other state of the list
// leaves the row without it.
void StationForecastTableCell::showModelsState() {
    if (settingsButton_) {
        settingsButton_->setEnabled(showsSteps_ || modelsAtSpot_ == ModelsAtSpot::Listed);
    }
    const bool noForecast = !showsSteps_ && modelsAtSpot_ == ModelsAtSpot::NoneListed;
    if (!noForecast) {
        // The label is only detached, and the member keeps it for the next time, so its text and
        // style are set up once.
        if (noForecastLabel_) {
            noForecastLabel_->removeFromSuperview();
        }
        return;
    }
    if (!noForecastLabel_) {
        noForecastLabel_ = fnd::make<ui::Label>(gfx::Rect{});
        noForecastLabel_->setText(
            fnd::LocalizedStrings::localizedString("No forecast is available for this spot."));
        noForecastLabel_->setTextColor(gfx::Color::whiteColor());
        noForecastLabel_->setBackgroundColor(gfx::Color::clearColor());
        noForecastLabel_->setFont(gfx::Font::named("ProximaNova-Light", 14));
        noForecastLabel_->setTextAlignment(gfx::TextAlignment::Center);
        noForecastLabel_->setNumberOfLines(0);
    }
    // The kept label may have been detached here or by the clearing in generateData, so its actual
    // parent is checked rather than whether it exists.
    if (noForecastLabel_->superview() != contentView()) {
        contentView()->addSubview(noForecastLabel_);
    }
    setNeedsLayout();
}

// An empty function means there is no failure to show and takes the message away; a callable one
// shows it and becomes the action of its retry. Calling again while the message is up replaces the
// retry without adding the view twice.
void StationForecastTableCell::setLoadFailure(std::function<void()> retry) {
    if (!retry) {
        if (loadFailureView_) {
            loadFailureView_->hide();
            loadFailureView_->removeFromSuperview();
        }
        return;
    }
    if (!loadFailureView_) {
        loadFailureView_ = KRLoadFailureView::initWithFrame({});
    }
    if (loadFailureView_->superview() != contentView()) {
        contentView()->addSubview(loadFailureView_);
    }
    loadFailureView_->showWithText(
        fnd::LocalizedStrings::localizedString("The forecast could not be loaded."), std::move(retry));
    setNeedsLayout();
}

// The table and the settings button keep to the row's right edge and the
// texts lie under the button, across the row as wide as it is, whatever
// width the page had when it filled the row; scrolled to its end, the
// table shows its last column whole.
void StationForecastTableCell::layoutSubviews() {
    // The base class lays out first, so that the bounds read next are those of this pass.
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    const double textWidth = std::max(0.0, bounds.width() - 2 * kNoForecastInset);
    if (forecastTableScrollView_) {
        gfx::Rect frame = forecastTableScrollView_->frame();
        // The left edge stays and only the width follows the row: with the table at x 40, a row
        // 320 wide gives 280. A row narrower than 40 gives 0 instead of a negative width.
        frame.size.width = std::max(0.0, bounds.width() - frame.minX());
        forecastTableScrollView_->setFrame(frame);
    }
    if (settingsButton_) {
        settingsButton_->setFrame(settingsButtonFrame(bounds.width()));
    }
    // Texts that are not on show stay held by their members but have no parent, so they are left
    // alone until they are added again, which asks for a new layout.
    if (noForecastLabel_ && noForecastLabel_->superview() == contentView()) {
        noForecastLabel_->setFrame({kNoForecastInset, kNoForecastTop, textWidth, kNoForecastHeight});
    }
    if (loadFailureView_ && loadFailureView_->superview() == contentView()) {
        loadFailureView_->setFrame(
            {kNoForecastInset, kLoadFailureTop, textWidth, KRLoadFailureView::kHeaderHeight});
    }
}

void StationForecastTableCell::settingsClicked([[maybe_unused]] ui::Control& sender) {
    // The cell does not open the settings itself; it posts a notification, and whoever observes
    // "presentSettings" acts on it.
    fnd::NotificationCenter::defaultCenter().post("detailPage", "presentSettings");
}

// Detaches views without resetting the members that hold them; the next generateData with steps
// replaces the scroll view. The child lists are copied into locals first, since removing a view
// changes its parent's own list during the loop.
void StationForecastTableCell::cleanupForecastTableCell() {
    const auto children = contentView()->subviews();
    for (const auto& child : children) {
        if (child->tag() == kVerticalAxisTag) {
            child->removeFromSuperview();
        } else if (child->className() == "ScrollView") {
            const auto grandchildren = child->subviews();
            for (const auto& grandchild : grandchildren) {
                grandchild->removeFromSuperview();
            }
            child->removeFromSuperview();
        }
    }
}

// ---- generation -----------------------------------------------------------------------

std::optional<double>
StationForecastTableCell::localDateOfStep(const std::optional<std::string>& modelTimeLocal) {
    // Nineteen characters reach through the seconds, the last slice being 17 and 18, so no read
    // below runs past the end. Separators are not checked and anything after the seconds, such as
    // a zone suffix, is ignored.
    if (!modelTimeLocal || modelTimeLocal->size() < 19) {
        return std::nullopt;
    }
    const std::string& text = *modelTimeLocal;
    const auto year = forecastTimeField(text, 0, 4);
    const auto month = forecastTimeField(text, 5, 2);
    const auto day = forecastTimeField(text, 8, 2);
    const auto hour = forecastTimeField(text, 11, 2);
    const auto minute = forecastTimeField(text, 14, 2);
    const auto second = forecastTimeField(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    char normalised[40];
    std::snprintf(normalised, sizeof normalised, "%04d-%02d-%02d %02d:%02d:%02d", *year, *month, *day, *hour,
                  *minute, *second);
    // Reading the text as UTC gives the wall-clock time as plain seconds, from which a zone's
    // offset can be subtracted. The POSIX locale keeps the user's regional settings from changing
    // how the digits are read.
    const fnd::DateFormatter reader("yyyy-MM-dd HH:mm:ss", fnd::TimeZone::utc(),
                                    fnd::Locale::fromPosixName("en_US_POSIX"));
    const auto wallClock = reader.parse(normalised);
    if (!wallClock) {
        return std::nullopt;
    }
    // The wall-clock time in the device's zone, as a calendar builds it from
    // components: of two matching instants (autumn) the earlier; a time in
    // the spring gap moves forward by the gap.
    const fnd::TimeZone zone = fnd::TimeZone::device();
    // A day to either side lies before and after a clock change near this time, so the two offsets
    // are the only candidates; away from a change they are equal.
    const int offsetBefore = zone.secondsFromGMT(*wallClock - 86400);
    const int offsetAfter = zone.secondsFromGMT(*wallClock + 86400);
    std::optional<double> found;
    for (const int offset : {offsetBefore, offsetAfter}) {
        const double instant = *wallClock - offset;
        // An offset counts only if the zone really uses it at the resulting instant. With -4 h
        // before and -5 h after an autumn change, 01:30 fits as 05:30 and as 06:30 UTC, and 05:30
        // is kept.
        if (zone.secondsFromGMT(instant) == offset && (!found || instant < *found)) {
            found = instant;
        }
    }
    // No offset fits inside the spring gap. With -5 h before and -4 h after, 02:30 becomes 07:30
    // UTC through the earlier offset, which the zone shows as 03:30.
    return found ? found : std::optional<double>(*wallClock - offsetBefore);
}

// Adds a label for each row that has data and moves y down by the row's height, leaving the total
// in tableBottom_ for generateData to size the scroll view and place the lower bands. With wind,
// gust and temperature only, y goes 30, 142, 174, 206, and the closing Hour row ends at 238. Row
// heights and order here must stay in step with what ForecastColumn draws.
void StationForecastTableCell::buildLabelColumn(const Steps& steps, bool advanced) {
    const auto api = KRAPI::sharedKRAPI();
    const ForecastFieldPresence any = forecastFieldsPresent(steps);
    auto add = [this](std::shared_ptr<ui::Label> label) { verticalAxis_->addSubview(label); };

    add(axisLabel("Hour", 0));
    double y = 30;
    if (any.windSpeed) {
        add(axisLabel("Wind", 55, 12, true));
        add(axisLabel(
            fnd::format("(%@)", api->speedUnitAbbreviationOf(forecastUnitSetting("units_wind_speed"))), 70,
            10, true));
        // The wind row sets y outright instead of adding to it, which works because it can only
        // follow the Hour row: it fills 30 to 142.
        y = 142;
    }
    if (any.windGust) {
        add(axisLabel("Gust", y + 15));
        y += 32;
    }
    if (any.cloudCover || any.precipType) {
        add(axisLabel("Sky", y + 15));
        y += 32;
    }
    if (any.temperature) {
        add(axisLabel(api->temperatureUnitAbbreviationOf(forecastUnitSetting("units_temperature")), y + 15));
        y += 32;
    }
    if (any.waveDirection || any.waveHeight) {
        add(axisLabel("Wave", y + 30, 12, true));
        add(axisLabel(fnd::format("Ht(%@)", api->waveHeightUnitAbbreviationOf(
                                                forecastUnitSetting("units_wave_height"))),
                      y + 40, 12, true));
        y += 62;
    }
    if (any.wavePeriod) {
        add(axisLabel("Per(s)", y + 15, 12, true));
        y += 32;
    }
    if (advanced) {
        if (any.totalPrecip) {
            add(axisLabel("Prec", y + 30, 12, true));
            y += 62;
        }
        if (any.cloudCover) {
            add(axisLabel("Cloud", y + 15, 12, true));
            y += 32;
        }
        if (any.pressure) {
            auto pressure =
                axisLabel(fnd::format("Pres (%@)",
                                      api->pressureUnitAbbreviationOf(forecastUnitSetting("units_pressure"))),
                          y + 30, 12, true);
            pressure->setNumberOfLines(0);
            add(pressure);
            y += 62;
        }
        // Only the first step decides whether there is a Run row. The steps must not be empty
        // here, which generateData ensures by returning early.
        if (steps.front()->modelRunName()) {
            add(axisLabel("Run", y + 15));
            y += 32;
        }
    }
    add(axisLabel("Hour", y + 15));
    y += 32;
    tableBottom_ = y;
}

void StationForecastTableCell::generateData(const Steps& steps) {
    if (steps.empty()) {
        return;
    }
    // These three lists run in parallel, one entry per band, and scrollViewDidScroll uses one
    // index for all of them, so they are cleared and extended together.
    forecastHeaders_.clear();
    forecastHeadersLabels1_.clear();
    forecastHeadersLabels2_.clear();
    const bool advanced = KRAPI::userDefaults()->integerForKey("modelViewParams") == 1;

    // Everything but an activity indicator goes, including the settings button and both message
    // texts. setTableCell adds a new button afterwards, while a failure message returns only with
    // another call of setLoadFailure.
    const auto children = contentView()->subviews();
    for (const auto& child : children) {
        if (child->className() != "ActivityIndicatorView") {
            child->removeFromSuperview();
        }
    }

    bool wavesExist = false;
    float largestWaveHeight = 0;
    for (const auto& step : steps) {
        // A wave direction whose whole part is above 0, compared without a
        // cast that no server number may overflow.
        if (step->waveDirection().value_or(0) >= 1 || step->waveHeight().value_or(0) > 0 ||
            step->wavePeriod().value_or(0) > 0) {
            wavesExist = true;
        }
        largestWaveHeight = std::max(largestWaveHeight, step->waveHeight().value_or(0));
    }

    // The label column is a child of the cell, not of its content view, so the clearing above
    // passes it by and it stays put while the table scrolls. It is made once and only its labels
    // are replaced.
    if (!verticalAxis_) {
        const gfx::Rect content = contentView()->frame();
        verticalAxis_ = fnd::make<ui::View>(gfx::Rect{content.origin.x, content.origin.y + 40, 30, 911});
        verticalAxis_->setBackgroundColor(gfx::Color::clearColor());
        verticalAxis_->setTag(kVerticalAxisTag);
        addSubview(verticalAxis_);
    }
    const auto labels = verticalAxis_->subviews();
    for (const auto& label : labels) {
        label->removeFromSuperview();
    }

    const ForecastFieldPresence any = forecastFieldsPresent(steps);
    buildLabelColumn(steps, advanced);
    const double bottom = tableBottom_;

    if (forecastTableScrollView_) {
        // The delegate is cleared before the old scroll view is let go, so that it can no longer
        // report scrolling to this cell while the lists describe a new table.
        forecastTableScrollView_->setDelegate({});
        forecastTableScrollView_.reset();
    }
    auto scroll = fnd::make<ui::ScrollView>(gfx::Rect{
        kLabelColumnRoom, 0, std::max(0.0, contentView()->bounds().width() - kLabelColumnRoom), bottom + 70});
    scroll->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    scroll->setDelegate(std::static_pointer_cast<StationForecastTableCell>(shared_from_this()));
    contentView()->addSubview(scroll);
    forecastTableScrollView_ = scroll;

    float largestWindSpeed = 0;
    float largestPressure = 0;
    // The largest values are taken unconverted, as are the values later divided by them, so the
    // bars keep the same proportions in any unit.
    for (const auto& step : steps) {
        largestWindSpeed = std::max(largestWindSpeed, step->windSpeed().value_or(0));
        largestPressure = std::max(largestPressure, step->pressure().value_or(0));
    }

    const float windFactor = windCorrectionUnit();
    const fnd::DateFormatter hourReader("H", fnd::TimeZone::device(),
                                        fnd::Locale::fromPosixName("en_US_POSIX"));
    const fnd::DateFormatter bandDate("EEEE, d MMMM", fnd::TimeZone::device(), fnd::Locale::current());
    std::optional<long> bandStartHour;

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const KRModelData& step = *steps[i];
        const double x = kColumnPitch * static_cast<double>(i);
        // The column has no width of its own, so clipping must stay off for its content to be
        // seen.
        auto column = ForecastColumn::initWithFrame({x, 0, 0, scroll->frame().height()});
        column->setClipsToBounds(false);

        const float rawWind = step.windSpeed().value_or(0);
        column->setWindSpeed(static_cast<float>(rawWind * windFactor));
        // A step lacking a value that other steps have gets 0, while a value missing from all
        // steps stays unset. The label column tests presence in the same way, so a row exists on
        // both sides or on neither.
        if (step.windGust()) {
            column->setWindGust(static_cast<float>(*step.windGust() * windFactor));
        } else if (any.windGust) {
            column->setWindGust(0);
        }
        if (step.temperature()) {
            column->setTemperature(tempCorrectionUnit(*step.temperature()));
        } else if (any.temperature) {
            column->setTemperature(0);
        }
        if (step.cloud_cover()) {
            column->setCloudCover(*step.cloud_cover());
        } else if (any.cloudCover) {
            column->setCloudCover(0);
        }
        column->setPrecipType(step.precipType());
        if (step.windDirection()) {
            column->setArrowAngle(*step.windDirection());
        }
        if (step.totalPrecip()) {
            column->setTotalPrecip(*step.totalPrecip());
        } else if (any.totalPrecip) {
            column->setTotalPrecip(0);
        }
        if (step.pressure()) {
            column->setPressure(pressureCorrectionUnit(*step.pressure()));
        } else if (any.pressure) {
            column->setPressure(0);
        }
        column->setModelRunName(step.modelRunName());
        column->setWavesExist(wavesExist ? 1 : 0);
        if (step.waveDirection()) {
            column->setWaveAngle(*step.waveDirection());
        }
        if (step.waveHeight()) {
            column->setWaveHeight(waveCorrectionUnit(*step.waveHeight()));
        }
        if (step.wavePeriod()) {
            column->setWavePeriod(*step.wavePeriod());
        }
        const float rawWave = step.waveHeight().value_or(0);
        // Bars run from 16 to 60: with a largest wave of 8, a wave of 4 gives 4 / 8 * 44 + 16 =
        // 38. Waves below 1 take the minimum, which also avoids dividing by a largest height of 0.
        column->setWaveBarHeight(rawWave < 1 ? 16.0 : rawWave / largestWaveHeight * 44.0 + 16.0);
        const float rawPressure = step.pressure().value_or(0);
        // A table whose highest pressure is exactly 980 has no range to scale.
        column->setPressureBarHeight(rawPressure < 980 || largestPressure <= 980
                                         ? 0.0
                                         : (rawPressure - 980.0) / (largestPressure - 980.0) * 60.0);
        // Wind bars run from 30 to 110: with a largest speed of 20, a speed of 10 gives 70. Speeds
        // below 1 take 30, so a calm forecast never divides by 0.
        column->setBarHeight(rawWind < 1 ? 30.0 : rawWind / largestWindSpeed * 80.0 + 30.0);

        dateFromString_ = localDateOfStep(step.modelTimeLocal());
        std::optional<long> hour;
        if (dateFromString_) {
            // localDateOfStep built the instant in the device's zone and hourReader formats in
            // that zone, so the hour of the step's own text comes back, save for times moved out
            // of a spring gap.
            hour = std::strtol(hourReader.format(*dateFromString_).c_str(), nullptr, 10);
            column->setHourOfDay(static_cast<double>(*hour));
        }
        scroll->addSubview(column);
        if (!dateFromString_) {
            sendModelTimeBug(step);
        }

        // A day ends where the hour falls to or below the hour its band began with. For 14, 17,
        // 20, 23, 2, 5 a band starts at 14 and the next at 2; the equal case separates days that
        // both begin at 2. A later step without a date stays in the current band.
        const bool newBand = i == 0 || (hour && (!bandStartHour || *hour <= *bandStartHour));
        if (!newBand) {
            continue;
        }
        bandStartHour = hour;
        const std::size_t band = forecastHeaders_.size();
        const std::string dateText = dateFromString_ ? bandDate.format(*dateFromString_) : std::string();
        forecastHeaders_.push_back(static_cast<std::int64_t>(x));
        forecastHeadersLabels1_.push_back(
            fnd::format("   %@\n   %@", step.modelName().value_or(""), dateText));
        forecastHeadersLabels2_.push_back(fnd::format("   %@", dateText));
        const gfx::Color colour = band % 2 == 0 ? gfx::Color::withWhite(2.0 / 3) : gfx::Color::withWhite(0.5);
        // One block lies above the columns and one below. Each is 800 wide whatever the length of
        // its day; the next band's blocks are added later and cover the excess.
        for (const gfx::Rect frame :
             {gfx::Rect{x + 5, 3.5, 800, 40}, gfx::Rect{x + 5, bottom + 48, 800, 20}}) {
            auto block = bandLabel(frame, frame.height() > 20 ? 2 : 1);
            block->setBackgroundColor(colour);
            block->layer().setCornerRadius(5);
            block->setTag(static_cast<int>(band));
            scroll->addSubview(block);
        }
    }

    // The coloured blocks carry no text. These two clear labels, added last so that they lie on
    // top, show the name of one band at a time and are moved by scrollViewDidScroll.
    headerLabel_ = bandLabel({5, 3.5, 400, 40}, 2);
    headerLabel_->setBackgroundColor(gfx::Color::clearColor());
    headerLabel_->setText(forecastHeadersLabels1_.front());
    footerLabel_ = bandLabel({5, bottom + 48, 800, 20}, 1);
    footerLabel_->setBackgroundColor(gfx::Color::clearColor());
    footerLabel_->setText(forecastHeadersLabels2_.front());
    scroll->addSubview(headerLabel_);
    scroll->addSubview(footerLabel_);
    scroll->setContentSize({kColumnPitch * static_cast<double>(steps.size()) + 35, bottom + 70});
}

// Reports a step whose local time could not be read, sending its UTC time and the device's zone
// identifier joined by a bar, with "(null)" for a missing time. The reply is not used, so the
// table is built the same whether or not the request succeeds.
void StationForecastTableCell::sendModelTimeBug(const KRModelData& step) const {
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("tl_token");
    const std::string token = stored ? fnd::textValue(*stored).value_or("(null)") : "(null)";
    const std::string message =
        fnd::format("%@|%@", step.modelTimeUtc().value_or("(null)"), fnd::TimeZone::device().identifier());
    net::HttpClient::getAndForget(DebugOutput::logAddress(token, "modelTimeBug", message),
                                  kForecastLogTimeoutSeconds);
}

// ---- scrolling --------------------------------------------------------------------------

void StationForecastTableCell::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // A delegate call may come before a table has been generated; without bands there is no first
    // entry to read below.
    if (forecastHeaders_.empty() || !headerLabel_ || !footerLabel_) {
        return;
    }
    const double x = scrollView.contentOffset().x;
    const auto v = static_cast<std::int64_t>(x);
    const auto nearest = NearestSearcher::searchNearestValuesOf(v, forecastHeaders_);
    const std::size_t r0 = nearest.front();
    const std::size_t r1 = nearest.size() > 1 ? nearest[1] : r0;
    const auto start = static_cast<double>(forecastHeaders_[r0]);
    std::size_t shown = r0;
    // The nearest band start can lie ahead of the left edge. With starts 0 and 480 and x at 300,
    // 480 is nearer, yet the day on show is still the one from 0, so the second nearest is taken.
    if (x != start && 0 < x && x < start) {
        shown = r1;
    }
    // Where the next day begins less than 40 points right of the left edge,
    // the day going out has no room for its name: the labels name the next
    // day from the start of its band instead, so that they show something
    // even where the table can scroll no further (its last day, on a wide
    // screen).
    double labelX = x;
    // With a start at 480 this holds for x between 440 and 480: at 450 the labels already name the
    // next day and wait at 480 until the edge reaches them.
    if (x >= 0 && start - 40 < x && x < start) {
        shown = r0;
        labelX = start;
    }
    for (const auto& label : {headerLabel_, footerLabel_}) {
        label->setHidden(false);
        gfx::Rect frame = label->frame();
        frame.origin.x = labelX;
        label->setFrame(frame);
    }
    headerLabel_->setText(forecastHeadersLabels1_[shown]);
    footerLabel_->setText(forecastHeadersLabels2_[shown]);
}
