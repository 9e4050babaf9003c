/*
 * Runs the form for an on-site report: a description, wind and temperature that Post stores as a
 * row and sends. The draft lives in the shared settings as texts, not in the controller; the
 * table's rows are drawn from it, and an empty text means not entered. Post saves the draft
 * through TLSensorHistory, starts the upload by the row's id and then empties the draft. Meanwhile
 * a background nowcast request writes suggested values to the same settings. Closing the form goes
 * through markClosed(), which drops a late nowcast reply and silences the upload's result.
 */
#include "Classes/AnemometerSDK/SampleHistoryDetailTableViewController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/EditTempViewController.h"
#include "Classes/AnemometerSDK/EditWindViewController.h"
#include "Classes/AnemometerSDK/SensorObservationSummary.h"
#include "Classes/AnemometerSDK/TLSensorHistory.h"
#include "Classes/AnemometerSDK/TLUtils.h"
#include "Classes/controls/KRRowStyle.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/NSNumber.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/SaveInFlight.h"
#include "Classes/server/Spot.h"
#include "Classes/server/SpotSet.h"
#include "Classes/server/Tallomir.h"
#include "Classes/server/UnitSetting.h"
#include "Classes/server/UnitWords.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/TextTrim.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/kit/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace {

constexpr const char* kComposerProductWord = "velmora";
constexpr double kComposerTabletWidth = 540;
constexpr double kDescriptionBoxHeight = 85;
// Taken from the foot of the description box: of its 85, the text view gets 85 - 16 = 69.
constexpr double kDescriptionCounterHeight = 16;
constexpr const char* kComposerBoldFont = "ProximaNova-Bold";
constexpr const char* kComposerLightFont = "ProximaNova-Light";
constexpr double kComposerGustFactor = 1.2;
constexpr double kComposerFahrenheitToCelsius = 0.5555555555555556;

// The newest composer's ticket. The pending report belongs to the composer
// the user sees, the newest: one closed earlier must not reset it when it
// goes. Main thread only.
std::uint64_t composerNewestTicket = 0;

// The pending report, whole.
constexpr std::array<const char*, 6> kPendingKeys{
    SampleHistoryDetailTableViewController::kPendingAverageKey,
    SampleHistoryDetailTableViewController::kPendingGustKey,
    SampleHistoryDetailTableViewController::kPendingDirectionKey,
    SampleHistoryDetailTableViewController::kPendingTemperatureKey,
    SampleHistoryDetailTableViewController::kPendingSkyKey,
    SampleHistoryDetailTableViewController::kPendingDescriptionKey};

// Rows of the first section that hold something. The rows 1, 3 and 5 between and after them are
// spacers, so moving a row also means changing the row count and the heights.
enum ComposerRow : long { kComposerDescriptionRow = 0, kComposerWindRow = 2, kComposerTemperatureRow = 4 };
// The same pattern in the second section, with spacers at 0, 2 and 4.
enum ComposerActionRow : long { kComposerPostRow = 1, kComposerCancelRow = 3 };

gfx::Color composerCellColor() {
    return gfx::Color::withRGB255(41, 41, 41);
}

std::shared_ptr<fnd::SettingsSuite> composerSettings() {
    return KRAPI::userDefaults();
}

// A missing setting and a stored empty text both come back empty, so callers test only for empty()
// to learn whether a value was entered.
std::string composerText(const char* key) {
    const auto settings = composerSettings();
    return settings ? settings->stringForKey(key).value_or(std::string()) : std::string();
}

// Pending and suggested values are texts; what does not read as a number
// counts as 0.
double composerNumber(const std::string& text) {
    return fnd::doubleValue(fnd::Value(text));
}

bool composerCelsius() {
    // Index 0 is Celsius; any other index is shown as Fahrenheit.
    return UnitSetting::index(*KRAPI::userDefaults(), "units_temperature") == 0;
}

// Characters, not bytes: the description's limit counts what the user sees.
std::size_t composerCharacterCount(std::string_view text) {
    // UTF-8 continuation bytes start with the bits 10 and are skipped, so "5 °C" has five bytes
    // but counts as four. A character here is one code point: a combining accent counts by itself.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `characters` characters of `text`.
std::string composerLeadingCharacters(std::string_view text, std::size_t characters) {
    // Stops at the first byte of the character after the last one wanted, so that a cut never
    // splits a multi-byte character. For one character of "°C" the loop passes both bytes of the
    // degree sign, meets the C at index 2 and returns those two bytes. A text with no more
    // characters than asked for comes back whole.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters) {
                return std::string(text.substr(0, i));
            }
            ++seen;
        }
    }
    return std::string(text);
}

