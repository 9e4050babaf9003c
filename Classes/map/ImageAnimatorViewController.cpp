/*
 * Plays a loop of radar images over the map, with a bar that holds the time, a slider and a play
 * button. loadView reads the image files into memory and builds the controls; a repeating timer
 * then advances animationStep_. Timer, slider and stop all go through animationShowFrame, which
 * keeps image, time, slider and progress in step. Whether the player runs is told by
 * animationTimer_ alone, so pausing and stopping must reset that pointer as well as invalidate the
 * timer.
 */
#include "Classes/map/ImageAnimatorViewController.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Classes/controls/CustomProgressView.h"
#include "Classes/controls/CustomUIButton.h"
#include "Classes/server/KRAPI.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace {

constexpr const char* kFileUrlPrefix = "file://";

std::filesystem::path animatorPathOfUrl(const std::string& url) {
    return url.starts_with(kFileUrlPrefix) ? std::filesystem::path(url.substr(std::strlen(kFileUrlPrefix)))
                                           : std::filesystem::path(url);
}

} // namespace

ImageAnimatorViewController::ImageAnimatorViewController(fnd::Passkey key, const gfx::Rect& frame)
    : ui::View(key, frame) {}

ImageAnimatorViewController::~ImageAnimatorViewController() {
    // The timer's callback holds the player weakly, so a running timer does not keep the player
    // alive; its schedule is ended here.
    if (animationTimer_) {
        animationTimer_->invalidate();
    }
}

std::shared_ptr<ImageAnimatorViewController>
ImageAnimatorViewController::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<ImageAnimatorViewController>(frame);
}

std::vector<std::string>
ImageAnimatorViewController::arrayWithResourcePrefixedURLs(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> urls;
    urls.reserve(paths.size());
    for (const auto& path : paths) {
        urls.push_back(kFileUrlPrefix + path.string());
    }
    return urls;
}

std::shared_ptr<gfx::Image> ImageAnimatorViewController::imageWithColor(const gfx::Color& color) {
    return gfx::Image::filled({1, 1}, color, fnd::Device::scale());
}

std::string ImageAnimatorViewController::className() const {
    return "ImageAnimatorViewController";
}

std::shared_ptr<ImageAnimatorViewController> ImageAnimatorViewController::self() {
    return std::static_pointer_cast<ImageAnimatorViewController>(shared_from_this());
}

