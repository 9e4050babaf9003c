/*
 * Shows one station's reading as a table row and fetches its wind graphs in the background.
 * initWithStyle builds the views once; loadSpotDataForCell then fills texts, colours and arrow
 * from a Spot, asks for a layout and queues an operation for each graph the device shows. A
 * picture comes back through the main loop and goes to the cell the lookup returns, because the
 * asking cell may by then serve another row. Layout follows the texts: the time and the distance
 * are placed first, then the name and the status are fitted beside them.
 */
#include "Classes/lists/SpotTableViewCell.h"

#include <numbers>

#include <nlohmann/json.hpp>

#include "Classes/lists/RowLineRoom.h"
#include "Classes/lists/SpotQueryUnits.h"
#include "Classes/lists/SpotRowGraph.h"
#include "Classes/server/Graph.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRTimestampReader.h"
#include "Classes/server/NSDate.h"
#include "Classes/server/RecordReader.h"
#include "Classes/server/Spot.h"
#include "Classes/server/Status.h"
#include "Classes/server/Tallomir.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Down takes precedence in the row: it blanks the speed and the time, drops direction and
// temperature from the wind line and picks its own picture. Late only adds a status text.
constexpr std::int64_t kStationCellDown = 4;
constexpr std::int64_t kStationCellLate = 7;
constexpr std::int64_t kStationCellOwnNetwork = 1;
// Compared with a spot's type, not its provider; the provider cases 100 and 101 further down are a
// separate numbering.
constexpr std::int64_t kStationCellUserSpot = 101;
// Counts the characters of "yyyy-MM-dd HH:mm:ss". The zoned length below leaves three more for a
// zone such as "-07".
constexpr std::size_t kStationCellWallClockLength = 19;
constexpr std::size_t kStationCellZonedLength = 22;
constexpr double kStationCellPhoneRightInset = 95;
constexpr double kStationCellTabletRightInset = 470;
// The time's label at its narrowest; it ends where a label this wide from
// the right inset ends, and widens to the left for a longer time.
constexpr double kStationCellTimeWidth = 80;
// Between a text and the one beside it on the same line.
constexpr double kStationCellTextGap = 4;

const gfx::Color& stationCellGrey() {
    static const gfx::Color grey = gfx::Color::withWhite(193 / 255.0);
    return grey;
}

// A spot without a status counts as code 0, which is neither down nor late, so its row is shown as
// an ordinary reading.
std::int64_t stationCellStatus(const Spot& spot) {
    return spot.status() ? spot.status()->statusCode() : 0;
}

// None for the client's no-value mark and for what no 32-bit integer holds,
// which the row shows as no direction.
std::optional<std::int32_t> stationCellDirection(const Spot& spot) {
    // The mark is tested before the conversion, so that it can't come out as a bearing.
    if (spot.dir() == RecordReader::kNullInteger) {
        return std::nullopt;
    }
    return fnd::WholeNumber::towardZero(static_cast<double>(spot.dir()));
}

// Half up, then toward zero: 7.5 shows 8, -0.4 shows 0, -2.6 shows -2.
// None for the client's no-value mark and for what no integer holds, which
// the row shows as missing.
std::optional<std::int32_t> stationCellRounded(double value) {
    if (value == RecordReader::kNullDouble) {
        return std::nullopt;
    }
    return fnd::WholeNumber::towardZero(value + 0.5);
}

std::shared_ptr<ui::Label> makeStationCellLabel(const gfx::Font& font, const gfx::Color& color,
                                                gfx::TextAlignment alignment) {
    auto label = fnd::make<ui::Label>(gfx::Rect{});
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

// A missing setting counts as 0, which selects the relative time; any other number selects the
// wall clock time.
std::int64_t stationCellTimeDisplay() {
    const auto value = KRAPI::sharedKRAPI()->settingsValueForKey("time_display");
    return value ? fnd::integerValue(*value, 0) : 0;
}

} // namespace