std::shared_ptr<ui::Label> composerLabel(const gfx::Rect& frame, const char* fontName, double size,
                                         const gfx::Color& color, gfx::TextAlignment alignment) {
    auto label = fnd::make<ui::Label>(frame);
    label->setFont(gfx::Font::named(fontName, size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

// None where the server sent no reading (or one beyond any reading).
struct ComposerNowcastSpot {
    std::optional<double> average;
    std::int64_t direction = 0;
    std::optional<double> airTemperature;
};

// The mark for a missing number is compared exactly, so any other number, 0 included, counts as a
// reading.
std::optional<double> composerReading(double recorded) {
    return recorded == RecordReader::kNullDouble ? std::nullopt : std::optional(recorded);
}

} // namespace

// The counter is raised before it is read, so the first composer holds 1 and matches
// composerNewestTicket until a second one is made. The ticket also names this composer's upload in
// uploadKey().
SampleHistoryDetailTableViewController::SampleHistoryDetailTableViewController(fnd::Passkey key,
                                                                               ui::TableViewStyle style)
    : ui::TableViewController(key, style), ticket_(++composerNewestTicket) {}

// If composer 2 was opened before composer 1 goes, 1 is not the newest ticket and the draft stays;
// it is emptied when 2 goes. This may run well after the screen has closed, because the callback
// of a running upload holds the composer too.
SampleHistoryDetailTableViewController::~SampleHistoryDetailTableViewController() {
    if (ticket_ == composerNewestTicket) {
        resetStoredValues();
    }
}

std::shared_ptr<SampleHistoryDetailTableViewController> SampleHistoryDetailTableViewController::init() {
    return initWithStyle(ui::TableViewStyle::Plain);
}

std::shared_ptr<SampleHistoryDetailTableViewController>
SampleHistoryDetailTableViewController::initWithStyle(ui::TableViewStyle style) {
    return fnd::make<SampleHistoryDetailTableViewController>(style);
}

// The position must be set before the view loads, since viewDidLoad() already asks for the nowcast
// there. A missing coordinate stays none here and turns into 0 only where a number has to be sent
// or stored.
std::shared_ptr<SampleHistoryDetailTableViewController>
SampleHistoryDetailTableViewController::initWithPosition(std::optional<double> latitude,
                                                         std::optional<double> longitude) {
    auto composer = init();
    composer->setCurrentLat(latitude);
    composer->setCurrentLon(longitude);
    return composer;
}

// Clears all six values together, so that a gust or direction left behind cannot join the next
// report. The keys stay, with empty texts, which composerText() reads the same as missing ones.
void SampleHistoryDetailTableViewController::emptyPendingReport() {
    const auto settings = composerSettings();
    for (const char* key : kPendingKeys) {
        settings->setObject(key, std::string());
    }
    settings->synchronize();
}

bool SampleHistoryDetailTableViewController::holdsRiderInput() const {
    if (closed_) {
        return false;
    }
    const auto navigation = navigationController();
    // Another screen on top of the form, such as the wind or temperature editor, counts as input
    // by itself, whatever the draft holds at that moment.
    if (navigation && navigation->topViewController().get() != this) {
        return true;
    }
    return std::any_of(kPendingKeys.begin(), kPendingKeys.end(),
                       [](const char* key) { return !composerText(key).empty(); });
}

std::string SampleHistoryDetailTableViewController::className() const {
    return "SampleHistoryDetailTableViewController";
}

// ---- screen ---------------------------------------------------------------------------------------

void SampleHistoryDetailTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    const auto settings = composerSettings();
    // A new form starts without a wind meter's measurement: a flag and an id left from an earlier
    // report would otherwise be stored with this one by postReport().
    settings->setObject(kUsesWindMeterKey, false);
    settings->setObject(kMobileObsIdKey, std::string());
    settings->synchronize();

    // The answer comes later and only writes settings; no row is redrawn for it.
    getNowcast();

    if (const auto navigation = navigationController()) {
        navigation->navigationBar()->setTintColor(gfx::Color::whiteColor());
    }
    const auto table = tableView();
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(KRRowStyle::backgroundTile());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setSeparatorColor(gfx::Color::clearColor());
    table->reloadData();
}

void SampleHistoryDetailTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    setTitle(fnd::localized("Onsite Report"));
    const auto settings = composerSettings();
    // The stored 1 keeps the country's default from being applied again over a unit the user has
    // chosen since.
    if (settings->integerForKey(kUnitsInitializedKey) == 0) {
        initWindUnitsByCountry();
        settings->setObject(kUnitsInitializedKey, 1);
        settings->synchronize();
    }
    // Null until the form first appears. Methods that may be called earlier therefore fall back on
    // a TLUtils of their own.
    if (!utils_) {
        utils_ = TLUtils::init();
    }
}

void SampleHistoryDetailTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    kit::Analytics::shared()
        .trackerWithTrackingId(fnd::AppConfig::analyticsId())
        ->sendView(fnd::format("/%@/onsite_reports/main", kComposerProductWord));
    // The form also appears again when an editor pushed over it goes; reloading draws the wind and
    // temperature rows from the draft as it is by then.
    tableView()->reloadData();
}

void SampleHistoryDetailTableViewController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    // viewWillAppear() puts the title back each time the form returns.
    setTitle(std::string());
}

// ---- table ----------------------------------------------------------------------------------------

long SampleHistoryDetailTableViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 2;
}

long SampleHistoryDetailTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    return section == 0 ? 6 : section == 1 ? 5 : 0;
}

