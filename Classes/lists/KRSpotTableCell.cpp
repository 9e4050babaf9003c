#include "Classes/lists/KRSpotTableCell.h"

#include <algorithm>

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "Classes/lists/KRGaugeView.h"
#include "Classes/lists/KRSpotValueFormatter.h"
#include "Classes/lists/SpotQueryUnits.h"
#include "Classes/lists/SpotRowGraph.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/Graph.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRGraph.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/server/NSDate.h"
#include "Classes/server/Tallomir.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/TaskAndReply.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The age and the distance: right-aligned in labels this wide, ending this
// far from the row's right edge.
constexpr double kSpotCellRightColumnWidth = 180;
constexpr double kSpotCellRightInset = 5;
constexpr double kSpotCellTimeHeight = 16;
// Short enough for the distance's letters to end above the disclosure mark.
constexpr double kSpotCellDistanceHeight = 14;
constexpr double kSpotCellTextLeft = 95;
// The disclosure mark stands this far from the row's right edge.
constexpr double kSpotCellIndicatorRoom = 20;
constexpr double kSpotCellLineGap = 4;
// Between the name and the time or distance beside it.
constexpr double kSpotCellNameGap = 3;
constexpr double kSpotCellEditingShift = 74;
constexpr double kSpotCellEditingTimeShift = 42;

gfx::Color spotCellGrey(int level) {
    return gfx::Color::withWhite(level / 255.0);
}

const gfx::Color& spotCellValueGrey() {
    static const gfx::Color grey = spotCellGrey(193);
    return grey;
}

// A refreshed record of the station a row shows (a list's new reply) is
// another object for the same station; a spot without ids is only itself.
bool sameStation(const KRSpot& shown, const KRSpot& next) {
    if (shown.spotID() == 0 && shown.favSpotID() == 0) {
        return false;
    }
    return shown.spotID() == next.spotID() && shown.favSpotID() == next.favSpotID() &&
           shown.type() == next.type();
}

std::shared_ptr<ui::Label> makeSpotCellLabel(const gfx::Rect& frame, const gfx::Font& font,
                                             gfx::TextAlignment alignment) {
    auto label = fnd::make<ui::Label>(frame);
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

// What the label's text takes on one line; 0 without text.
double spotCellTextWidth(const ui::Label& label) {
    if (label.text().empty()) {
        return 0;
    }
    gfx::TextStyle style;
    style.font = label.font();
    style.numberOfLines = 1;
    return gfx::TextLayout::measure(label.text(), style).width;
}

// At most `width` from `left`, ending before the text of `neighbour` on the
// same line where it shows one.
double spotCellWidthBefore(const ui::Label& neighbour, double left, double width) {
    if (neighbour.text().empty()) {
        return width;
    }
    const double textLeft = neighbour.frame().maxX() - spotCellTextWidth(neighbour);
    return std::max(0.0, std::min(width, textLeft - kSpotCellNameGap - left));
}

std::int64_t spotCellIntegerSetting(KRAPI& api, const char* key) {
    const auto value = api.settingsValueForKey(key);
    return value ? fnd::integerValue(*value, 0) : 0;
}

struct SpotCellGraphRequest {
    SpotQueryUnits units;
    Graph graph;
};

} // namespace

