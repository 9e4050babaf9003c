/*
 * Works out how much width a screen keeps while advertising takes its strip. fitBeside relies on
 * widthBesideIn, which relies on widthBeside, which asks shows() for the present state. Nothing is
 * cached here, so a frame set earlier stays as it was until it is fitted again.
 */
#include "Classes/server/AdvertisingColumn.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/Utils.h"
#include "SXLibrary/TableViewController/SXMultiSelectionListViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/ui/View.h"

namespace {
gfx::Size screenBesideTheColumn() {
    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    return {AdvertisingColumn::widthBeside(screen.width()), screen.height()};
}

// The static tables' choice lists leave the column free too; from the start
// of the program, they take their area from here.
[[maybe_unused]] const bool kListsKeepBesideTheColumn = [] {
    // Hands over the function, not a size, so the area can be worked out for the orientation at
    // the time of a call.
    SXMultiSelectionListViewController::setScreenAreaRule(screenBesideTheColumn);
    return true;
}();
} // namespace

bool AdvertisingColumn::advertisingShown() {
    const auto defaults = KRAPI::userDefaults();
    const auto hasAds = defaults ? defaults->objectForKey("hasAds") : std::nullopt;
    // A JSON boolean true does not count as the text; testing is_string() first keeps
    // get<std::string>() from throwing on other kinds.
    return !hasAds || hasAds->is_null() || (hasAds->is_string() && hasAds->get<std::string>() == "true");
}

bool AdvertisingColumn::shows() {
    return fnd::Device::isTablet() &&
           fnd::Device::isLandscape(fnd::Device::statusBarOrientation()) && advertisingShown();
}

double AdvertisingColumn::widthBeside(double fullWidth) {
    // While the column shows, a width of 1024 gives 1024 - 160 = 864.
    return shows() ? fullWidth - kWidth : fullWidth;
}

double AdvertisingColumn::widthBesideIn(const ui::View* holder) {
    return widthBeside(holder ? holder->bounds().width()
                              : Utils::getCurrentScreenBoundsDependOnOrientation().width());
}

void AdvertisingColumn::fitBeside(ui::View& content, const ui::View* holder) {
    const gfx::Point origin = content.frame().origin;
    // With a holder 768 high and content starting at y 64, the height is 704; content starting
    // below the holder's bottom gets 0, not a negative height.
    const double height = holder ? std::max(0.0, holder->bounds().height() - origin.y)
                                 : Utils::getCurrentScreenBoundsDependOnOrientation().height();
    content.setFrame({origin, {widthBesideIn(holder), height}});
}