SpotTableViewCell::SpotTableViewCell(fnd::Passkey key, ui::TableViewCellStyle style,
                                     std::string reuseIdentifier)
    : ui::TableViewCell(key, style, std::move(reuseIdentifier)) {}

SpotTableViewCell::~SpotTableViewCell() = default;

std::shared_ptr<SpotTableViewCell> SpotTableViewCell::initWithStyle(ui::TableViewCellStyle style,
                                                                    std::string reuseIdentifier) {
    auto cell = fnd::make<SpotTableViewCell>(style, std::move(reuseIdentifier));
    // The frame comes before buildViews, which reads the content view's bounds for the data view's
    // first width.
    cell->setFrame({0, 0, 320, kRowHeight});
    cell->buildViews();
    return cell;
}

std::string SpotTableViewCell::className() const {
    return "SpotTableViewCell";
}

// Meant to run once per cell, since each run would add another set of views. The labels start with
// empty frames and get their places in layoutSubviews.
void SpotTableViewCell::buildViews() {
    const auto& content = contentView();
    const gfx::Rect bounds = content->bounds();
    graphFrameView_ = fnd::make<ui::View>(gfx::Rect{5, 8.5, 80, 65});
    graphActivity_ = fnd::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    // Centred in the 80 by 65 graph frame: (80 - 24) / 2 = 28 across and (65 - 24) / 2 = 20.5
    // down.
    graphActivity_->setFrame({28, 20.5, 24, 24});
    graphActivity_->setHidesWhenStopped(true);
    graphActivity_->stopAnimating();
    graphFrameView_->addSubview(graphActivity_);
    miniGraphImageView_ = fnd::make<ui::ImageView>(gfx::Rect{0, 0, 80, 65});
    graphFrameView_->addSubview(miniGraphImageView_);

    dataView_ = fnd::make<ui::View>(gfx::Rect{100, 5, bounds.width() - 100, bounds.height()});
    const gfx::Color white = gfx::Color::whiteColor();
    spotNameLabel_ = makeStationCellLabel(gfx::Font::boldSystemFont(14), white, gfx::TextAlignment::Left);
    dataView_->addSubview(spotNameLabel_);
    windDescLabel_ =
        makeStationCellLabel(gfx::Font::systemFont(12), stationCellGrey(), gfx::TextAlignment::Left);
    dataView_->addSubview(windDescLabel_);
    // A row's name and wind line are one-line summaries; the station page
    // shows them whole.
    spotNameLabel_->setTruncatesByDesign(true);
    windDescLabel_->setTruncatesByDesign(true);
    arrowImageView_ = fnd::make<ui::ImageView>(gfx::Rect{0, 30, 40, 40});
    dataView_->addSubview(arrowImageView_);
    windSpeedLabel_ = makeStationCellLabel(gfx::Font::boldSystemFont(18), white, gfx::TextAlignment::Left);
    dataView_->addSubview(windSpeedLabel_);
    statusLabel_ =
        makeStationCellLabel(gfx::Font::named("ProximaNova-Light", 12), white, gfx::TextAlignment::Left);
    // keepStatusClearOfDistance counts on this: it only narrows the label, and the text then
    // shrinks to fit instead of being cut.
    statusLabel_->setAdjustsFontSizeToFitWidth(true);
    dataView_->addSubview(statusLabel_);
    timestampLabel_ =
        makeStationCellLabel(gfx::Font::systemFont(10), stationCellGrey(), gfx::TextAlignment::Right);
    // The time and the distance hang on the content view, while name, wind line, speed and status
    // hang on the data view, which starts at x 100. Code that compares the two groups has to
    // convert coordinates first.
    content->addSubview(timestampLabel_);
    distanceLabel_ =
        makeStationCellLabel(gfx::Font::systemFont(10), stationCellGrey(), gfx::TextAlignment::Right);
    content->addSubview(distanceLabel_);
    // On a phone this pointer stays null, and the other methods test the pointer instead of asking
    // for the device again.
    if (fnd::Device::isTablet()) {
        forecastGraphImageView_ = fnd::make<ui::ImageView>(gfx::Rect{});
        content->addSubview(forecastGraphImageView_);
    }
    content->addSubview(graphFrameView_);
    content->addSubview(dataView_);
}

