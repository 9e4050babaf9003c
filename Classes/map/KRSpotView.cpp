/*
 * Builds a marker from an arrow image, a plate and a number label, then restyles those same three
 * views on each update. updateSpot() first picks a symbol, turn and number from the spot's facts,
 * and afterwards overrides parts of that choice according to the display flags and the map
 * screen's mode, so its later blocks win over its earlier ones. pictureKey() reads the finished
 * views back into a byte string, which changes when their look does. The subviews must exist
 * before either runs, which initWithDataManager() sees to.
 */
#include "Classes/map/KRSpotView.h"

#include <cmath>
#include <numbers>

#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRObservation.h"
#include "Classes/server/KRSpot.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr const char* kSpotViewNowcastMode = "nowcast";

const gfx::Color kSpotViewNetworkGold = gfx::Color::withRGB255(210, 180, 0);
const gfx::Color kSpotViewNowcastBlue = gfx::Color::withRGB255(147, 165, 212);

// Read afresh at each test: the screen may change its mode between two
// updates of the same marker.
bool spotViewInNowcastMode() {
    // Without an app delegate or a map screen the marker counts as outside nowcast mode and takes
    // the ordinary symbols.
    const auto app = AppDelegate::sharedDelegate();
    if (!app || !app->mapSearchViewController()) {
        return false;
    }
    return app->mapSearchViewController()->mode() == kSpotViewNowcastMode;
}

bool isVirtualSpotType(std::uint64_t type) {
    return type == KRSpot::NowcastPoint || type == KRSpot::UserDefinedSpot;
}

} // namespace

// The base starts with no annotation; updateSpot() sets it. The subview pointers are still null
// after construction alone.
KRSpotView::KRSpotView(fnd::Passkey key, std::shared_ptr<KRAPI> dataManager, std::string reuseIdentifier)
    : maps::AnnotationView(key, nullptr, std::move(reuseIdentifier)), dataManager_(std::move(dataManager)) {}

KRSpotView::~KRSpotView() = default;

std::shared_ptr<KRSpotView> KRSpotView::initWithDataManager(std::shared_ptr<KRAPI> dataManager,
                                                            std::string reuseIdentifier) {
    auto view = fnd::make<KRSpotView>(std::move(dataManager), std::move(reuseIdentifier));
    // Has to follow construction at once: updateSpot() and pictureKey() dereference the subviews
    // without a null check.
    view->buildSubviews();
    return view;
}

std::string KRSpotView::className() const {
    return "KRSpotView";
}

void KRSpotView::buildSubviews() {
    // The 30 by 30 frame is centred on the origin, and the arrow's centre at (15, 15) is the
    // middle of it, so a turn pivots on the marker's own centre.
    setFrame({-15, -15, 30, 30});
    setCanShowCallout(false);
    setRightCalloutAccessoryView(ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure));

    windDirectionArrow_ = fnd::make<ui::ImageView>(gfx::Rect(0, 0, 30, 30));
    windDirectionArrow_->setCenter({15, 15});

    // Plate and label share the arrow's centre line: 7.5 + 15 / 2 and 5 + 20 / 2 both give 15.
    // They start at x = 25 and reach past the marker's 30-point width.
    windSpeedLabelBackground_ = fnd::make<ui::ImageView>(gfx::Rect(25, 7.5, 27, 15));
    windSpeedLabelBackground_->setImage(gfx::Image::named("map_arrow_outlet.png"));

    windSpeedLabel_ = fnd::make<ui::Label>(gfx::Rect(25, 5, 25, 20));
    windSpeedLabel_->setFont(gfx::Font::boldSystemFont(13));
    windSpeedLabel_->setTextAlignment(gfx::TextAlignment::Center);
    windSpeedLabel_->setBackgroundColor(gfx::Color::clearColor());
    windSpeedLabel_->setShadowColor(gfx::Color::withRGB(0, 0, 0, 0.8));
    windSpeedLabel_->setShadowOffset({1, 1});

    // The label is added last so that the number is drawn over its plate.
    addSubview(windDirectionArrow_);
    addSubview(windSpeedLabelBackground_);
    addSubview(windSpeedLabel_);
}

std::optional<std::int32_t> KRSpotView::roundedAverage(double average) {
    // Rounding comes first because the conversion cuts off the fraction: 4.6 becomes 5.0 and then
    // 5, where a cut alone would give 4.
    return fnd::WholeNumber::towardZero(std::round(average));
}