double
SampleHistoryDetailTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        if (indexPath.row == kComposerDescriptionRow) {
            // The box starts 10 below the top of the row and is 85 high, which leaves another 10
            // free under it.
            return 105;
        }
        return indexPath.row == kComposerWindRow || indexPath.row == kComposerTemperatureRow ? 40 : 10;
    }
    return indexPath.row == kComposerPostRow || indexPath.row == kComposerCancelRow ? 40 : 10;
}

std::optional<std::string>
SampleHistoryDetailTableViewController::tableViewTitleForHeaderInSection(ui::TableView&, long) {
    return std::string();
}

std::shared_ptr<ui::View>
SampleHistoryDetailTableViewController::tableViewViewForHeaderInSection(ui::TableView& tableView, long) {
    auto header = fnd::make<ui::View>(gfx::Rect(0, 0, tableView.bounds().width(), 20));
    header->setBackgroundColor(gfx::Color::clearColor());
    return header;
}

double SampleHistoryDetailTableViewController::tableViewHeightForHeaderInSection(ui::TableView&, long) {
    return 20;
}

std::shared_ptr<ui::View>
SampleHistoryDetailTableViewController::tableViewViewForFooterInSection(ui::TableView& tableView, long) {
    auto footer = fnd::make<ui::View>(gfx::Rect(0, 0, tableView.bounds().width(), 50));
    footer->setBackgroundColor(composerCellColor());
    return footer;
}

double SampleHistoryDetailTableViewController::tableViewHeightForFooterInSection(ui::TableView&, long) {
    return 0.1;
}

// A row made at the width it shows at (a form sheet's on a tablet): the
// parts placed by that width and growing with the row keep their size.
std::shared_ptr<ui::TableViewCell> SampleHistoryDetailTableViewController::composerCell(double width) {
    // A new cell is made on each call rather than taken from the table for reuse, so no text or
    // subview of another row can linger in it.
    auto cell = fnd::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
    cell->setFrame({0, 0, width, cell->frame().height()});
    cell->layoutIfNeeded();
    return cell;
}

double SampleHistoryDetailTableViewController::contentWidth() {
    // On a tablet the width is fixed, whatever the view's bounds are at that moment; on a phone
    // the bounds are read anew for each cell.
    if (fnd::Device::isTablet()) {
        return kComposerTabletWidth;
    }
    return view()->bounds().width();
}

std::string SampleHistoryDetailTableViewController::windRowText() const {
    const std::string average = composerText(kPendingAverageKey);
    const std::string gust = composerText(kPendingGustKey);
    const std::string direction = composerText(kPendingDirectionKey);
    // The row needs all three values: with an average and a gust but no direction it still asks
    // for wind.
    if (average.empty() || gust.empty() || direction.empty()) {
        return fnd::localized("Add Wind");
    }
    const auto utils = utils_ ? utils_ : TLUtils::init();
    // The draft keeps metres per second; only the text shown here is in the user's unit and in
    // whole numbers.
    return fnd::format("%@ %d - %d %@",
                       NSNumber::directionString(static_cast<float>(composerNumber(direction))),
                       utils->wholeWindSpeedPerUnitSetting(composerNumber(average)),
                       utils->wholeWindSpeedPerUnitSetting(composerNumber(gust)), utils->windUnitsAbbLabel());
}

std::string SampleHistoryDetailTableViewController::temperatureRowText() const {
    const std::string temperature = composerText(kPendingTemperatureKey);
    if (temperature.empty()) {
        return fnd::localized("Add Temperature");
    }
    // The draft keeps Fahrenheit whatever the setting, so a stored "50" shows as (50 - 32) * 5/9 =
    // 10.0 °C. It is narrowed to float first, as postReport() does, so the row shows the value
    // that will be stored.
    const double fahrenheit = static_cast<float>(composerNumber(temperature));
    if (composerCelsius()) {
        return fnd::format("%.1f °C", (fahrenheit - 32) * kComposerFahrenheitToCelsius);
    }
    return fnd::format("%.1f °F", fahrenheit);
}