// The order matters: the name's width depends on where the time's letters stand, and the status
// line's on the distance's, so each neighbour gets its frame first.
void SpotTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect content = contentView()->bounds();
    const bool tablet = fnd::Device::isTablet();
    const double width = content.width();
    const double height = content.height();
    // The tablet's 460 is the 100 on the left plus 360 kept on the right for the bar graph.
    dataView_->setFrame({100, 5, width - (tablet ? 460 : 100), height});
    const double dW = dataView_->frame().width();
    const double dH = dataView_->frame().height();
    const double accessoryWidth = accessoryView() ? accessoryView()->frame().width() : 0;
    const double right = tablet ? accessoryWidth + kStationCellTabletRightInset : kStationCellPhoneRightInset;
    // Measured from the cell's own right edge, not the content view's. On a phone cell 320 wide
    // the column starts at 320 - 95 = 225 and ends at 225 + 80 = 305.
    const double columnLeft = bounds().width() - right;
    placeTimestamp(columnLeft + kStationCellTimeWidth);
    distanceLabel_->setFrame({columnLeft, dH - 25, kStationCellTimeWidth, 20});
    // The name runs up to the time beside it: a name cut well before a
    // short time would make rows of one place ("Saint Tamena ...") read
    // alike.
    spotNameLabel_->setFrame(
        {0, 0, RowLineRoom::widthBefore(*timestampLabel_, *dataView_, 0, dW, kStationCellTextGap), 18});
    windDescLabel_->setFrame({0, spotNameLabel_->frame().maxY(), dW, 16});
    windSpeedLabel_->setFrame({40, 40, 40, 22});
    if (forecastGraphImageView_) {
        // Centred for its height of 60, then 8 lower: in a content view 80 high it starts at 10 +
        // 8 = 18.
        forecastGraphImageView_->setFrame({100 + dW + 10, (height - 60) / 2 + 8, 360, 60});
    }
    // Starts at 80 - 14 = 66 in the data view, over the last 14 points of the speed label's frame.
    statusLabel_->setFrame({windSpeedLabel_->frame().maxX() - 14, dH - 30, dW - 80, 22});
    // Comes last because it reads the frames of the distance, the data view and the status set
    // above.
    keepStatusClearOfDistance();
}

// The status line and the distance share the row's foot: a status text
// that would run into the distance's text ends before it, in a smaller size.
void SpotTableViewCell::keepStatusClearOfDistance() {
    constexpr double kGap = 4;
    const gfx::Rect distanceText = distanceLabel_->textRect();
    if (distanceText.isNull() || statusLabel_->text().empty()) {
        return;
    }
    // Both left edges are brought into the content view's coordinates: the distance label is its
    // direct child, the status label needs the data view's origin added.
    const double distanceLeft = distanceLabel_->frame().minX() + distanceText.minX();
    gfx::Rect status = statusLabel_->frame();
    const double statusLeft = dataView_->frame().minX() + status.minX();
    const double statusText = statusLabel_->sizeThatFits({}).width;
    // The smaller of text and label width counts, since a text wider than its label is already
    // shrunk to it. A short status keeps its full frame, even where that frame reaches under the
    // distance.
    if (statusLeft + std::min(statusText, status.width()) > distanceLeft - kGap) {
        status.size.width = std::max(0.0, distanceLeft - kGap - statusLeft);
        statusLabel_->setFrame(status);
    }
}

// The time shows whole ("17 Dec 12:40pm" is wider than the column kept for
// it): its label widens to the left of the column's right edge, `rightEdge`.
void SpotTableViewCell::placeTimestamp(double rightEdge) {
    const double width = std::max(kStationCellTimeWidth, timestampLabel_->sizeThatFits({}).width);
    timestampLabel_->setFrame({rightEdge - width, 0, width, 20});
}

