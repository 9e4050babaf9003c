/*
 * Shows one alert as a table row. The constructor lays out the icon, the three text lines and the
 * rose once, and updateAlert then fills them, so a reused row can take another alert without new
 * views. The static helpers turn an alert into its range text and icon name without needing a row.
 * The row holds the data manager weakly and falls back on the shared one when it is gone.
 */
#include "Classes/alerts/KRAlertTableCell.h"

#include <algorithm>

#include "Classes/alerts/KRAlertViewController.h"
#include "Classes/alerts/KRWindroseView.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAlert.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/Utils.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The three lines start at 11, 29 and 47 but are 22 high, so neighbours overlap by 4 points; the
// clear background keeps one from covering the other. They end at x = 75 + 140 = 215, where the
// rose begins.
std::shared_ptr<ui::Label> alertRowLabel(double y) {
    auto label = fnd::make<ui::Label>(gfx::Rect(75, y, 140, 22));
    label->setFont(gfx::Font::systemFont(12));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

} // namespace

KRAlertTableCell::KRAlertTableCell(fnd::Passkey key, std::weak_ptr<KRAPI> dataManager,
                                   std::string reuseIdentifier)
    : ui::TableViewCell(key, ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      dataManager_(std::move(dataManager)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame({0, 0, bounds().width(), kRowHeight}));

    const gfx::Rect screen = Utils::getCurrentScreenBoundsDependOnOrientation();
    contentView()->addSubview(KRRowStyle::makeTableIndicator(screen.width() - 20, 33));

    alertImageView_ = fnd::make<ui::ImageView>(gfx::Rect(15, 20.5, 35, 32));
    contentView()->addSubview(alertImageView_);

    windRoseView_ = KRWindroseView::initWithFrame({215, 11, 58, 58}, false);
    // The rose here is for display, so a tap on it is left to count as a tap on the row.
    windRoseView_->setUserInteractionEnabled(false);
    contentView()->addSubview(windRoseView_);

    thresholdLabel_ = alertRowLabel(11);
    triggerLabel_ = alertRowLabel(29);
    frequencyLabel_ = alertRowLabel(47);
    for (const auto& label : {thresholdLabel_, triggerLabel_, frequencyLabel_}) {
        contentView()->addSubview(label);
    }
}

KRAlertTableCell::~KRAlertTableCell() = default;

std::shared_ptr<KRAlertTableCell>
KRAlertTableCell::initWithDataManager(const std::shared_ptr<KRAPI>& dataManager,
                                      std::string reuseIdentifier) {
    return fnd::make<KRAlertTableCell>(std::weak_ptr<KRAPI>(dataManager), std::move(reuseIdentifier));
}

std::string KRAlertTableCell::className() const {
    return "KRAlertTableCell";
}

// Winds are stored in metres per second and converted here, rounded to whole numbers. A minimum
// that converts to 10.4 in a unit written "kts" gives "10 kts   -   any kts" when the maximum is
// unbounded.
std::string KRAlertTableCell::thresholdText(const KRAlert& alert, std::uint64_t unit,
                                            const KRAPI& dataManager) {
    const std::string unitText = dataManager.speedUnitAbbreviationOf(unit);
    const double minimum = dataManager.convertFromMPSSpeedValue(alert.minimumWind(), unit);
    if (alert.unboundedMaximumWind()) {
        return fnd::format("%.0f %@   -   any %@", minimum, unitText, unitText);
    }
    const double maximum = dataManager.convertFromMPSSpeedValue(alert.maximumWind(), unit);
    return fnd::format("%.0f %@   -   %.0f %@", minimum, unitText, maximum, unitText);
}

std::string KRAlertTableCell::stateImageNameFor(const KRAlert& alert) {
    // Disabled wins over active: an alert that is switched off gets the disabled icon even if its
    // active flag is set.
    if (!alert.enabled()) {
        return "cell_alert_disabled_icon.png";
    }
    return alert.active() ? "cell_alert_enabled_and_active_icon.png"
                          : "cell_alert_enabled_and_deactive_icon.png";
}

void KRAlertTableCell::updateAlert(std::shared_ptr<KRAlert> alert) {
    if (!alert) {
        KR_REPORT_ASSERT("An alert row was given no alert.");
        return;
    }
    alert_ = std::move(alert);
    const auto dataManager = dataManager_.lock();
    const auto api = dataManager ? dataManager : KRAPI::sharedKRAPI();
    // A negative unit index is raised to 0 before the cast, as it would otherwise turn into a huge
    // unsigned number.
    const auto unit = static_cast<std::uint64_t>(
        std::max<std::int64_t>(UnitSetting::index(*KRAPI::userDefaults(), "units_wind_speed"), 0));
    thresholdLabel_->setText(thresholdText(*alert_, unit, *api));

    for (std::size_t index = 0; index < KRAlert::kDirectionCount; ++index) {
        windRoseView_->setDirection(index, alert_->direction(index));
    }
    // One redraw is asked for after the whole set of directions has been written.
    windRoseView_->setNeedsDisplay();

    triggerLabel_->setText(
        fnd::LocalizedStrings::localizedString(alert_->averageTrigger() ? "Average" : "GUST"));
    const auto& frequencies = KRAlertViewController::frequencyTexts();
    // A frequency code past the end of the list takes the last text: with six texts, code 9
    // becomes index 5, "Once a day".
    const std::size_t code = std::min<std::size_t>(alert_->frequency(), frequencies.size() - 1);
    frequencyLabel_->setText(fnd::LocalizedStrings::localizedString(frequencies[code]));

    // The name is kept beside the image because stateImageName() reports it.
    stateImageName_ = stateImageNameFor(*alert_);
    alertImageView_->setImage(gfx::Image::named(stateImageName_));
}