KRSpotTableCell::KRSpotTableCell(fnd::Passkey key, std::shared_ptr<KRAPI> dataManager,
                                 std::string reuseIdentifier)
    : ui::TableViewCell(key, ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      dataManager_(std::move(dataManager)) {}

KRSpotTableCell::~KRSpotTableCell() = default;

std::shared_ptr<KRSpotTableCell> KRSpotTableCell::initWithDataManager(std::shared_ptr<KRAPI> dataManager,
                                                                      std::string reuseIdentifier,
                                                                      const gfx::Rect& frame) {
    auto cell = fnd::make<KRSpotTableCell>(std::move(dataManager), std::move(reuseIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setAutoresizesSubviews(true);
    cell->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    cell->setFrame(frame);
    cell->buildViews(cell->contentView()->bounds().width());
    cell->windSpeedLabel_->setHidden(true);
    return cell;
}

std::string KRSpotTableCell::className() const {
    return "KRSpotTableCell";
}

// A tablet's name runs up to the forecast picture; a phone's leaves the
// rest of its line to the age, and takes what a row wider than an upright
// phone's has beyond it.
double KRSpotTableCell::nameWidth() const {
    return fnd::Device::isTablet() ? std::min(kTabletNameWidth, lineRoom()) : kNameWidth + widthBeyondUpright();
}

double KRSpotTableCell::widthBeyondUpright() const {
    return std::max(0.0, contentView()->bounds().width() - kUprightPhoneRowWidth);
}

// A text line from the left of the data takes the row up to what stands at
// its right: the tablet's forecast picture, or the disclosure mark, which
// stays put while the data container moves left for editing.
double KRSpotTableCell::lineRoom() const {
    const double right = forecastImageView_ ? forecastImageView_->frame().minX()
                                            : contentView()->bounds().width() - kSpotCellIndicatorRoom -
                                                  dataMainView_->frame().minX();
    return std::max(0.0, right - kSpotCellLineGap - kSpotCellTextLeft);
}

// Out of editing the row's right edge less a small inset; while editing the
// data container has moved left, and the two stand further right in it.
double KRSpotTableCell::rightColumnEdge() const {
    return contentView()->bounds().width() - kSpotCellRightInset + (isEditing() ? kSpotCellEditingTimeShift : 0);
}

// The forecast bars end where the age and the distance leave room: the
// room kept for them, or what their texts need beyond it.
double KRSpotTableCell::forecastPictureLeft(double columnEdge) const {
    const double texts = std::max(spotCellTextWidth(*timeLabel_), spotCellTextWidth(*distanceLabel_));
    const double room = std::max(kTabletRightColumnRoom, texts + kSpotCellNameGap);
    return std::max(kSpotCellTextLeft, columnEdge - room - kForecastPictureSize.width);
}

// Editing takes the row's width for its controls and brings the age closer;
// the bars, not the wind line, give way: the line keeps the room it has out
// of editing (a cut there would drop the wind's direction), and the bars,
// drawn to fit, become that much narrower. Out of editing they stand as
// they are.
gfx::Rect KRSpotTableCell::forecastPictureFrame() const {
    const double left = forecastPictureLeft(rightColumnEdge());
    const double right = left + kForecastPictureSize.width;
    const double roomOutOfEditing =
        forecastPictureLeft(bounds().width() - kSpotCellRightInset) - kSpotCellLineGap - kSpotCellTextLeft;
    const double lineEnd =
        kSpotCellTextLeft + std::min(spotCellTextWidth(*valuesLabel_), roomOutOfEditing) + kSpotCellLineGap;
    const double clearLeft = std::clamp(lineEnd, left, right);
    return {clearLeft, kForecastPictureTop, right - clearLeft, kForecastPictureSize.height};
}

void KRSpotTableCell::buildViews(double contentWidth) {
    const auto& content = contentView();
    tableIndicator_ = fnd::make<ui::ImageView>(gfx::Rect{contentWidth - kSpotCellIndicatorRoom, 33, 10, 15});
    tableIndicator_->setAlpha(0.7);
    content->addSubview(tableIndicator_);

    leftAccessoryView_ = fnd::make<ui::View>(gfx::Rect{});
    content->addSubview(leftAccessoryView_);
    previewGraphImageView_ = fnd::make<ui::ImageView>(gfx::Rect{3, 11.5, 80, 65});
    leftAccessoryView_->addSubview(previewGraphImageView_);
    activityIndicator_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    activityIndicator_->setFrame({33, 30, 20, 20});
    activityIndicator_->setHidesWhenStopped(true);
    activityIndicator_->stopAnimating();
    activityIndicator_->setAccessibilityLabel("preview_graph_loading");
    leftAccessoryView_->addSubview(activityIndicator_);

    dataMainView_ = fnd::make<ui::View>(gfx::Rect{});
    content->addSubview(dataMainView_);
    // The labels against the right edge and the lines up to them take their
    // places in layOutForWidth().
    windstationName_ =
        makeSpotCellLabel({95, 6, 0, 22}, gfx::Font::boldSystemFont(14), gfx::TextAlignment::Left);
    dataMainView_->addSubview(windstationName_);
    arrowImage_ = fnd::make<ui::ImageView>(gfx::Rect{88, 40, 40, 40});
    dataMainView_->addSubview(arrowImage_);
    windSpeedLabel_ = makeSpotCellLabel({130, arrowImage_->center().y - 11, 160, 22},
                                        gfx::Font::boldSystemFont(18), gfx::TextAlignment::Left);
    dataMainView_->addSubview(windSpeedLabel_);
    valuesLabel_ =
        makeSpotCellLabel({kSpotCellTextLeft, 21, 0, 22}, gfx::Font::systemFont(12), gfx::TextAlignment::Left);
    // A row's name and wind line are one-line summaries where the row has
    // no more room; the station page shows them whole.
    windstationName_->setTruncatesByDesign(true);
    valuesLabel_->setTruncatesByDesign(true);
    dataMainView_->addSubview(valuesLabel_);
    experimentalLabel_ =
        makeSpotCellLabel({160, 51, 136, 16}, gfx::Font::systemFont(12), gfx::TextAlignment::Left);
    experimentalLabel_->setTextColor(gfx::Color::withRGB255(147, 165, 212));
    experimentalLabel_->setText(fnd::LocalizedStrings::localizedString("Experimental"));
    dataMainView_->addSubview(experimentalLabel_);
    avgSpeedPercentage_ = KRGaugeView::initKrGauge();
    avgSpeedPercentage_->setFrame({160, 51, 136, 16});
    avgSpeedPercentage_->setAlpha(0.9);
    dataMainView_->addSubview(avgSpeedPercentage_);
    distanceLabel_ = makeSpotCellLabel({0, kDistanceTop, kSpotCellRightColumnWidth, kSpotCellDistanceHeight},
                                       gfx::Font::systemFont(10), gfx::TextAlignment::Right);
    dataMainView_->addSubview(distanceLabel_);
    timeLabel_ = makeSpotCellLabel({0, kTimeTop, kSpotCellRightColumnWidth, kSpotCellTimeHeight},
                                   gfx::Font::systemFont(10), gfx::TextAlignment::Right);
    dataMainView_->addSubview(timeLabel_);
    if (fnd::Device::isTablet()) {
        forecastImageView_ = fnd::make<ui::ImageView>(gfx::Rect{{0, kForecastPictureTop}, kForecastPictureSize});
        // Narrowed while the row is edited, the bars keep their proportions.
        forecastImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
        dataMainView_->addSubview(forecastImageView_);
    }
    layOutForWidth();
}

void KRSpotTableCell::setArrowImage(const std::string& name) {
    arrowImageName_ = name;
    arrowImage_->setImage(gfx::Image::named(name));
}

void KRSpotTableCell::setColors() {
    const gfx::Color white = gfx::Color::whiteColor();
    windstationName_->setTextColor(white);
    timeLabel_->setTextColor(spotCellValueGrey());
    distanceLabel_->setTextColor(spotCellValueGrey());
    valuesLabel_->setTextColor(spotCellValueGrey());
    tableIndicator_->setImage(gfx::Image::named("table_indicator_standard.png"));
    if (!spot_) {
        windSpeedLabel_->setTextColor(white);
        return;
    }
    const bool hasDirection = spot_->observation() && spot_->observation()->directionInDegree();
    if (spot_->provider() == KRSpot::kOwnNetworkProvider) {
        windSpeedLabel_->setTextColor(gfx::Color::withRGB255(210, 180, 0));
        setArrowImage(hasDirection ? "cell_arrow_premium.png" : "cell_dot_premium.png");
    } else if (spot_->type() == KRSpot::NowcastPoint || spot_->type() == KRSpot::UserDefinedSpot) {
        windSpeedLabel_->setTextColor(gfx::Color::withRGB255(147, 165, 212));
        setArrowImage("cell_arrow_nowcast");
    } else {
        windSpeedLabel_->setTextColor(white);
        if (hasDirection) {
            setArrowImage("cell_arrow_standard.png");
        } else {
            setArrowImage(spot_->spotStatus() == KRSpot::Late ? "cell_dot_pdd_late.png" : "cell_dot_pdd.png");
        }
    }
    if (spot_->spotStatus() == KRSpot::Down) {
        setArrowImage("cell_down_standard.png");
    }
}

void KRSpotTableCell::updateSpot(std::shared_ptr<KRSpot> spot, bool distanceLabel,
                                 bool tryToLoadPreviewGraph) {
    const bool missing = !spot;
    if (missing) {
        KR_REPORT_ASSERT("A spot row was asked to show no spot.");
        spot = std::make_shared<KRSpot>();
    }
    if (spot != spot_) {
        // The same station's graphs stay until their new pictures come, so
        // that a list's refresh does not turn every row back to a spinner;
        // another station's must go at once.
        const bool sameGraphs = spot_ && sameStation(*spot_, *spot);
        spot_ = std::move(spot);
        if (!sameGraphs) {
            previewGraphImageView_->setImage(nullptr);
            if (forecastImageView_) {
                forecastImageView_->setImage(nullptr);
            }
            // Nothing is loading for the new spot until a fetch starts for it.
            activityIndicator_->stopAnimating();
        }
    }
    setColors();
    windstationName_->setText(spot_->name().value_or(""));

    const auto& observation = spot_->observation();
    // A value no integer holds shows as a missing one.
    const double average = observation ? observation->averageInMPS().value_or(0) : 0;
    windSpeedLabel_->setText(fnd::format("%d", fnd::WholeNumber::towardZero(average + 0.5).value_or(0)));
    showTime();
    showGauge();
    const std::uint64_t status = spot_->spotStatus();
    windSpeedLabel_->setHidden(status == KRSpot::Down);
    if (status != KRSpot::Reporting && status != KRSpot::Inactive && status != KRSpot::Down &&
        status != KRSpot::Late && spot_->statusMessage().value_or("").empty()) {
        KR_REPORT_ERROR("No description for station status %i.", static_cast<int>(status));
    }
    showDistance(distanceLabel);
    showArrow();
    valuesLabel_->setText(KRSpotValueFormatter::valueStringForSpot(*spot_, *dataManager_, false));

    if (tryToLoadPreviewGraph && !missing) {
        if (!previewGraphImageView_->image()) {
            previewGraphImageView_->setNeedsDisplay();
            activityIndicator_->startAnimating();
        }
        startGraphFetch(GraphKind::Preview);
    }
    if (forecastImageView_ && !missing) {
        startGraphFetch(GraphKind::Bar);
    }
    const bool virtualSpot =
        spot_->type() == KRSpot::NowcastPoint || spot_->type() == KRSpot::UserDefinedSpot;
    experimentalLabel_->setHidden(!virtualSpot);
    avgSpeedPercentage_->setHidden(virtualSpot);
    layOutForWidth();
}

void KRSpotTableCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    layOutForWidth();
}

void KRSpotTableCell::layOutForWidth() {
    const double contentWidth = contentView()->bounds().width();
    tableIndicator_->setFrame({contentWidth - kSpotCellIndicatorRoom, 33, 10, 15});
    const double columnLeft = rightColumnEdge() - kSpotCellRightColumnWidth;
    timeLabel_->setFrame({columnLeft, kTimeTop, kSpotCellRightColumnWidth, kSpotCellTimeHeight});
    distanceLabel_->setFrame({columnLeft, kDistanceTop, kSpotCellRightColumnWidth, kSpotCellDistanceHeight});
    if (forecastImageView_) {
        forecastImageView_->setFrame(forecastPictureFrame());
    }
    fitValues();
    fitName();
}

void KRSpotTableCell::showTime() {
    const auto& observation = spot_->observation();
    std::string text;
    if (observation) {
        if (spotCellIntegerSetting(*dataManager_, "time_display") != 0) {
            text = observation->timestampString().value_or("");
        } else if (const auto time = observation->timestamp()) {
            text = NSDate::relativeDate(*time);
        }
    }
    timeLabel_->setText(text);
}

void KRSpotTableCell::showGauge() {
    auto& gauge = *avgSpeedPercentage_;
    gauge.setHidden(false);
    const auto& observation = spot_->observation();
    if (spot_->spotStatus() == KRSpot::Down) {
        gauge.setProgress(0);
        gauge.setMinProgress(0);
        gauge.setMaxProgress(0.1f);
    } else if (observation) {
        const auto fraction = [&](const std::optional<double>& value) {
            return observation->calculateSpeedPercentageWith(static_cast<float>(value.value_or(0)));
        };
        gauge.setProgress(fraction(observation->averageInMPS()));
        gauge.setMinProgress(fraction(observation->lullInMPS()));
        gauge.setMaxProgress(fraction(observation->gustInMPS()));
    } else {
        gauge.setProgress(0);
        gauge.setMinProgress(0);
        gauge.setMaxProgress(0);
    }
    gauge.setNeedsDisplay();
}

void KRSpotTableCell::showDistance(bool distanceLabel) {
    const auto distance = dataManager_->copyConvertFromKMToSettingsDistanceValue(spot_->distanceInKM());
    if (distanceLabel && distance && *distance >= 1) {
        distanceLabel_->setText(fnd::format(
            "%@: %.0f %@", fnd::LocalizedStrings::localizedString("Dist"), static_cast<double>(*distance),
            dataManager_->distanceUnitAbbreviationOf(dataManager_->unitSettingIndex("units_distance"))));
    } else {
        distanceLabel_->setText("");
    }
}

void KRSpotTableCell::fitName() {
    gfx::Rect nameFrame = windstationName_->frame();
    // A reused row starts from the full width, whatever its last spot took;
    // a long name ends in its ellipsis before the age.
    nameFrame.size.width = spotCellWidthBefore(*timeLabel_, nameFrame.minX(), nameWidth());
    windstationName_->setFrame(nameFrame);
}

void KRSpotTableCell::fitValues() {
    gfx::Rect values = valuesLabel_->frame();
    values.size.width = spotCellWidthBefore(*distanceLabel_, values.minX(), lineRoom());
    valuesLabel_->setFrame(values);
}

void KRSpotTableCell::showArrow() {
    if (spot_->spotStatus() == KRSpot::Down) {
        arrowImage_->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
        return;
    }
    const auto& observation = spot_->observation();
    if (const auto direction = observation ? observation->directionInDegree() : std::nullopt) {
        arrowImage_->setTransform(gfx::AffineTransform::rotation(*direction / 180 * std::numbers::pi));
        return;
    }
    if (spot_->provider() == KRSpot::kOwnNetworkProvider) {
        setArrowImage("cell_dot_premium.png");
    } else {
        setArrowImage(spot_->spotStatus() == KRSpot::Late ? "cell_dot_pdd_late.png" : "cell_dot_pdd.png");
    }
}

void KRSpotTableCell::startGraphFetch(GraphKind kind) {
    const bool preview = kind == GraphKind::Preview;
    SpotCellGraphRequest request;
    request.units = SpotQueryUnits::fromSettings(*dataManager_);
    request.graph = SpotRowGraph::graph(preview ? SpotRowGraph::Kind::Mini : SpotRowGraph::Kind::Bar);
    Graph& graph = request.graph;
    if (spot_->type() == KRSpot::UserDefinedSpot) {
        graph.setFav_spot_id(static_cast<double>(spot_->favSpotID()));
    } else {
        graph.setSpot_id(static_cast<double>(spot_->spotID()));
    }

    // A newer fetch of the same graph drops this one's answer.
    fnd::ReplyScope& replies = preview ? previewReplies_ : barReplies_;
    replies.renew();
    // The owner, not the address: a spot freed meanwhile may leave its
    // address to the one the row shows now.
    const std::weak_ptr<KRSpot> forSpot = spot_;
    fnd::postTaskAndReply(
        fnd::DispatchQueue::global(fnd::DispatchQueue::Priority::High),
        [request = std::move(request)]() mutable {
            auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
            request.units.applyTo(*client);
            return client->getGraph(request.graph);
        },
        [this, kind, forSpot](std::shared_ptr<gfx::Image> image) {
            graphArrived(kind, forSpot, std::move(image));
        },
        replies);
}

void KRSpotTableCell::graphArrived(GraphKind kind, const std::weak_ptr<KRSpot>& forSpot,
                                   std::shared_ptr<gfx::Image> image) {
    const bool preview = kind == GraphKind::Preview;
    if (forSpot.lock() != spot_) {
        return;
    }
    auto graph = KRGraph::initWithImage(std::move(image));
    if (preview) {
        previewGraphImageView_->setImage(graph->image());
        activityIndicator_->stopAnimating();
    } else if (forecastImageView_) {
        forecastImageView_->setImage(graph->image());
    }
}

void KRSpotTableCell::setEditing(bool editing, bool animated) {
    ui::TableViewCell::setEditing(editing, animated);
    ui::AnimationOptions options;
    options.curve = ui::AnimationCurve::EaseInOut;
    ui::View::animate(0.2, options, [this, editing] {
        leftAccessoryView_->setAlpha(editing ? 0 : 1);
        gfx::Rect data = dataMainView_->frame();
        data.origin.x = editing ? -kSpotCellEditingShift : 0;
        dataMainView_->setFrame(data);
        layOutForWidth();
    });
}

void KRSpotTableCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (!windstationName_) {
        return;
    }
    if (selected) {
        windstationName_->setTextColor(spotCellGrey(30));
        windSpeedLabel_->setTextColor(spotCellGrey(30));
        valuesLabel_->setTextColor(spotCellGrey(51));
        timeLabel_->setTextColor(spotCellGrey(51));
        distanceLabel_->setTextColor(spotCellGrey(51));
    } else {
        setColors();
    }
}