// Builds the description row and points descriptionTextView_, characterCount_ and placeholderText_
// at its new parts. A reload replaces all three and takes the text from the draft, not from the
// earlier text view, so an edit that was not saved to the draft would vanish with the next reload.
std::shared_ptr<ui::TableViewCell> SampleHistoryDetailTableViewController::makeDescriptionCell() {
    const double width = contentWidth();
    const bool phone = !fnd::Device::isTablet();
    const auto flexibleSides = ui::AutoresizingMask::FlexibleWidth |
                               ui::AutoresizingMask::FlexibleLeftMargin |
                               ui::AutoresizingMask::FlexibleRightMargin;
    auto cell = composerCell(width);
    // Walks a copy of the list, because removeFromSuperview() changes the original.
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>(cell->contentView()->subviews())) {
        subview->removeFromSuperview();
    }

    auto container = fnd::make<ui::View>(gfx::Rect(0, 0, width, 85));
    container->setAutoresizingMask(flexibleSides);
    container->setBackgroundColor(gfx::Color::clearColor());

    // The white box holds the text and, in a strip of its own at its foot,
    // the counter: however long the text, it scrolls above the counter, and
    // the counter stays at the box's right end however wide the box grows.
    const double boxWidth = width - 20;
    auto box = fnd::make<ui::View>(gfx::Rect(10, 10, boxWidth, kDescriptionBoxHeight));
    box->layer().setCornerRadius(8);
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(gfx::Color::clearColor());
    box->setClipsToBounds(true);
    box->setBackgroundColor(gfx::Color::whiteColor());
    // On a tablet the box keeps its width of 540 - 20 = 520; on a phone it stretches with the row.
    if (phone) {
        box->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    }

    const std::string description = composerText(kPendingDescriptionKey);
    descriptionTextView_ =
        fnd::make<ui::TextView>(gfx::Rect(0, 0, boxWidth, kDescriptionBoxHeight - kDescriptionCounterHeight));
    descriptionTextView_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    descriptionTextView_->setReturnKeyType(ui::ReturnKeyType::Done);
    descriptionTextView_->setBackgroundColor(gfx::Color::whiteColor());
    descriptionTextView_->setScrollEnabled(true);
    descriptionTextView_->setFont(gfx::Font::named(kComposerLightFont, 16));
    // shared_from_this() needs a composer that a shared pointer already owns, so composers have to
    // be made through the init methods and not on the stack.
    descriptionTextView_->setDelegate(
        std::static_pointer_cast<SampleHistoryDetailTableViewController>(shared_from_this()));
    descriptionTextView_->setText(description);
    box->addSubview(descriptionTextView_);

    characterCount_ =
        composerLabel(gfx::Rect(10, kDescriptionBoxHeight - kDescriptionCounterHeight, boxWidth - 20,
                                kDescriptionCounterHeight),
                      kComposerLightFont, 12, gfx::Color::blackColor(), gfx::TextAlignment::Right);
    characterCount_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    characterCount_->setNumberOfLines(1);
    characterCount_->setText(fnd::format(
        "%lu/%d", static_cast<unsigned long>(composerCharacterCount(description)), kDescriptionLimit));
    box->addSubview(characterCount_);

    placeholderText_ = composerLabel(gfx::Rect(5, 5, boxWidth - 10, 20), kComposerLightFont, 16,
                                     gfx::Color::blackColor(), gfx::TextAlignment::Left);
    placeholderText_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    placeholderText_->setNumberOfLines(1);
    // The placeholder lies over the text view; if it took touches, a tap on its words would not
    // start the editing.
    placeholderText_->setUserInteractionEnabled(false);
    // With a text in the draft the label is made but not placed; descriptionDidChange() places it
    // at the first edit, so that it can show once the text is deleted.
    if (description.empty()) {
        placeholderText_->setText(getPlaceholderText());
        descriptionTextView_->addSubview(placeholderText_);
    }

    container->addSubview(box);
    cell->contentView()->addSubview(container);
    return cell;
}

std::shared_ptr<ui::TableViewCell>
SampleHistoryDetailTableViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    std::shared_ptr<ui::TableViewCell> cell;
    if (indexPath.section == 0 && indexPath.row == kComposerDescriptionRow) {
        cell = makeDescriptionCell();
    } else {
        cell = composerCell(contentWidth());
    }
    cell->setBackgroundColor(composerCellColor());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Leaves here because the code below fills the cell's own label and accessory, which this row
    // does not use.
    if (indexPath.section == 0 && indexPath.row == kComposerDescriptionRow) {
        return cell;
    }

    const bool windRow = indexPath.section == 0 && indexPath.row == kComposerWindRow;
    const bool temperatureRow = indexPath.section == 0 && indexPath.row == kComposerTemperatureRow;
    if (windRow || temperatureRow) {
        cell->imageView()->setImage(gfx::Image::named(windRow ? "onsite_wind" : "onsite_temp"));
        const auto label = cell->textLabel();
        // Both rows show their value when the draft has one and an invitation to add it when not.
        label->setText(windRow ? windRowText() : temperatureRowText());
        label->setTextColor(gfx::Color::whiteColor());
        label->setFont(gfx::Font::named(kComposerBoldFont, 18));
        label->setTextAlignment(gfx::TextAlignment::Left);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        return cell;
    }

    const bool postRow = indexPath.section == 1 && indexPath.row == kComposerPostRow;
    const bool cancelRow = indexPath.section == 1 && indexPath.row == kComposerCancelRow;
    if (postRow || cancelRow) {
        const double width = contentWidth();
        // Post and Cancel are labels made to look like buttons. They have no action of their own:
        // the tap is taken by the row, in tableViewDidSelectRowAtIndexPath().
        auto button = composerLabel(gfx::Rect(10, 0, width - 20, 40), kComposerBoldFont, 18,
                                    gfx::Color::whiteColor(), gfx::TextAlignment::Center);
        button->setText(fnd::localized(postRow ? "Post" : "Cancel"));
        button->setBackgroundColor(postRow ? gfx::Color::withRGB255(154, 209, 77) : gfx::Color::clearColor());
        button->layer().setCornerRadius(8);
        button->layer().setBorderWidth(postRow ? 1 : 0.25);
        button->layer().setBorderColor(postRow ? gfx::Color::clearColor() : gfx::Color::lightGrayColor());
        button->setClipsToBounds(true);
        button->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        cell->contentView()->addSubview(button);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        return cell;
    }
    // Only the spacer rows get this far.
    cell->textLabel()->setText(std::string());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    return cell;
}

void SampleHistoryDetailTableViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Done before anything is opened or closed, so that the row is not still highlighted when the
    // form comes back.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 0) {
        const auto navigation = navigationController();
        // Without a navigation controller there is nothing to push an editor onto, and the tap
        // does nothing.
        if (!navigation) {
            return;
        }
        if (indexPath.row == kComposerWindRow) {
            navigation->pushViewController(EditWindViewController::init(), false);
        } else if (indexPath.row == kComposerTemperatureRow) {
            navigation->pushViewController(EditTempViewController::init(), false);
        }
        // Ends the whole first section: the description row is handled by its text view, and the
        // spacers do nothing.
        return;
    }
    if (indexPath.section == 1 && indexPath.row == kComposerCancelRow) {
        closeComposer(false);
    } else if (indexPath.section == 1 && indexPath.row == kComposerPostRow) {
        postReport();
    }
}

// ---- operations -----------------------------------------------------------------------------------

void SampleHistoryDetailTableViewController::getNowcast() {
    // All that the background task needs is read here and copied into it, so the task touches
    // neither the composer nor the settings while it runs.
    const auto api = KRAPI::sharedKRAPI();
    const std::string distanceUnit = UnitWords::fromSettings(*KRAPI::userDefaults()).distance;
    // Neither changes the request: speeds come in m/s and temperatures in
    // degrees Fahrenheit, as the report keeps them.
    (void)api->settingsValueForKey("units_wind_speed");
    (void)api->settingsValueForKey("units_temperature");

    // A missing coordinate is sent as 0. With the six decimals of %f, a position of 45.5 and
    // -122.25 becomes the list "45.500000:-122.250000".
    const float latitude = static_cast<float>(currentLat_.value_or(0));
    const float longitude = static_cast<float>(currentLon_.value_or(0));
    // The client escapes the list once, colon included.
    const std::string spotList = fnd::format("%f:%f", latitude, longitude);
    const std::string apiKey = fnd::AppConfig::apiKey();

    auto fetch = [=] {
        // The client goes before the answer is handed over: nothing of this
        // request outlives the main loop's part.
        std::vector<ComposerNowcastSpot> spots;
        {
            auto client = Tallomir::initWithKey(apiKey);
            client->setWindUnit("mps");
            client->setTempUnit("f");
            client->setDistUnit(distanceUnit);
            client->setSpotTypes("101");
            // When there is no set, the list of spots stays empty, and the reply below treats that
            // like a position without a spot.
            if (const auto set = client->getSpotSetByList(spotList)) {
                for (const auto& spot : set->spots()) {
                    if (spot) {
                        // Only plain numbers are copied out, because the spots themselves do not
                        // leave this block.
                        spots.push_back(
                            {composerReading(spot->avg()), spot->dir(), composerReading(spot->atemp())});
                    }
                }
            }
        }
        return spots;
    };
    // Dropped once the composer has closed.
    auto suggest =
        [this](const std::vector<ComposerNowcastSpot>& spots) {
            // The reply captures a bare this, so it may run only while the composer lives;
            // nowcastReplies_, handed to postTaskAndReply() below, is there for that. The shared
            // pointer then holds the composer until the reply is done.
            const auto self =
                std::static_pointer_cast<SampleHistoryDetailTableViewController>(shared_from_this());
            if (spots.empty()) {
                fnd::Log::info("nowcast: no spot at the report's position; the suggested values stay");
                return;
            }
            const auto settings = composerSettings();
            const auto utils = self->utils_ ? self->utils_ : TLUtils::init();
            // Each spot writes the same keys, so with several spots the last one decides.
            for (const auto& spot : spots) {
                // The reply's numbers are the server's: no reading, or what
                // no integer holds, suggests no wind.
                const double metresPerSecond = spot.average.value_or(0);
                const double display = composerNumber(utils->windSpeedPerUnitSetting(metresPerSecond));
                // The average is made whole in the user's unit, since that is the number the user
                // will see.
                const int average = utils->wholeWindSpeedPerUnitSetting(metresPerSecond);
                // Adding 0.5 and cutting toward zero rounds to the nearest whole number. A speed
                // displayed as 11 gives 11 * 1.2 + 0.5 = 13.7 and so a gust of 13; one displayed
                // as 13 gives 16.1 and so 16. It starts from the displayed speed and not from the
                // rounded average, which would round twice.
                const int gust =
                    fnd::WholeNumber::towardZero(display * kComposerGustFactor + 0.5).value_or(0);
                settings->setObject(kUsesWindMeterKey, false);
                // The whole number goes back to metres per second, the unit of the draft: 11 miles
                // per hour is kept as about 4.92. The settings thus hold a fraction that reads as
                // a whole number in the user's unit.
                settings->setObject(
                    kSuggestedAverageKey,
                    fnd::format("%f", self->convertWindUnitsToMPS(static_cast<float>(average))));
                settings->setObject(kSuggestedGustKey,
                                    fnd::format("%f", self->convertWindUnitsToMPS(static_cast<float>(gust))));
                settings->setObject(kSuggestedDirectionKey,
                                    fnd::format("%ld", static_cast<long>(spot.direction)));
                if (spot.airTemperature) {
                    settings->setObject(kSuggestedTemperatureKey, fnd::shortestText(*spot.airTemperature));
                } else {
                    // Removed, not written as 0, which would pass for a reading of 0 °F. Leaving
                    // the key alone would keep the suggestion of an earlier position.
                    settings->removeObjectForKey(kSuggestedTemperatureKey);
                }
                settings->synchronize();
            }
        };
    // The fetch waits for the network on a global queue; its result is then handed to the suggest
    // part, which may touch the composer and the settings.
    fnd::postTaskAndReply(fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::Default), std::move(fetch),
                          std::move(suggest), nowcastReplies_);
}

