/*
 * Fills a row with one forecast step: an arrow with the rounded speed beside it, then the exact
 * wind, the time it is valid for, and the model run. Each call to setTableCell clears the content
 * view and builds new labels, so nothing carries over from the row's last use except the date
 * formatters. Times are read as UTC and written in the station's time zone. The layout follows the
 * width of the frame passed in, so a change of width needs another call.
 */
#include "Classes/station/ModelDataInfoTableCell.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/ModelData.h"
#include "Classes/server/UIImage.h"
#include "Classes/server/UnitWords.h"
#include "Classes/station/StationCellSupport.h"
#include "Classes/station/StationGeneralInfoTableCell.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The run line's 12 point font may shrink to 0.7 of its size, which is 8.4 points, before the text
// is cut off.
constexpr double kRunLineMinimumScale = 0.7;

} // namespace

ModelDataInfoTableCell::ModelDataInfoTableCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                               std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {
    StationCellSupport::paintInfoRow(*this);
}

ModelDataInfoTableCell::~ModelDataInfoTableCell() = default;

std::shared_ptr<ModelDataInfoTableCell> ModelDataInfoTableCell::initWithStyle(ui::TableViewCellStyle style,
                                                                              std::string reuseIdentifier) {
    return fnd::make<ModelDataInfoTableCell>(style, std::move(reuseIdentifier));
}

std::string ModelDataInfoTableCell::className() const {
    return "ModelDataInfoTableCell";
}

double ModelDataInfoTableCell::calculateHeightOfTextFromWidth(const std::string& text, const gfx::Font& font,
                                                              float width, gfx::LineBreakMode lineBreakMode) {
    // Uses the general info row's measurement, so both kinds of row get the same height for the
    // same text.
    return StationGeneralInfoTableCell::calculateHeightOfTextFromWidth(text, font, width, lineBreakMode);
}

std::string ModelDataInfoTableCell::speedUnitText() {
    // Read from the settings at each fill, so a changed wind unit shows the next time the row is
    // set.
    return UnitWords::fromSettings(*KRAPI::userDefaults()).windSpeed;
}

void ModelDataInfoTableCell::setTableCell(const std::shared_ptr<ModelData>& modelData,
                                          const std::string& modelName, const std::string& timeZoneName,
                                          const gfx::Rect& frame) {
    // Must come before the new views are added, since a reused cell still holds those of its last
    // fill.
    StationCellSupport::purgeContentView(*contentView());
    const double width = frame.size.width;
    const std::string unit = speedUnitText();
    // The two formatters are made on the first fill and kept: this one only parses, the other only
    // writes.
    if (!dateFormatter1_) {
        dateFormatter1_.emplace("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::utc());
    }
    if (!dateFormatters_) {
        dateFormatters_.emplace("E dd MMM yyyy");
    }
    // Set on each fill, because the cell may now serve a station in another zone. A name that is
    // not known falls back to the device's zone. A time of 12:00 UTC reads 2 PM in a zone two
    // hours ahead.
    dateFormatters_->setTimeZone(fnd::TimeZone::named(timeZoneName).value_or(fnd::TimeZone::device()));

    std::string validTime;
    std::string runTime;
    if (modelData) {
        // A missing time is parsed as an empty string. When parsing fails the text stays empty,
        // and the rest of the row is still filled.
        if (const auto valid = dateFormatter1_->parse(modelData->model_time_utc().value_or(std::string()))) {
            // One formatter writes both times, so the pattern has to be set before each use;
            // otherwise the valid time would come out in the run's day format after the first
            // fill.
            dateFormatters_->setDateFormat("E dd MMM h a");
            validTime = dateFormatters_->format(*valid);
        }
        if (const auto run =
                dateFormatter1_->parse(modelData->model_run_time_utc().value_or(std::string()))) {
            dateFormatters_->setDateFormat("E dd MMM yyyy");
            runTime = dateFormatters_->format(*run);
        }
    }

    // The three text lines start at 80 and are 110 narrower than the frame. In a 320 point frame
    // they are 210 wide and end at 290, leaving 30 at the right.
    label1_ = StationCellSupport::infoLabel({80, 18, width - 110, 20}, "ProximaNova-Bold", 15);
    label1_->setNumberOfLines(1);
    label1_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label1_->setAdjustsFontSizeToFitWidth(true);
    label2_ = StationCellSupport::infoLabel({80, 36, width - 110, 20}, "ProximaNova-Light", 13);
    label2_->setNumberOfLines(1);
    label2_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    // Set outside the check for model data below, as validTime is already empty when there is
    // none.
    label2_->setText(validTime);
    // The model, its run and the run's day fill one line at the row's foot,
    // which has no room for a second one: on a phone's narrow panel the
    // line shrinks rather than lose the year.
    label3_ = StationCellSupport::infoLabel({80, 55, width - 110, 20}, "ProximaNova-Light", 12);
    label3_->setNumberOfLines(1);
    label3_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    label3_->setAdjustsFontSizeToFitWidth(true);
    label3_->setMinimumScaleFactor(kRunLineMinimumScale);
    label3_->setTextColor(gfx::Color::lightGrayColor());

    image_ = fnd::make<ui::ImageView>(gfx::Rect(8, 20, 40, 40));
    // Centred on the arrow's height: the arrow's middle is at 20 + 40 / 2 = 40, so the 22 point
    // label starts at 29.
    label4_ = StationCellSupport::infoLabel({50, image_->center().y - 11, 50, 22}, "ProximaNova-Bold", 19);
    // Without model data the labels stay empty and the arrow has no picture, but all the views are
    // still added.
    if (modelData) {
        label1_->setText(fnd::format("%.1f %@ %@", static_cast<double>(modelData->wind_speed()), unit,
                                     modelData->wind_dir_txt().value_or(std::string())));
        label3_->setText(
            fnd::format("%@ %@ %@", modelName, modelData->model_run_name().value_or(std::string()), runTime));
        image_->setImage(UIImage::imageNamed("cell_arrow_forecast.png", gfx::Color::whiteColor(), false));
        // Converts degrees to radians: a direction of 90 gives 90 / 180 * pi, a quarter turn. The
        // turn is about the centre, so the speed label stays level with the arrow.
        image_->setTransform(
            gfx::AffineTransform::rotation(static_cast<double>(modelData->wind_dir()) / 180.0 * M_PI));
        // The rounding may yield no number, and the label is then left empty rather than showing a
        // false 0.
        const auto speed = StationCellSupport::roundHalfUp(modelData->wind_speed());
        label4_->setText(speed ? fnd::format("%d", *speed) : std::string());
    }

    // Later subviews lie on top, so the arrow stays beneath the texts wherever their frames meet.
    contentView()->addSubview(image_);
    contentView()->addSubview(label1_);
    contentView()->addSubview(label2_);
    contentView()->addSubview(label3_);
    contentView()->addSubview(label4_);
}