void ImageAnimatorViewController::loadView() {
    // Read before the first frame is shown, since animationShowFrame computes the frame's time
    // from it.
    radarTime_ = KRAPI::userDefaults()->doubleForKey("radarTime");
    imageView_ = fnd::make<ui::ImageView>(bounds());
    imageView_->setAlpha(kImageAlpha);
    // A loop needs two frames and a duration. Otherwise the player stays without controls, and the
    // other methods test their pointers for that case.
    if (animationURLs_.size() < 2 || animationFrameDuration_ == 0) {
        return;
    }
    // A URL that occurs several times is read from disk once, yet still gets an entry per frame:
    // a, b, b means two reads and three entries. The index into animationData_ is therefore the
    // frame number.
    std::map<std::string, std::string> seen;
    std::vector<std::string> data;
    for (const auto& url : animationURLs_) {
        auto found = seen.find(url);
        if (found == seen.end()) {
            auto bytes = fnd::AtomicFile::readPrivate(animatorPathOfUrl(url));
            // One unreadable file gives up the whole loop. The members are assigned after the last
            // read, so no half-filled list is left behind.
            if (!bytes) {
                return;
            }
            found = seen.emplace(url, std::move(*bytes)).first;
        }
        data.push_back(found->second);
    }
    animationData_ = std::move(data);
    animationNumFrames_ = static_cast<std::int64_t>(animationURLs_.size());

    addSubview(imageView_);
    // Shown before the controls exist: the progress stays at the start
    // until the user steps or plays.
    animationShowFrame(animationNumFrames_ - 1);
    // The slider's and the label's frames are in the bar's own coordinates, because both become
    // its subviews. The two play buttons are subviews of the player and get their frames from
    // layoutSubviews.
    const double barWidth = controlsWidth();
    // The time takes the bar's upper row; the lower one holds the play
    // button and, beside it, the slider: text over the scrubber would hide
    // where to drag.
    slider_ = fnd::make<ui::Slider>(
        gfx::Rect{kPlayColumnWidth, kRowHeight, barWidth - kPlayColumnWidth - kSliderEndInset, kRowHeight});
    slider_->addTarget(self(), &ImageAnimatorViewController::sliderAction, ui::ControlEvent::ValueChanged);
    slider_->setBackgroundColor(gfx::Color::blackColor());
    // Its track shows how far into the loop the frame shown lies, and where
    // a finger can drag; there is no thumb to hide the frames it passes.
    slider_->setMinimumTrackTintColor(gfx::Color::whiteColor());
    slider_->setMaximumTrackTintColor(gfx::Color::withWhite(1, 0.35));
    slider_->setThumbImage(imageWithColor(gfx::Color::clearColor()));
    // The slider's value is the frame number itself: five frames give a range of 0 to 4.
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(static_cast<double>(animationNumFrames_ - 1));
    slider_->setContinuous(true);
    // At the frame shown, which its track now shows.
    slider_->setValue(static_cast<double>(animationNumFrames_ - 1));

    timeLabel_ = fnd::make<ui::Label>(gfx::Rect{0, 0, barWidth, kRowHeight});
    timeLabel_->setAccessibilityLabel(kTimeLabelAccessibilityLabel);
    // Black as the slider's row is, so that the time reads white on black
    // over any map, as it did when it lay over the slider.
    timeLabel_->setBackgroundColor(gfx::Color::blackColor());
    timeLabel_->setTextColor(gfx::Color::whiteColor());
    timeLabel_->setFont(gfx::Font::boldSystemFont(12));
    timeLabel_->setTextAlignment(gfx::TextAlignment::Center);

    const gfx::Color shade = gfx::Color::withRGB(0, 0, 0, 0.5);
    progressView_ = CustomProgressView::initWithProgressViewStyle(ui::ProgressViewStyle::Default);
    progressView_->setProgress(0);
    progressView_->setTintColor(shade);
    // One black bar around its rows and the play button, however they
    // leave room between them.
    progressView_->setBackgroundColor(gfx::Color::blackColor());
    progressView_->layer().setBorderColor(gfx::Color::blackColor());
    progressView_->layer().setBorderWidth(0.15);
    progressView_->layer().setCornerRadius(10);
    progressView_->layer().setMasksToBounds(true);
    progressView_->addSubview(slider_);
    progressView_->addSubview(timeLabel_);
    addSubview(progressView_);

    // Over the bar, in its lower row.
    playPauseButton_ = CustomUIButton::initWithFrame({});
    playPauseButton_->setTintColor(shade);
    setPlayPauseImage("play");
    if (playPauseButton_->imageView()) {
        playPauseButton_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    }
    playPauseButton_->layer().setBorderColor(gfx::Color::blackColor());
    playPauseButton_->layer().setBorderWidth(0.15);
    playPauseButton_->layer().setCornerRadius(10);
    playPauseButton_->layer().setMasksToBounds(true);
    playPauseButton_->addTarget(self(), &ImageAnimatorViewController::playPauseAction,
                                ui::ControlEvent::TouchDown);
    addSubview(playPauseButton_);

    // A clear button over the visible one, as a larger target for the finger. Both run the same
    // action.
    playPauseButtonTrans_ = fnd::make<ui::Button>(ui::ButtonType::Custom);
    playPauseButtonTrans_->setBackgroundColor(gfx::Color::clearColor());
    playPauseButtonTrans_->addTarget(self(), &ImageAnimatorViewController::playPauseAction,
                                     ui::ControlEvent::TouchDown);
    addSubview(playPauseButtonTrans_);
    // The play buttons and the bar were made without a frame, so they are placed at once.
    layoutSubviews();
}