// A reused cell still holds the last station's values, so every text, the speed's visibility, the
// arrow and its rotation are set in each branch, also when a value is missing. The lookup has to
// find the cell that shows this spot's row at the time a picture arrives.
void SpotTableViewCell::loadSpotDataForCell(const Spot& spot, CurrentCellLookup lookup,
                                            fnd::OperationQueue& queue) {
    const SpotQueryUnits units = SpotQueryUnits::fromSettings(*KRAPI::sharedKRAPI());
    std::string temperature;
    // Without an air temperature the text stays empty and the wind line ends after the direction.
    // Any unit word other than "c" is shown as F.
    if (const auto air = stationCellRounded(spot.atemp())) {
        temperature = fnd::format("%i°%@", *air, units.temperatureUnit == "c" ? "C" : "F");
    }
    spotNameLabel_->setText(spot.name().value_or(""));
    const std::int64_t status = stationCellStatus(spot);
    const std::string windDesc = spot.wind_desc().value_or("");
    const auto direction = stationCellDirection(spot);
    // Direction and temperature appear together or not at all: with description "NW", direction
    // 315 and 68 degrees the line reads "NW (315°) 68°F", but without a direction just "NW".
    if (status != kStationCellDown && direction) {
        windDescLabel_->setText(fnd::format("%@ (%i°) %@", windDesc, *direction, temperature));
    } else {
        windDescLabel_->setText(windDesc);
    }
    statusLabel_->setText(getStatusMessage(spot));
    const auto average = stationCellRounded(spot.avg());
    // A speed of 0 is a real reading and is shown; only a missing value or a station that is down
    // hides the label.
    if (average && status != kStationCellDown) {
        windSpeedLabel_->setText(fnd::format("%d", *average));
        windSpeedLabel_->setTextColor(getWindspeedTextColor(spot));
        windSpeedLabel_->setHidden(false);
    } else {
        windSpeedLabel_->setText("");
        windSpeedLabel_->setHidden(true);
    }
    arrowImageName_ = getWindArrow(spot);
    arrowImageView_->setImage(gfx::Image::named(arrowImageName_));
    // The down picture gets a fixed quarter turn, whatever direction the spot still carries.
    if (status == kStationCellDown) {
        arrowImageView_->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    } else if (direction) {
        // Degrees become radians here: 90 gives 90 / 180 * pi, a quarter turn.
        arrowImageView_->setTransform(gfx::AffineTransform::rotation(*direction / 180.0 * std::numbers::pi));
    } else {
        // Resets the rotation that an earlier reading may have left on the reused view.
        arrowImageView_->setTransform(gfx::AffineTransform());
    }
    updateTimestamp(spot);
    const auto distance = stationCellRounded(spot.distance());
    // A missing distance gives an empty text, which leaves the status line its full width.
    distanceLabel_->setText(distance ? fnd::format("%d %@ away", *distance, units.distanceUnit)
                                     : std::string());
    // The widths of the name and the status follow the texts just set, so the old frames no longer
    // fit.
    setNeedsLayout();

    graphActivity_->startAnimating();
    // The lookup is copied for this load because the bar graph's load below takes it over.
    loadMiniGraph(spot, lookup, queue);
    if (forecastGraphImageView_) {
        loadForecastGraph(spot, std::move(lookup), queue);
    }
}

void SpotTableViewCell::updateTimestamp(const Spot& spot) {
    timestampLabel_->setText(
        stationCellStatus(spot) == kStationCellDown ? std::string() : getTimestampDisplay(spot.timestamp()));
    // The name ends before the time, whose width follows its text.
    setNeedsLayout();
}

void SpotTableViewCell::loadMiniGraph(const Spot& spot, CurrentCellLookup lookup,
                                      fnd::OperationQueue& queue) {
    loadGraph(GraphKind::Mini, spot, std::move(lookup), queue);
}

void SpotTableViewCell::loadForecastGraph(const Spot& spot, CurrentCellLookup lookup,
                                          fnd::OperationQueue& queue) {
    loadGraph(GraphKind::Bar, spot, std::move(lookup), queue);
}