// Has to come before the screen is taken down. The flag keeps the upload's callback from showing
// an alert and makes holdsRiderInput() answer false. Renewing nowcastReplies_ drops a reply that
// has not run yet, which could otherwise write suggestions for the old position into settings that
// a newer composer uses.
void SampleHistoryDetailTableViewController::markClosed() {
    closed_ = true;
    nowcastReplies_.renew();
}

float SampleHistoryDetailTableViewController::convertWindUnitsToMPS(float value) const {
    return (utils_ ? utils_ : TLUtils::init())->convertWindUnitsToMPS(value);
}

// Checks the draft, stores it as a row and sends that row. Each early return leaves the draft as
// it was, so the user can add to it or try again.
void SampleHistoryDetailTableViewController::postReport() {
    // The overlay of the upload lets touches through; a second tap on
    // "Post" would store the reset report as a report of its own.
    if (SaveInFlight::isOnItsWay(uploadKey())) {
        fnd::Log::info("onsite report: Post ignored while the last report uploads");
        return;
    }
    const auto settings = composerSettings();
    // The return key that closes the keyboard leaves its line break in the
    // text; nobody means to send that, nor blanks around the words.
    const std::string description = fnd::TextTrim::trimmed(composerText(kPendingDescriptionKey));
    const std::string average = composerText(kPendingAverageKey);
    const std::string temperature = composerText(kPendingTemperatureKey);
    // Wind counts by its average alone, so a draft with only a gust or a direction is nothing to
    // report. The texts are tested and not their numbers: an entered "0" is a value, an empty text
    // is none.
    if (description.empty() && average.empty() && temperature.empty()) {
        kit::ProgressHUD::showErrorWithStatus(fnd::localized(kNothingToReportMessage));
        return;
    }
    // Made at the first post and kept for the next. If none can be made, the report counts as not
    // stored and the alert below says so.
    if (!sh_) {
        sh_ = TLSensorHistory::init();
    }
    // The measurement's id goes with the report only while the flag says that a wind meter was
    // used; otherwise an id still in the settings is ignored.
    const std::string mobileObsId = settings->boolForKey(kUsesWindMeterKey)
                                        ? settings->stringForKey(kMobileObsIdKey).value_or(std::string())
                                        : std::string();
    // Values that were not entered are stored as 0, because an empty text reads as 0. The upload
    // leaves zero wind and zero temperature out, so they do not reach the server as readings.
    const auto stored =
        sh_ ? sh_->saveOnsiteReport(static_cast<float>(composerNumber(composerText(kPendingDirectionKey))),
                                    static_cast<float>(composerNumber(average)),
                                    static_cast<float>(composerNumber(composerText(kPendingGustKey))),
                                    static_cast<float>(currentLat_.value_or(0)),
                                    static_cast<float>(currentLon_.value_or(0)), description,
                                    static_cast<float>(composerNumber(temperature)), "", mobileObsId)
            : std::nullopt;
    if (!stored) {
        // The pending report stays, so that the user can post it again. An
        // alert, not an overlay that goes by itself: the report is lost
        // unless the rider knows.
        fnd::Log::error("onsite report: the report could not be stored");
        showAlert(kNotStoredAlertTag, fnd::localized(kNotStoredMessage), {fnd::localized("Dismiss")});
        return;
    }
    // The upload is given only the row's id and the row already holds the values, so the draft can
    // be emptied at once without waiting for the answer. Emptying it before the store would save a
    // blank report.
    transmitOnsiteReport(*stored);
    resetStoredValues();
    // The description field still holds the text just posted.
    if (isViewLoaded()) {
        tableView()->reloadData();
    }
}

