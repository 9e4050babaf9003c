/*
 * Gives station cells their shared pieces: clearing and painting a row, making its labels, reading
 * display settings, and turning observation values into what a cell shows. Missing data passes
 * through as none or an empty text, so a cell can be filled from a spot without an observation.
 */
#include "Classes/station/StationCellSupport.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/NSDate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

void StationCellSupport::purgeContentView(ui::View& contentView) {
    // A copy of the list, so removing views does not disturb the loop. Activity indicators
    // directly in the content view stay; one nested inside another subview leaves with it.
    const auto subviews = contentView.subviews();
    for (const auto& subview : subviews) {
        if (!std::dynamic_pointer_cast<ui::ActivityIndicatorView>(subview)) {
            subview->removeFromSuperview();
        }
    }
}

void StationCellSupport::paintInfoRow(ui::TableViewCell& cell) {
    // The divisor is a floating-point number on purpose: 56 / 255 in whole numbers would be 0,
    // which is black.
    const auto background = gfx::Color::withWhite(56 / 255.0, 1);
    cell.contentView()->setBackgroundColor(background);
    cell.setBackgroundColor(background);
}

std::shared_ptr<ui::Label> StationCellSupport::infoLabel(const gfx::Rect& frame, const char* fontName,
                                                         double size) {
    auto label = fnd::make<ui::Label>(frame);
    label->setBackgroundColor(gfx::Color::clearColor());
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::named(fontName, size));
    label->setTextAlignment(gfx::TextAlignment::Left);
    return label;
}

std::int64_t StationCellSupport::settingIndex(std::string_view key) {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey(key);
    // An unset setting reads the same as a stored 0, so index 0 acts as the default choice.
    return value ? fnd::integerValue(*value) : 0;
}

std::optional<float> StationCellSupport::asFloat(std::optional<double> value) {
    if (!value) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

std::optional<std::int32_t> StationCellSupport::roundHalfUp(double value) {
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
    // -3. The floor already leaves a whole number, so the conversion has no fraction to cut off.
    return fnd::WholeNumber::towardZero(std::floor(value + 0.5));
}

std::string StationCellSupport::timeLine(const KRSpot& spot) {
    const auto& observation = spot.observation();
    if (!observation) {
        return {};
    }
    // Any index but 0 shows the observation's own time text; 0, and so an unset setting, shows the
    // time relative to now. Either way a missing time gives an empty line.
    if (settingIndex("time_display") != 0) {
        return observation->timestampString().value_or(std::string());
    }
    const auto timestamp = observation->timestamp();
    return timestamp ? NSDate::relativeDate(*timestamp) : std::string();
}
