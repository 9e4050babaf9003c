#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Rect.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

class KRLoadFailureView;
class KRModelData;
namespace ui {
class Button;
class Control;
class Label;
class ScrollView;
class View;
} // namespace ui

// One forecast model's time steps at a spot as a table that scrolls
// sideways: a fixed column of row names on the left, one ForecastColumn per
// step, coloured bands where each local day begins, floating labels that
// name the model and the day under the left edge, and a settings button
// that asks the host screen (through "detailPage" / "presentSettings") for
// the forecast table settings. The steps come in the server's units (mph,
// °F, feet, millibars) and are shown in the user's. Main thread only.
class StationForecastTableCell : public ui::TableViewCell, public ui::ScrollViewDelegate {
public:
    using Steps = std::vector<std::shared_ptr<KRModelData>>;

    static constexpr const char* kReuseIdentifier = "ForecastTableCell";
    static constexpr int kVerticalAxisTag = 1;
    // Columns are 30 points wide with a gap of 1.
    static constexpr double kColumnPitch = 31;
    // The settings button's side, and its distance from the row's top and
    // right edges.
    static constexpr double kSettingsButtonSide = 28;
    static constexpr double kSettingsButtonInset = 9.5;

    explicit StationForecastTableCell(fnd::Passkey, ui::TableViewCellStyle style,
                                      std::string reuseIdentifier);
    static std::shared_ptr<StationForecastTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier);
    std::string className() const override;

    // What the host has heard of the models the server serves at the spot.
    enum class ModelsAtSpot { NotYetKnown, Listed, NoneListed };

    // Shows `steps` (time order) for a host whose view has `hostFrame`. An
    // empty list draws nothing; the settings button then stays disabled
    // unless models are listed (setModelsAtSpot), so that a choice of model
    // whose steps cannot come can still be changed.
    void setTableCell(const Steps& steps, const gfx::Rect& hostFrame);
    // Without steps, models listed enable the settings button and no model
    // listed says that the spot has no forecast. Hosts tell the cell before
    // setTableCell and again when the models reply comes.
    void setModelsAtSpot(ModelsAtSpot models);
    // While the host could not load the forecast: the row says so, with
    // "Retry", which runs `retry`; an empty `retry` takes that away. The host
    // shows no steps meanwhile.
    void setLoadFailure(std::function<void()> retry);
    void layoutSubviews() override;
    // Builds the whole table; `steps` must not be empty.
    void generateData(const Steps& steps);
    void settingsClicked(ui::Control& sender);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // Removes the table (not the label column) before the host reloads the row.
    void cleanupForecastTableCell();

    // The factor from mph to the user's speed unit ("units_wind_speed").
    static float windCorrectionUnit();
    // °F to the user's temperature unit.
    static float tempCorrectionUnit(float value);
    // Feet to the user's wave-height unit.
    static float waveCorrectionUnit(float value);
    // Millibars to the user's pressure unit.
    static float pressureCorrectionUnit(float value);

    // Where a step's local time ("yyyy-MM-dd HH:mm:ss" first) falls in the
    // device's time zone, as seconds since 1970; none when the text gives no
    // date.
    static std::optional<double> localDateOfStep(const std::optional<std::string>& modelTimeLocal);

    const std::shared_ptr<ui::ScrollView>& forecastTableScrollView() const {
        return forecastTableScrollView_;
    }
    const std::shared_ptr<ui::View>& verticalAxis() const { return verticalAxis_; }
    const gfx::Rect& tableViewFrame() const { return tableViewFrame_; }
    const std::shared_ptr<ui::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<ui::Label>& headerLabel() const { return headerLabel_; }
    const std::shared_ptr<ui::Label>& footerLabel() const { return footerLabel_; }
    // Shown only while the spot has no model and the cell no steps.
    const std::shared_ptr<ui::Label>& noForecastLabel() const { return noForecastLabel_; }
    // Made on the first failure; in the row while it lasts.
    const std::shared_ptr<KRLoadFailureView>& loadFailureView() const { return loadFailureView_; }
    const std::vector<std::int64_t>& forecastHeaders() const { return forecastHeaders_; }
    const std::vector<std::string>& forecastHeadersLabels1() const { return forecastHeadersLabels1_; }
    const std::vector<std::string>& forecastHeadersLabels2() const { return forecastHeadersLabels2_; }
    // The label column's height in use (the bottom "Hour" row ends 13 below).
    double tableBottom() const { return tableBottom_; }

private:
    static gfx::Rect settingsButtonFrame(double rowWidth);
    void buildLabelColumn(const Steps& steps, bool advanced);
    void sendModelTimeBug(const KRModelData& step) const;
    // The settings button and the no-forecast text for the steps shown and
    // the models heard of.
    void showModelsState();

    std::shared_ptr<ui::ScrollView> forecastTableScrollView_;
    std::shared_ptr<ui::View> verticalAxis_;
    gfx::Rect tableViewFrame_;
    std::shared_ptr<ui::Button> settingsButton_;
    std::shared_ptr<ui::Label> headerLabel_;
    std::shared_ptr<ui::Label> footerLabel_;
    std::vector<std::int64_t> forecastHeaders_;
    std::vector<std::string> forecastHeadersLabels1_;
    std::vector<std::string> forecastHeadersLabels2_;
    std::optional<double> dateFromString_;
    double tableBottom_ = 0;
    ModelsAtSpot modelsAtSpot_ = ModelsAtSpot::NotYetKnown;
    bool showsSteps_ = false;
    std::shared_ptr<ui::Label> noForecastLabel_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
};