// Clears the old picture, describes the graph, fetches it on the queue and hands the result to the
// main thread. The worker gets its own copy of the request and never touches the spot or the cell.
void SpotTableViewCell::loadGraph(GraphKind kind, const Spot& spot, CurrentCellLookup lookup,
                                  fnd::OperationQueue& queue) {
    const bool mini = kind == GraphKind::Mini;
    const auto& imageView = mini ? miniGraphImageView_ : forecastGraphImageView_;
    // True for the bar graph on a phone, which has no view for it, so nothing is fetched.
    if (!imageView) {
        return;
    }
    // Keeps a reused cell from showing the previous station's graph while the new one loads.
    imageView->setImage(nullptr);

    Graph graph = SpotRowGraph::graph(mini ? SpotRowGraph::Kind::Mini : SpotRowGraph::Kind::Bar);
    // A spot of this type is asked for by its position, all others by their id.
    if (spot.type() == kStationCellUserSpot) {
        graph.setLatitude(spot.lat());
        graph.setLongitude(spot.lon());
    } else {
        graph.setSpot_id(static_cast<double>(spot.spot_id()));
    }
    // Renewing makes the tickets of earlier mini loads stale. A bar load leaves them alone, since
    // it must not take the spinner from the mini load in progress.
    if (mini) {
        miniGraphLoads_.renew();
    }
    // Only the newest mini graph load stops the spinner.
    const fnd::ReplyScope::Ticket newest = miniGraphLoads_.ticket();

    // What the worker fetched, read on the main thread once it is done.
    struct Load {
        bool ran = false;
        std::shared_ptr<gfx::Image> image;
    };
    // Shared by the worker and the main thread, one after the other: the worker writes it, and it
    // is read only after the operation has completed. An operation cancelled before it starts
    // leaves ran false, and then no view is touched.
    auto load = std::make_shared<Load>();
    auto operation = fnd::BlockOperation::make([load, graph = std::move(graph)] {
        // Each operation makes its own client, so graph loads running side by side share none, and
        // the unit words are set on it before the call.
        auto client = Tallomir::initWithKey(fnd::AppConfig::apiKey());
        SpotQueryUnits::fromSettings(*KRAPI::sharedKRAPI()).applyTo(*client);
        load->image = client->getGraph(graph);
        load->ran = true;
    });
    // Weak, so that a slow download doesn't keep a discarded cell alive.
    std::weak_ptr<SpotTableViewCell> weakSelf =
        std::static_pointer_cast<SpotTableViewCell>(shared_from_this());
    // The picture lands even when this cell has gone (on the row's current
    // cell): no reply scope. Counted as work in flight until it has landed;
    // the completion runs whether or not the operation was cancelled.
    auto inFlight = fnd::MainLoop::main().beginWork();
    operation->setCompletionBlock([load, weakSelf, kind, newest, lookup = std::move(lookup), inFlight] {
        // The completion may run off the main thread, and views are changed only there, hence the
        // second hop.
        fnd::MainLoop::main().post([load, weakSelf, kind, newest, lookup, inFlight] {
            if (load->ran) {
                if (const auto cell = weakSelf.lock()) {
                    // A living cell goes through graphLoaded, which also looks after its spinner.
                    // If the cell is gone, there is no spinner left to stop and only the picture
                    // is delivered.
                    cell->graphLoaded(kind, newest, lookup, load->image);
                } else if (const auto target = lookup ? lookup() : nullptr) {
                    const auto& view = kind == GraphKind::Mini ? target->miniGraphImageView_
                                                               : target->forecastGraphImageView_;
                    if (view) {
                        view->setImage(load->image);
                    }
                }
            }
        });
    });
    (mini ? graphImageRequestOperation_ : forecastGraphImageRequestOperation_) = operation;
    // The cell's fields refer to the operation only weakly, so ownership passes to the queue here,
    // and cancelGraphLoad can reach it only while it still exists.
    queue.addOperation(std::move(operation));
}

