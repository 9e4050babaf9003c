#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}
namespace gfx {
class Color;
class Image;
} // namespace gfx
namespace ui {
class Button;
class Control;
class ImageView;
class Label;
class Slider;
} // namespace ui
class CustomProgressView;
class CustomUIButton;

// The radar or satellite loop player laid over the map: one frame at a time
// at 60 % opacity, a play/pause button, and a progress bar that shows the
// time of the frame over a slider that scrubs through the frames. Playing shows
// the next frame every animationFrameDuration seconds; a run ends on the
// newest frame and starts again while repeats remain.
//
// Posts "ImageAnimatorDidStartNotification" and
// "ImageAnimatorDidStopNotification" with itself as the sender.
//
// Main thread only.
class ImageAnimatorViewController : public ui::View {
public:
    static constexpr const char* kDidStartNotification = "ImageAnimatorDidStartNotification";
    static constexpr const char* kDidStopNotification = "ImageAnimatorDidStopNotification";
    static constexpr double kImageAlpha = 0.6;
    static constexpr const char* kTimeLabelFormat = "dd MMMM hh:mm a";
    static constexpr const char* kTimeLabelAccessibilityLabel = "radar_time";
    // The button draws only an image; its label names what a tap does now.
    static constexpr const char* kPlayAccessibilityLabel = "radar_play";
    static constexpr const char* kPauseAccessibilityLabel = "radar_pause";
    // The height of the bar's rows: the time above, the play button and
    // the slider below.
    static constexpr double kRowHeight = 30;
    // The play button at the left end of the lower row, and its column.
    static constexpr double kPlayButtonWidth = 35;
    static constexpr double kPlayColumnWidth = 40;
    // The slider's track ends short of the bar's rounded right end.
    static constexpr double kSliderEndInset = 10;
    // Between the player's foot and its controls: room for the map's credit
    // line under them.
    static constexpr double kControlsBottomInset = 24;

    explicit ImageAnimatorViewController(fnd::Passkey, const gfx::Rect& frame = {});
    ~ImageAnimatorViewController() override;

    static std::shared_ptr<ImageAnimatorViewController> initWithFrame(const gfx::Rect& frame);
    // File paths to file URLs ("file://" + path), in the same order.
    static std::vector<std::string>
    arrayWithResourcePrefixedURLs(const std::vector<std::filesystem::path>& paths);
    // A 1 by 1 point image of the colour.
    static std::shared_ptr<gfx::Image> imageWithColor(const gfx::Color& color);

    std::string className() const override;

    const std::vector<std::string>& animationURLs() const { return animationURLs_; }
    void setAnimationURLs(std::vector<std::string> urls) { animationURLs_ = std::move(urls); }
    double animationFrameDuration() const { return animationFrameDuration_; }
    void setAnimationFrameDuration(double seconds) { animationFrameDuration_ = seconds; }
    std::int64_t animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(std::int64_t count) { animationRepeatCount_ = count; }
    // 1: satellite (15 minutes a frame); anything else radar (10 minutes).
    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }

    const std::vector<std::string>& animationData() const { return animationData_; }
    std::int64_t animationNumFrames() const { return animationNumFrames_; }
    std::int64_t animationStep() const { return animationStep_; }
    const std::shared_ptr<fnd::Timer>& animationTimer() const { return animationTimer_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Slider>& slider() const { return slider_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<CustomUIButton>& playPauseButton() const { return playPauseButton_; }
    const std::shared_ptr<ui::Button>& playPauseButtonTrans() const { return playPauseButtonTrans_; }
    const std::shared_ptr<CustomProgressView>& progressView() const { return progressView_; }
    double radarTime() const { return radarTime_; }
    double currentRadarTime() const { return currentRadarTime_; }
    // The index of the frame on screen; -1 before the first.
    std::int64_t shownFrame() const { return shownFrame_; }

    // Builds the image view and, when the frames can be read, the controls.
    void loadView();

    void startAnimating();
    void stopAnimating();
    void pauseAnimating();
    bool isAnimating() const;
    void animationShowFrame(std::int64_t index);
    void animationTimerCallback();
    void setCurrentRadarTimeLabel();

    void playPauseAction(ui::Control& sender);
    void sliderAction(ui::Control& sender);
    void layoutSubviews() override;
    // Where the controls stand, in the player's coordinates; empty before
    // they are built.
    gfx::Rect controlsFrame() const;
    // Touches on the player's own surface go through to the map.
    std::shared_ptr<ui::View> hitTest(gfx::Point point) override;

private:
    std::shared_ptr<ImageAnimatorViewController> self();
    // The bar's width on this device.
    static double controlsWidth();
    void setPlayPauseImage(const char* name);

    std::vector<std::string> animationURLs_;
    double animationFrameDuration_ = 0;
    std::int64_t animationRepeatCount_ = 0;
    int mode_ = 0;
    std::vector<std::string> animationData_;
    std::int64_t animationNumFrames_ = 0;
    std::int64_t animationStep_ = 0;
    std::int64_t shownFrame_ = -1;
    std::shared_ptr<fnd::Timer> animationTimer_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Slider> slider_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<CustomUIButton> playPauseButton_;
    std::shared_ptr<ui::Button> playPauseButtonTrans_;
    std::shared_ptr<CustomProgressView> progressView_;
    double radarTime_ = 0;
    double currentRadarTime_ = 0;
};