void KRSpotView::setSymbol(const std::string& imageName) {
    // The name is kept beside the image because pictureKey() includes it.
    symbolImageName_ = imageName;
    windDirectionArrow_->setImage(gfx::Image::named(imageName));
}

void KRSpotView::setTurned(bool turned, double degrees) {
    // The transform is replaced, not added to, so repeated updates don't accumulate turns; 90
    // degrees becomes pi / 2. The identity clears a turn left by an earlier spot.
    windDirectionArrow_->setTransform(turned
                                          ? gfx::AffineTransform::rotation(degrees / 180.0 * std::numbers::pi)
                                          : gfx::AffineTransform::identity());
}

void KRSpotView::setLabelShown(bool shown) {
    windSpeedLabel_->setHidden(!shown);
    windSpeedLabelBackground_->setHidden(!shown);
}

void KRSpotView::updateSpot(const std::shared_ptr<KRSpot>& spot) {
    if (!spot) {
        KR_REPORT_ASSERT("The marker was given no spot.");
    }
    if (!dataManager_) {
        KR_REPORT_ASSERT("The marker has no data manager.");
    }
    setAnnotation(spot);

    // A missing spot or observation yields zeros and empty optionals here, so the steps below need
    // no further null checks.
    const std::uint64_t type = spot ? spot->type() : 0;
    const std::uint64_t provider = spot ? spot->provider() : 0;
    const std::uint64_t status = spot ? spot->spotStatus() : 0;
    const std::shared_ptr<KRObservation> observation = spot ? spot->observation() : nullptr;
    const std::optional<double> direction = observation ? observation->directionInDegree() : std::nullopt;
    const std::optional<double> averageInMPS = observation ? observation->averageInMPS() : std::nullopt;
    const auto average = averageInMPS ? roundedAverage(*averageInMPS) : std::nullopt;
    const bool virtualSpot = isVirtualSpotType(type);
    const bool ownNetwork = provider == KRSpot::kOwnNetworkProvider;
    const bool eitherFlag = showWeatherStations_ || showVirtualStations_;
    const double degrees = direction.value_or(0);

    // The first match wins. Down precedes the direction tests, so a station that is down shows no
    // arrow even if its last observation has a direction. Own network precedes the virtual types,
    // and Late picks a symbol only where there is no direction: a late station with one keeps its
    // arrow and is merely faded further down.
    if (!spotViewInNowcastMode()) {
        if (status == KRSpot::Down) {
            setSymbol(showWeatherStations_ ? "map_arrow_down.png" : "ws_square.png");
            setTurned(false, 0);
        } else if (direction && ownNetwork) {
            setSymbol(showWeatherStations_ ? "map_arrow_premium.png" : "tl_square.png");
            setTurned(eitherFlag, degrees);
        } else if (direction && virtualSpot) {
            setSymbol(showVirtualStations_ ? "cell_arrow_nowcast" : "vs_square.png");
            // Either flag allows the turn at this point; the visibility block below takes it back
            // from a virtual spot whose own flag is off.
            setTurned(eitherFlag, degrees);
        } else if (direction) {
            setSymbol(showWeatherStations_ ? "map_arrow_standard.png" : "ws_square.png");
            setTurned(eitherFlag, degrees);
        } else if (ownNetwork) {
            setSymbol(showWeatherStations_ ? "map_dot_premium.png" : "tl_square.png");
            setTurned(false, 0);
        } else if (status == KRSpot::Late) {
            setSymbol(showWeatherStations_ ? "map_dot_pdd.png" : "ws_square.png");
            setTurned(false, 0);
        } else {
            setSymbol(showWeatherStations_ ? "map_dot_pdd_late.png" : "ws_square.png");
            setTurned(false, 0);
        }
    } else {
        if (showVirtualStations_ && virtualSpot) {
            setSymbol("cell_arrow_nowcast");
        } else {
            setSymbol(ownNetwork ? "tl_square.png" : "ws_square.png");
        }
        // Only virtual spots turn in nowcast mode. One without a direction has degrees 0 and so
        // stays upright.
        setTurned(eitherFlag && virtualSpot, degrees);
    }

    if (average) {
        windSpeedLabel_->setText(fnd::format("%d", *average));
        setLabelShown(true);
        // The mode is tested before network and type, so in nowcast mode even an own-network
        // number is white, not gold.
        if (spotViewInNowcastMode()) {
            windSpeedLabel_->setTextColor(gfx::Color::whiteColor());
        } else if (ownNetwork) {
            windSpeedLabel_->setTextColor(kSpotViewNetworkGold);
        } else if (virtualSpot) {
            windSpeedLabel_->setTextColor(kSpotViewNowcastBlue);
        } else {
            windSpeedLabel_->setTextColor(gfx::Color::whiteColor());
        }
    } else {
        // Clearing the text keeps a previous spot's number from lingering in the label and in the
        // picture key.
        windSpeedLabel_->setText("");
        setLabelShown(false);
    }

    // Set on every update, so a marker that was faded for a late spot returns to full opacity for
    // the next one.
    const double alpha = status == KRSpot::Late ? kLateAlpha : 1.0;
    windDirectionArrow_->setAlpha(alpha);
    windSpeedLabelBackground_->setAlpha(alpha);
    windSpeedLabel_->setAlpha(alpha);

    const bool virtualOrNowcast = virtualSpot || spotViewInNowcastMode();
    if (virtualOrNowcast) {
        // With virtual stations switched off, every spot handled here becomes a plain square
        // without turn or number, ordinary stations in nowcast mode included. With them on, an
        // ordinary station keeps its square but loses the number, and a virtual spot keeps its
        // arrow and number.
        if (!showVirtualStations_) {
            setSymbol("vs_square.png");
            setTurned(false, 0);
            setLabelShown(false);
        } else if (!virtualSpot) {
            setTurned(false, 0);
            setLabelShown(false);
        }
    } else if (type == KRSpot::WeatherStation && !showWeatherStations_) {
        setTurned(false, 0);
        setLabelShown(false);
    }
    // Has to come after setLabelShown(true), which reveals plate and number together: here the
    // number stays and only its plate goes.
    if (virtualSpot || spotViewInNowcastMode()) {
        windSpeedLabelBackground_->setHidden(true);
    }
    // Last, so that an average still present in the observation can't bring the number back for a
    // station that is down.
    if (status == KRSpot::Down) {
        setLabelShown(false);
    }
}