// Sends a row that is already stored. The overlay and the mark in SaveInFlight last until the
// callback, and postReport() refuses another Post while the mark is there.
void SampleHistoryDetailTableViewController::transmitOnsiteReport(std::int64_t internalId) {
    kit::ProgressHUD::show();
    // None only when called again during an upload, which Post does not do;
    // the report is stored, so it goes all the same.
    const auto upload = SaveInFlight::begin(uploadKey());
    // The callback owns the composer, so the members it reads still exist if the screen was closed
    // meanwhile. This also puts off the destructor, and with it the reset of the draft, until the
    // callback is let go.
    const auto self = std::static_pointer_cast<SampleHistoryDetailTableViewController>(shared_from_this());
    TLSensorHistory::transmitReportAfterDelay(internalId, [self, upload](bool transmitted) {
        // Ended before the check for a closed composer, so that the mark goes on both paths and
        // after a failed upload too.
        if (upload) {
            upload->end();
        }
        // A composer closed meanwhile took its overlay down as it closed; its
        // alert would stand over whatever screen is there now. The store
        // keeps the upload's outcome either way.
        if (self->closed_) {
            fnd::Log::info(
                fnd::format("onsite report: uploaded (%@) after its composer closed", transmitted));
            return;
        }
        kit::ProgressHUD::dismiss();
        self->showResultAlert(transmitted);
    });
}

// Each composer's own: another composer's report is another save.
std::string SampleHistoryDetailTableViewController::uploadKey() const {
    return fnd::format("onsite report of composer %llu", static_cast<unsigned long long>(ticket_));
}

void SampleHistoryDetailTableViewController::showResultAlert(bool transmitted) {
    if (transmitted) {
        // The order of the buttons matters: alertViewClickedButtonAtIndex() takes index 0 of this
        // alert for "View on Map".
        showAlert(kSubmittedAlertTag, fnd::localized(kSubmittedMessage),
                  {fnd::localized("View on Map"), fnd::localized("Dismiss")});
    } else {
        showAlert(kNotSubmittedAlertTag, fnd::localized(kNotSubmittedMessage), {fnd::localized("Dismiss")});
    }
}

void SampleHistoryDetailTableViewController::showAlert(int tag, std::string message,
                                                       std::vector<std::string> buttons) {
    // The alert gets only a weak pointer, so it does not keep a closed composer alive. The tag set
    // below is how the delegate tells the three alerts apart.
    const std::weak_ptr<ui::AlertViewDelegate> delegate =
        std::static_pointer_cast<SampleHistoryDetailTableViewController>(shared_from_this());
    auto alert = fnd::make<ui::AlertView>(fnd::localized("Onsite Report"), std::move(message), delegate,
                                          std::string(), std::move(buttons));
    alert->setTag(tag);
    alert->show();
}

void SampleHistoryDetailTableViewController::resetStoredValues() {
    const auto settings = composerSettings();
    // Without settings there is no draft to empty. The destructor comes through here as well.
    if (!settings) {
        return;
    }
    // Set before the draft is emptied, because emptyPendingReport() ends by synchronizing the
    // settings and so covers this change too.
    settings->setObject(kUsesWindMeterKey, false);
    // Empty, not "0": a "0" would pass the nothing-to-report check and post
    // a blank report.
    emptyPendingReport();
}

void SampleHistoryDetailTableViewController::initWindUnitsByCountry() {
    const std::string code = fnd::TextCase::lower(country());
    // The code is compared in lower case: "en_US" gives "us" and index 0, miles per hour, while
    // "de_DE" gives "de" and index 2. An empty code falls to index 2 as well.
    const bool milesPerHour = code == "us" || code == "gd" || code == "au" || code == "ie";
    const auto settings = composerSettings();
    settings->setObject(TLUtils::kSpeedSettingKey, milesPerHour ? 0 : 2);
    settings->synchronize();
}

std::string SampleHistoryDetailTableViewController::country() {
    const std::string identifier = fnd::Locale::current().identifier();
    // Counts on the identifier ending in the country code, as "en_US" ends in "US". One shorter
    // than two characters gives an empty text, because the subtraction would otherwise wrap round.
    return identifier.size() < 2 ? std::string() : identifier.substr(identifier.size() - 2);
}

std::string SampleHistoryDetailTableViewController::getPlaceholderText() {
    return fnd::localized("Enter onsite report description.");
}

// With popOnly the form is popped off its navigation stack; otherwise the whole presented screen
// is dismissed. It is marked closed first, so that an upload's answer arriving during the closing
// animation already finds closed_ set.
void SampleHistoryDetailTableViewController::closeComposer(bool popOnly) {
    markClosed();
    // Only an overlay that this composer's own upload put up is taken down. It has to happen here,
    // because the callback no longer touches the overlay once the composer is closed.
    if (SaveInFlight::isOnItsWay(uploadKey())) {
        kit::ProgressHUD::dismiss();
    }
    if (popOnly) {
        if (const auto navigation = navigationController()) {
            navigation->popViewController(true);
        }
        return;
    }
    dismissViewController(true);
}

void SampleHistoryDetailTableViewController::cancel() {
    closeComposer(false);
}

void SampleHistoryDetailTableViewController::dismiss() {
    closeComposer(true);
}

// ---- text view ------------------------------------------------------------------------------------

bool SampleHistoryDetailTableViewController::textViewShouldBeginEditing(ui::TextView&) {
    return true;
}

bool SampleHistoryDetailTableViewController::textViewShouldEndEditing(ui::TextView&) {
    return true;
}

