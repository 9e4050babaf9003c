#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/ProgressHUDTypes.h"
#include "platform/ui/View.h"

namespace fnd {
class Timer;
}
namespace gfx {
class Image;
}
namespace ui {
class ImageView;
class Label;
class Window;
} // namespace ui

namespace kit {

class SpinnerView;

// The shared progress overlay: one at a time, over the key window, above the
// screens. It shows a spinner (with or without a status text), a success
// sign, an error sign or a given image with a text; the success, error and
// image displays go by themselves after a time that grows with the text.
// A new show replaces what is shown; dismiss() fades a spinner out on the
// main loop's clock (it is invisible at once and leaves the window when the
// fade ends). A success, error or image display is a message for the user
// and keeps its time: screens dismiss when their own loading ends, and a
// screen's reply arriving in the background must not wipe another screen's
// "Login Success" before anyone could read it.
//
// Every change is kept in a bounded history (the last kHistoryLimit), so
// tests can read what was shown even after it went.
//
// Shows and dismissals asked for on another thread are carried to the main
// thread; everything else is main thread only. Without a key window the
// state and history still change; the overlay joins the key window at the
// next show.
class ProgressHUD : public ui::View {
public:
    static void show(ProgressHUDMaskType maskType = ProgressHUDMaskType::None);
    static void showWithStatus(std::string status, ProgressHUDMaskType maskType = ProgressHUDMaskType::None);
    static void showSuccessWithStatus(std::string status);
    static void showErrorWithStatus(std::string status);
    // A success display with an image of the caller's (a missing image shows
    // the success sign).
    static void showImage(std::shared_ptr<const gfx::Image> image, std::string status);
    // Nothing happens when nothing or a message is shown.
    static void dismiss();

    static bool isVisible();
    static ProgressHUDRecord state();
    // Oldest first; each show and each dismissal (a Hidden record).
    static std::vector<ProgressHUDRecord> history();
    static void clearHistory();
    // How long a success, error or image display stays: half a second plus
    // 60 ms a character, within 1.5 and 5 seconds.
    static double displayDurationForStatus(const std::string& status);
    // The overlay's view, for renders; null before the first show.
    static std::shared_ptr<ProgressHUD> overlay();
    // Tests: hides the overlay at once and forgets the history.
    static void resetForTests();

    static constexpr std::size_t kHistoryLimit = 64;
    static constexpr double kFadeDuration = 0.15;

    explicit ProgressHUD(fnd::Passkey);
    ~ProgressHUD() override;

    std::string className() const override;
    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

    // The box in the middle, in the overlay's coordinates.
    gfx::Rect boxFrame() const;

private:
    static ProgressHUD& shared();
    void present(ProgressHUDDisplay display, std::string status, ProgressHUDMaskType maskType,
                 std::shared_ptr<const gfx::Image> image);
    void hide();
    void record(ProgressHUDDisplay display);
    void attachToKeyWindow();
    void scheduleAutomaticDismissal();

    ProgressHUDDisplay display_ = ProgressHUDDisplay::Hidden;
    std::string status_;
    ProgressHUDMaskType maskType_ = ProgressHUDMaskType::None;
    std::deque<ProgressHUDRecord> history_;
    std::shared_ptr<ui::View> box_;
    std::shared_ptr<SpinnerView> spinner_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<fnd::Timer> dismissTimer_;
    unsigned long fadeToken_ = 0;
};

} // namespace kit