namespace {

// The key is compared, never shown: the facts go in as raw bytes, which is
// cheap enough for every marker in every frame.
template <typename... Numbers> void appendSpotViewKeyBytes(std::string& key, Numbers... numbers) {
    (key.append(reinterpret_cast<const char*>(&numbers), sizeof(numbers)), ...);
}

// Hidden state, opacity, turn and frame go in for each subview, so hiding the plate alone already
// gives a new key.
void appendSpotViewPictureFacts(std::string& key, const ui::View& view) {
    const gfx::AffineTransform& turn = view.transform();
    const gfx::Rect frame = view.frame();
    appendSpotViewKeyBytes(key, view.isHidden(), view.alpha(), turn.a, turn.b, turn.c, turn.d, frame.minX(),
                           frame.minY(), frame.width(), frame.height());
}

} // namespace

std::string KRSpotView::pictureKey() const {
    // Read from the subviews as they stand, so that a change made to them
    // from outside also has the picture drawn again.
    std::string key;
    // Only spares reallocations while the key is put together; a longer key still grows as needed.
    key.reserve(320);
    // The subview count is included so that adding or removing a view changes the key as well.
    appendSpotViewKeyBytes(key, subviews().size(), alpha(), bounds().width(), bounds().height());
    for (const auto* image : {windDirectionArrow_.get(), windSpeedLabelBackground_.get()}) {
        appendSpotViewPictureFacts(key, *image);
        // The image's address stands for its content, which catches an image set directly on the
        // view, past setSymbol(). It also means a key is comparable only within the running
        // process.
        appendSpotViewKeyBytes(key, static_cast<const void*>(image->image().get()));
    }
    appendSpotViewPictureFacts(key, *windSpeedLabel_);
    const gfx::Color& colour = windSpeedLabel_->textColor();
    appendSpotViewKeyBytes(key, colour.red(), colour.green(), colour.blue(), colour.alpha());
    key += symbolImageName_;
    // The separator keeps name and number apart: without it "a1" with "2" and "a" with "12" would
    // both end in "a12".
    key += '|';
    key += windSpeedLabel_->text();
    return key;
}

void KRSpotView::setSelected(bool selected, bool animated) {
    // Deselecting is dropped as well as selecting, so the marker stays in whichever state it had
    // when the flag was set.
    if (preventSelectionChange_) {
        return;
    }
    maps::AnnotationView::setSelected(selected, animated);
}