// The picture goes to the row's current cell, but the spinner belongs to this one. If this cell
// asked for row 3 and was then reused for row 9, row 3's picture goes to whichever cell the lookup
// returns, and the spinner runs on until row 9's load lands. With no cell for the row, the picture
// is dropped.
void SpotTableViewCell::graphLoaded(GraphKind kind, const fnd::ReplyScope::Ticket& newest,
                                    const CurrentCellLookup& lookup, std::shared_ptr<gfx::Image> image) {
    const bool mini = kind == GraphKind::Mini;
    if (const auto target = lookup ? lookup() : nullptr) {
        const auto& view = mini ? target->miniGraphImageView_ : target->forecastGraphImageView_;
        if (view) {
            view->setImage(std::move(image));
        }
    }
    if (mini && newest.isCurrent()) {
        graphActivity_->stopAnimating();
    }
}

// Only asks the operations to stop, and does nothing for those already gone. The mini ticket stays
// current, and a picture whose fetch still runs to its end is delivered as usual.
void SpotTableViewCell::cancelGraphLoad() {
    if (const auto operation = graphImageRequestOperation_.lock()) {
        operation->cancel();
    }
    if (const auto operation = forecastGraphImageRequestOperation_.lock()) {
        operation->cancel();
    }
}

// Gives an empty text for a timestamp that is missing, too short or unreadable. The wall clock
// form needs just the first 19 characters and ignores the zone; the relative form needs at least
// 22, because the age of a reading can't be told without its zone.
std::string SpotTableViewCell::getTimestampDisplay(const std::optional<std::string>& timestamp) {
    if (!timestamp || timestamp->size() < kStationCellWallClockLength) {
        return {};
    }
    const std::string wallClock = timestamp->substr(0, kStationCellWallClockLength);
    if (stationCellTimeDisplay() != 0) {
        return KRTimestampReader::displayText(wallClock, fnd::Locale::current()).value_or("");
    }
    if (timestamp->size() < kStationCellZonedLength) {
        return {};
    }
    // Formatters are costly to build and not thread-safe.
    thread_local const fnd::DateFormatter zonedParser("yyyy-MM-dd HH:mm:ssZZZ", fnd::TimeZone::device(),
                                                      fnd::Locale("en_US_POSIX"));
    // The parser's fixed POSIX locale keeps the user's region and clock settings from changing how
    // the server's digits are read.
    const auto moment =
        KRTimestampReader::zonedTime(KRTimestampReader::zonedPart(*timestamp, kStationCellZonedLength), zonedParser);
    return moment ? NSDate::relativeDate(*moment) : std::string();
}

// Groups the providers in the same way as getWindArrow, so that speed and arrow match; a provider
// added to one switch belongs in the other too.
gfx::Color SpotTableViewCell::getWindspeedTextColor(const Spot& spot) {
    switch (spot.provider()) {
    case kStationCellOwnNetwork:
        return gfx::Color::withRGB255(210, 180, 0);
    case 100:
    case 101:
        return gfx::Color::withRGB255(147, 165, 212);
    default:
        return gfx::Color::whiteColor();
    }
}

// Down is decided before the provider. Without a direction the name is that of a dot, which the
// caller leaves unrotated; a direction of 0 still counts as one and gives an arrow.
std::string SpotTableViewCell::getWindArrow(const Spot& spot) {
    const bool direction = stationCellDirection(spot).has_value();
    if (stationCellStatus(spot) == kStationCellDown) {
        return "cell_down_standard.png";
    }
    switch (spot.provider()) {
    case kStationCellOwnNetwork:
        return direction ? "cell_arrow_premium.png" : "cell_dot_premium.png";
    case 100:
    case 101:
        return direction ? "cell_arrow_nowcast" : "cell_dot_nowcast";
    default:
        return direction ? "cell_arrow_standard.png" : "cell_dot_pdd.png";
    }
}

// A station that is down gets no text here; its picture and the hidden speed tell it apart.
std::string SpotTableViewCell::getStatusMessage(const Spot& spot) {
    return stationCellStatus(spot) == kStationCellLate
               ? fnd::LocalizedStrings::localizedString("Station is late.")
               : std::string();
}