void SampleHistoryDetailTableViewController::textViewDidBeginEditing(ui::TextView&) {}

void SampleHistoryDetailTableViewController::textViewDidEndEditing(ui::TextView& textView) {
    textView.resignFirstResponder();
}

// Keeps the description within kDescriptionLimit. A change that fits is left to the text view. One
// that is too long is made here, with the new text cut to the room that is left, and false then
// stops the text view from applying it again.
bool SampleHistoryDetailTableViewController::textViewShouldChangeTextInRange(ui::TextView& textView,
                                                                             ui::TextRange range,
                                                                             const std::string& replacement) {
    // The Done key arrives as a line break. It closes the keyboard, but the change itself still
    // goes through below, so the break ends up in the text.
    if (replacement.find('\n') != std::string::npos) {
        textView.resignFirstResponder();
    }
    const std::string& text = textView.text();
    // The range counts bytes of the text. It is clamped because substr() throws for a start beyond
    // the end: on a text of 10 bytes, a range of 5 from byte 8 becomes 2 from byte 8.
    range.location = std::min(range.location, text.size());
    range.length = std::min(range.length, text.size() - range.location);
    const std::string_view before = std::string_view(text).substr(0, range.location);
    const std::string_view after = std::string_view(text).substr(range.location + range.length);
    // Characters about to be replaced are not counted, so a selection can be overwritten even when
    // the text is full.
    const std::size_t kept = composerCharacterCount(before) + composerCharacterCount(after);
    const auto limit = static_cast<std::size_t>(kDescriptionLimit);
    if (kept + composerCharacterCount(replacement) <= limit) {
        return true;
    }
    // Were the limit 100, with 98 characters kept and 5 pasted, there would be room for 2 and only
    // the first two would go in. If the kept text is already over the limit, the room is 0; the
    // unsigned difference would wrap to a huge number.
    const std::size_t room = kept < limit ? limit - kept : 0;
    // The new text is put together in full before setText() replaces the string that the two views
    // look into.
    textView.setText(std::string(before) + composerLeadingCharacters(replacement, room) + std::string(after));
    // The text was set here and not by the text view, so the draft, the placeholder and the
    // counter are brought up to date by hand.
    descriptionDidChange(textView);
    return false;
}

void SampleHistoryDetailTableViewController::textViewDidChange(ui::TextView& textView) {
    descriptionDidChange(textView);
}

void SampleHistoryDetailTableViewController::textViewDidChangeSelection(ui::TextView&) {}

// Saves each edit to the draft at once, because postReport() and a rebuilt cell read the text from
// there and never from the text view. The placeholder and the counter may be null, as they exist
// only once the description row has been built.
void SampleHistoryDetailTableViewController::descriptionDidChange(ui::TextView& textView) {
    const auto settings = composerSettings();
    settings->setObject(kPendingDescriptionKey, textView.text());
    settings->synchronize();
    if (placeholderText_) {
        // The label is blanked while there is text rather than taken out, so it is still in place
        // when the text becomes empty again.
        placeholderText_->setText(textView.text().empty() ? getPlaceholderText() : std::string());
        if (!placeholderText_->superview() && descriptionTextView_) {
            descriptionTextView_->addSubview(placeholderText_);
        }
    }
    if (characterCount_) {
        characterCount_->setText(
            fnd::format("%lu/%d", static_cast<unsigned long>(composerCharacterCount(textView.text())),
                        kDescriptionLimit));
    }
}

// ---- result alert ---------------------------------------------------------------------------------

void SampleHistoryDetailTableViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                                           long buttonIndex) {
    // The composer stays open with the report, to post it again.
    if (alertView.tag() == kNotStoredAlertTag) {
        return;
    }
    // Any answer but "View on Map" closes the form, after a failed upload too: the report is
    // stored by then, so the form holds nothing that would be lost. An already closed composer
    // must not dismiss whatever screen has taken its place.
    if (alertView.tag() != kSubmittedAlertTag || buttonIndex != 0) {
        if (!closed_) {
            closeComposer(false);
        }
        return;
    }
    const auto settings = composerSettings();
    settings->setObject(kShouldZoomKey, true);
    settings->synchronize();
    // Narrowed to float like the position given to the store, so the map is asked for the same
    // point as the report.
    const double latitude = static_cast<float>(currentLat_.value_or(0));
    const double longitude = static_cast<float>(currentLon_.value_or(0));
    // Captures two numbers and not the composer, since it may run once the form is gone.
    const auto showOnsiteMap = [latitude, longitude] {
        const auto app = AppDelegate::sharedDelegate();
        if (app && app->leftSideMenuController()) {
            app->leftSideMenuController()->navigateToOnsiteReportMapWithOptions(latitude, longitude,
                                                                                kOnsiteMapZoomLevel, false);
        }
    };
    // With the form already closed there is no dismissal to wait for, and the map opens at once.
    if (closed_) {
        showOnsiteMap();
        return;
    }
    // closeComposer() does not serve here, because the dismissal has to carry the opening of the
    // map as its follow-up; so the composer is marked closed directly.
    markClosed();
    dismissViewController(true, showOnsiteMap);
}