double ImageAnimatorViewController::controlsWidth() {
    return (fnd::Device::isTablet() ? 575 : 200) + kPlayColumnWidth;
}

// The image fills the player, which lies over the whole map; the controls,
// one bar with the time above and the play button and the slider below,
// stand centred at its foot, clear of the map's credit in the bottom-left
// corner, wherever the map's size now puts that.
void ImageAnimatorViewController::layoutSubviews() {
    const gfx::Rect own = bounds();
    if (imageView_) {
        imageView_->setFrame(own);
    }
    // Before loadView has built the controls, or when it returned early, there is just the image
    // to size.
    if (!playPauseButton_ || !playPauseButtonTrans_ || !progressView_) {
        return;
    }
    const double width = controlsWidth();
    const double barHeight = 2 * kRowHeight;
    // The left edge is rounded to a whole point, so that centring in a map of odd width does not
    // blur the bar.
    const gfx::Rect bar{std::round((own.width() - width) / 2),
                        own.height() - kControlsBottomInset - barHeight, width, barHeight};
    progressView_->setFrame(bar);
    const gfx::Rect play{bar.minX(), bar.minY() + kRowHeight, kPlayButtonWidth, kRowHeight};
    playPauseButton_->setFrame(play);
    // A finger's width around the button, ending short of the slider
    // beside it.
    constexpr double kTouchSide = 44;
    // Reaches 22 points from the button's centre to each side, whatever the row's height.
    playPauseButtonTrans_->setFrame(
        {play.midX() - kTouchSide / 2, play.midY() - kTouchSide / 2, kTouchSide, kTouchSide});
}

gfx::Rect ImageAnimatorViewController::controlsFrame() const {
    if (!progressView_ || !playPauseButtonTrans_) {
        return {};
    }
    // The touch square may reach past the bar, so the bar's frame alone would miss part of what
    // reacts to a finger. Without controls the result is an empty rect.
    return progressView_->frame().unionWith(playPauseButtonTrans_->frame());
}

void ImageAnimatorViewController::setPlayPauseImage(const char* name) {
    if (playPauseButton_) {
        playPauseButton_->setImage(gfx::Image::named(name));
        // The name is compared as text; comparing the two char pointers would compare addresses.
        playPauseButton_->setAccessibilityLabel(std::string_view(name) == "pause" ? kPauseAccessibilityLabel
                                                                                  : kPlayAccessibilityLabel);
    }
}

void ImageAnimatorViewController::startAnimating() {
    // An earlier timer is ended first, or two would advance the same step counter.
    if (animationTimer_) {
        animationTimer_->invalidate();
    }
    const std::weak_ptr<ImageAnimatorViewController> weak = self();
    animationTimer_ = fnd::MainLoop::main().scheduleRepeating(animationFrameDuration_, [weak] {
        if (auto player = weak.lock()) {
            player->animationTimerCallback();
        }
    });
    setPlayPauseImage("pause");
    // The count starts over, so playing after a pause does not continue from the frame where it
    // was paused.
    animationStep_ = 0;
    fnd::NotificationCenter::defaultCenter().postFromSender(kDidStartNotification, shared_from_this());
}

void ImageAnimatorViewController::stopAnimating() {
    if (animationTimer_) {
        animationTimer_->invalidate();
        animationTimer_.reset();
    }
    // A stopped loop rests on its last frame, as it did after loading.
    animationStep_ = animationNumFrames_ - 1;
    animationShowFrame(animationStep_);
    fnd::NotificationCenter::defaultCenter().postFromSender(kDidStopNotification, shared_from_this());
}

void ImageAnimatorViewController::pauseAnimating() {
    // Unlike stopAnimating, this leaves the shown frame as it is and posts no notification.
    if (animationTimer_) {
        animationTimer_->invalidate();
        animationTimer_.reset();
    }
}

bool ImageAnimatorViewController::isAnimating() const {
    return animationTimer_ != nullptr;
}

void ImageAnimatorViewController::animationTimerCallback() {
    // Ignores a tick that still arrives after the timer was dropped.
    if (!isAnimating()) {
        return;
    }
    ++animationStep_;
    const std::int64_t last = animationNumFrames_ - 1;
    // The step may run one past the end: with five frames, step 5 shows frame 4 for one more tick
    // before the loop ends below.
    animationShowFrame(animationStep_ > last ? last : animationStep_ < 0 ? 0 : animationStep_);
    if (animationStep_ >= animationNumFrames_) {
        stopAnimating();
        // A repeat count of 2 gives three runs in all. Each repeat is a full stop and start, so
        // observers get both notifications between runs.
        if (animationRepeatCount_ >= 1) {
            --animationRepeatCount_;
            startAnimating();
        }
    }
}

void ImageAnimatorViewController::animationShowFrame(std::int64_t index) {
    if (index < 0 || index >= animationNumFrames_) {
        return;
    }
    // Frame 2 of five gives 2 / 4 = 0.5. A single frame would divide by zero.
    if (progressView_ && animationNumFrames_ > 1) {
        progressView_->setProgress(static_cast<float>(index) / static_cast<float>(animationNumFrames_ - 1));
    }
    if (slider_) {
        slider_->setValue(static_cast<double>(index));
    }
    // Frame 12 falls on radarTime_, since 12 * 60 - 720 is 0. A frame is 10 minutes, or 15 in mode
    // 1, so frame 0 lies 7200 or 10800 seconds earlier and frame 13 one step later.
    const double minutes = mode_ == 1 ? 15 : 10;
    currentRadarTime_ = radarTime_ + minutes * (static_cast<double>(index) * 60 - 720);
    if (timeLabel_) {
        timeLabel_->setText(
            fnd::DateFormatter(kTimeLabelFormat, fnd::TimeZone::device()).format(currentRadarTime_));
    }
    shownFrame_ = index;
    // The image is decoded anew at each showing; what stays in memory between frames is the file
    // data.
    if (imageView_ && static_cast<std::size_t>(index) < animationData_.size()) {
        imageView_->setImage(gfx::Image::fromData(animationData_[static_cast<std::size_t>(index)]));
    }
}

void ImageAnimatorViewController::setCurrentRadarTimeLabel() {
    if (timeLabel_) {
        // Read afresh from the settings, not from radarTime_. The shown frame does not change, and
        // the next animationShowFrame writes its own time over this text.
        const double newest = KRAPI::userDefaults()->doubleForKey("radarTime");
        timeLabel_->setText(fnd::DateFormatter(kTimeLabelFormat, fnd::TimeZone::device()).format(newest));
    }
}

void ImageAnimatorViewController::playPauseAction(ui::Control&) {
    bool started = false;
    if (isAnimating()) {
        setPlayPauseImage("play");
        pauseAnimating();
    } else {
        setPlayPauseImage("pause");
        startAnimating();
        started = true;
    }
    // The choice is saved under "auto_radar" as 1 for playing and 0 for paused. A pause caused by
    // the slider is not saved.
    KRAPI::sharedKRAPI()->saveSettingsValue(fnd::Value(started ? 1 : 0), "auto_radar");
}

void ImageAnimatorViewController::sliderAction(ui::Control&) {
    setPlayPauseImage("play");
    // Paused first, so that a tick cannot pull the slider away from the finger.
    pauseAnimating();
    if (slider_) {
        // The cast drops the fraction: a drag to 3.7 shows frame 3, and animationShowFrame then
        // sets the slider back to 3.
        animationShowFrame(static_cast<std::int64_t>(slider_->value()));
    }
}

std::shared_ptr<ui::View> ImageAnimatorViewController::hitTest(gfx::Point point) {
    auto hit = ui::View::hitTest(point);
    // The player covers the whole map, so a touch on its empty area or on the image is declined
    // and can reach the map beneath; the controls keep theirs.
    if (hit.get() == this || hit == imageView_) {
        return nullptr;
    }
    return hit;
}
