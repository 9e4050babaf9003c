/*
 * Runs one overlay for the whole process. The static show calls and dismiss() are carried to the
 * main thread and end in present() or hide() on the shared instance. present() replaces whatever
 * is showing; a progress display then stays until it is dismissed or replaced, while the others
 * also set a timer that hides them. display_ changes at once, although the fade goes on, and
 * fadeToken_ tells an old fade's completion that a newer change has overtaken it. Both methods add
 * to a bounded history, from which state() normally answers.
 */
#include "platform/kit/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/kit/SpinnerView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

// The minimum applies to both sides of the box: a spinner without text needs 37 + 2 * 12 = 61 and
// still gets 100 by 100.
constexpr double kHudMinimumSide = 100;
constexpr double kHudMaximumTextWidth = 200;
constexpr double kHudPadding = 12;
constexpr double kHudSpinnerSide = 37;
constexpr double kHudSignSide = 28;
constexpr double kHudCornerRadius = 10;
const gfx::Color kHudBoxColor = gfx::Color::withWhite(0, 0.8);

// The white tick and cross of the success and error displays, drawn once
// per screen scale.
std::shared_ptr<const gfx::Image> hudSign(ProgressHUDDisplay display) {
    // Kept without a lock, since the show calls reach this through present() on the main thread.
    static std::shared_ptr<const gfx::Image> success, error;
    static double madeForScale = 0;
    const double scale = fnd::Device::scale();
    // Signs drawn for another scale would look blurred or be needlessly large, so both are dropped
    // and drawn again when next needed.
    if (madeForScale != scale) {
        success.reset();
        error.reset();
        madeForScale = scale;
    }
    // Whatever is not Error gets the tick, including an Image display that came without an image.
    auto& sign = display == ProgressHUDDisplay::Error ? error : success;
    if (!sign) {
        gfx::ImageContext canvas({kHudSignSide, kHudSignSide}, scale);
        gfx::DrawingContext& context = canvas.context();
        context.setStrokeColor(gfx::Color::whiteColor());
        context.setLineWidth(3);
        context.setLineCap(gfx::LineCap::Round);
        context.setLineJoin(gfx::LineJoin::Round);
        context.beginPath();
        if (display == ProgressHUDDisplay::Error) {
            context.moveTo({5, 5});
            context.lineTo({23, 23});
            context.moveTo({23, 5});
            context.lineTo({5, 23});
        } else {
            context.moveTo({4, 15});
            context.lineTo({11, 22});
            context.lineTo({24, 6});
        }
        context.strokePath();
        sign = canvas.makeImage();
    }
    return sign;
}

// Screens change the overlay on the main thread; a change asked for on
// another thread is carried there instead of touching views off it.
void hudOnMainThread(std::function<void()> change) {
    // On the main thread the change is complete when the call returns, so state() shows it at
    // once; from another thread it comes later.
    if (fnd::MainLoop::main().isMainThread()) {
        change();
    } else {
        fnd::MainLoop::main().post(std::move(change));
    }
}

} // namespace

ProgressHUD::ProgressHUD(fnd::Passkey key) : ui::View(key) {
    setOpaque(false);
    setAccessibilityLabel("progress overlay");
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    box_ = fnd::make<ui::View>();
    box_->setBackgroundColor(kHudBoxColor);
    box_->layer().setCornerRadius(kHudCornerRadius);
    addSubview(box_);
    spinner_ = fnd::make<SpinnerView>(gfx::Rect(0, 0, kHudSpinnerSide, kHudSpinnerSide));
    spinner_->setLineWidth(3);
    box_->addSubview(spinner_);
    imageView_ = fnd::make<ui::ImageView>();
    box_->addSubview(imageView_);
    label_ = fnd::make<ui::Label>();
    label_->setTextColor(gfx::Color::whiteColor());
    label_->setFont(gfx::Font::boldSystemFont(16));
    label_->setTextAlignment(gfx::TextAlignment::Center);
    // Zero means no limit on lines; layoutSubviews() sets the width at which the text wraps.
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    box_->addSubview(label_);
    setHidden(true);
}

ProgressHUD::~ProgressHUD() = default;

std::string ProgressHUD::className() const {
    return "ProgressHUD";
}

ProgressHUD& ProgressHUD::shared() {
    // Never destroyed: a view torn down after the rest of the process would
    // reach for services that are gone.
    static auto* const instance = new std::shared_ptr<ProgressHUD>(fnd::make<ProgressHUD>());
    return **instance;
}

std::shared_ptr<ProgressHUD> ProgressHUD::overlay() {
    // shared_from_this() yields a pointer to the base view. The cast holds because shared() makes
    // the object as a ProgressHUD.
    return std::static_pointer_cast<ProgressHUD>(shared().shared_from_this());
}

// ---- showing ---------------------------------------------------------------------------------

void ProgressHUD::show(ProgressHUDMaskType maskType) {
    hudOnMainThread([maskType] { shared().present(ProgressHUDDisplay::Progress, {}, maskType, nullptr); });
}

void ProgressHUD::showWithStatus(std::string status, ProgressHUDMaskType maskType) {
    // A posted change may run after this call has returned, so the closure owns the text; mutable
    // lets it move the text on to present().
    hudOnMainThread([status = std::move(status), maskType]() mutable {
        shared().present(ProgressHUDDisplay::Progress, std::move(status), maskType, nullptr);
    });
}

void ProgressHUD::showSuccessWithStatus(std::string status) {
    hudOnMainThread([status = std::move(status)]() mutable {
        shared().present(ProgressHUDDisplay::Success, std::move(status), ProgressHUDMaskType::None, nullptr);
    });
}

void ProgressHUD::showErrorWithStatus(std::string status) {
    hudOnMainThread([status = std::move(status)]() mutable {
        shared().present(ProgressHUDDisplay::Error, std::move(status), ProgressHUDMaskType::None, nullptr);
    });
}

void ProgressHUD::showImage(std::shared_ptr<const gfx::Image> image, std::string status) {
    hudOnMainThread([image = std::move(image), status = std::move(status)]() mutable {
        shared().present(ProgressHUDDisplay::Image, std::move(status), ProgressHUDMaskType::None,
                         std::move(image));
    });
}

void ProgressHUD::dismiss() {
    hudOnMainThread([] {
        // Ends a progress display and nothing else: after show() and showSuccessWithStatus(), a
        // late dismiss() leaves the success message to its own timer. The test is inside the
        // closure so that it sees the display current when it runs.
        if (shared().display_ == ProgressHUDDisplay::Progress) {
            shared().hide();
        }
    });
}

bool ProgressHUD::isVisible() {
    return shared().display_ != ProgressHUDDisplay::Hidden;
}

ProgressHUDRecord ProgressHUD::state() {
    const ProgressHUD& hud = shared();
    // The newest record is the present state, unless a test cleared them.
    if (!hud.history_.empty()) {
        return hud.history_.back();
    }
    // hide() leaves status_ in place, so the text is blanked here for a hidden overlay, as
    // record() does. The time is 0 because no record supplies one.
    const bool shown = hud.display_ != ProgressHUDDisplay::Hidden;
    return {hud.display_, shown ? hud.status_ : std::string(), hud.maskType_, 0};
}

std::vector<ProgressHUDRecord> ProgressHUD::history() {
    const ProgressHUD& hud = shared();
    return {hud.history_.begin(), hud.history_.end()};
}

void ProgressHUD::clearHistory() {
    shared().history_.clear();
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx and are skipped: the two
// bytes C3 A9 count as one character.
double ProgressHUD::displayDurationForStatus(const std::string& status) {
    // Characters, not bytes: a long text in another script stays as long.
    const auto characters = std::count_if(
        status.begin(), status.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    // Ten characters come to 1.1 and are raised to 1.5 seconds, 40 give 2.9, and from 75 on the
    // limit of 5 holds.
    return std::clamp(0.5 + 0.06 * static_cast<double>(characters), 1.5, 5.0);
}

// Goes back to the idle state at once, with no fade and no record of the change.
void ProgressHUD::resetForTests() {
    ProgressHUD& hud = shared();
    if (hud.dismissTimer_) {
        hud.dismissTimer_->invalidate();
        hud.dismissTimer_.reset();
    }
    // A fade still running finds its token outdated and leaves the reset overlay alone.
    ++hud.fadeToken_;
    hud.display_ = ProgressHUDDisplay::Hidden;
    hud.status_.clear();
    hud.maskType_ = ProgressHUDMaskType::None;
    hud.spinner_->stopAnimating();
    hud.removeFromSuperview();
    hud.setHidden(true);
    hud.setAlpha(1);
    hud.history_.clear();
}

void ProgressHUD::present(ProgressHUDDisplay display, std::string status, ProgressHUDMaskType maskType,
                          std::shared_ptr<const gfx::Image> image) {
    const auto protector = shared_from_this();
    // The timer of an earlier message would otherwise hide the new display too soon.
    if (dismissTimer_) {
        dismissTimer_->invalidate();
        dismissTimer_.reset();
    }
    ++fadeToken_;
    display_ = display;
    status_ = std::move(status);
    maskType_ = maskType;
    // Must follow the assignments above, because record() reads the text and the mask from the
    // members.
    record(display);

    label_->setText(status_);
    label_->setHidden(status_.empty());
    if (display == ProgressHUDDisplay::Progress) {
        imageView_->setHidden(true);
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
        imageView_->setImage(display == ProgressHUDDisplay::Image && image ? std::move(image)
                                                                           : hudSign(display));
        imageView_->setHidden(false);
    }
    // A clear mask takes touches without showing anything; no mask lets them through.
    setUserInteractionEnabled(maskType != ProgressHUDMaskType::None);
    // An overtaken hide() has set alpha to 0, and a finished one has hidden the view; both are
    // undone here.
    setAlpha(1);
    setHidden(false);
    attachToKeyWindow();
    setNeedsLayout();
    // The box depends on the text and the icon, and the mask is painted by drawRect(), so a reused
    // overlay needs both passes.
    setNeedsDisplay();
    if (display != ProgressHUDDisplay::Progress) {
        scheduleAutomaticDismissal();
    }
}

// The timer calls hide() directly, since dismiss() acts on a progress display alone. The weak
// pointer keeps the timer from owning the overlay.
void ProgressHUD::scheduleAutomaticDismissal() {
    std::weak_ptr<ui::View> weak = weak_from_this();
    dismissTimer_ = fnd::MainLoop::main().scheduleOnce(displayDurationForStatus(status_), [weak] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
            self->hide();
        }
    });
}

void ProgressHUD::attachToKeyWindow() {
    const auto window = ui::Application::shared().keyWindow();
    // Without a key window the overlay is not placed, but present() has already changed display_
    // and added its record.
    if (!window) {
        return;
    }
    // The key window may be another one than at the last showing, in which case the overlay moves
    // to it.
    if (superview() != window) {
        window->addSubview(shared_from_this());
    }
    setFrame(window->bounds());
    window->bringSubviewToFront(shared_from_this());
    // An alert stays above the overlay.
    window->setNeedsLayout();
}

void ProgressHUD::hide() {
    // A second call during or after the fade adds no record and starts no new fade.
    if (display_ == ProgressHUDDisplay::Hidden) {
        return;
    }
    const auto protector = shared_from_this();
    if (dismissTimer_) {
        dismissTimer_->invalidate();
        dismissTimer_.reset();
    }
    // From here isVisible() is false and touches pass through, although the box is still fading.
    display_ = ProgressHUDDisplay::Hidden;
    record(ProgressHUDDisplay::Hidden);
    setUserInteractionEnabled(false);
    const unsigned long token = ++fadeToken_;
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(
        kFadeDuration, ui::AnimationOptions{.label = "progress overlay"}, [this] { setAlpha(0); },
        [weak, token](bool) {
            auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
            // If present() ran during the fade, going on would stop its spinner and remove the
            // overlay it has just shown.
            if (!self || self->fadeToken_ != token) {
                return;
            }
            self->spinner_->stopAnimating();
            self->setHidden(true);
            // Alpha is restored after hiding, so the box does not flash up at the end of the fade.
            self->setAlpha(1);
            self->removeFromSuperview();
        });
}

void ProgressHUD::record(ProgressHUDDisplay display) {
    // A hidden record has no text but keeps the mask of the display that ended.
    history_.push_back({display, display == ProgressHUDDisplay::Hidden ? std::string() : status_, maskType_,
                        fnd::Clock::monotonic()});
    // The oldest records go first, so the back stays the newest, as state() expects.
    while (history_.size() > kHistoryLimit) {
        history_.pop_front();
    }
}

// ---- layout and drawing ----------------------------------------------------------------------

gfx::Rect ProgressHUD::boxFrame() const {
    return box_->frame();
}

void ProgressHUD::layoutSubviews() {
    // During the fade display_ is already Hidden while the spinner still turns; asking the spinner
    // too keeps the box from changing size as it fades.
    const bool spinning = display_ == ProgressHUDDisplay::Progress || spinner_->isAnimating();
    const gfx::Size iconSize = spinning              ? gfx::Size(kHudSpinnerSide, kHudSpinnerSide)
                               : imageView_->image() ? imageView_->image()->size()
                                                     : gfx::Size(kHudSignSide, kHudSignSide);
    gfx::Size textSize{0, 0};
    if (!status_.empty()) {
        textSize = label_->sizeThatFits({kHudMaximumTextWidth, 1000});
        // Rounded up so that a fraction of a unit does not cut the text or wrap it again.
        textSize.width = std::min(std::ceil(textSize.width), kHudMaximumTextWidth);
        textSize.height = std::ceil(textSize.height);
    }
    // With the spinner and a text of 120 by 20, the width is 120 + 24 = 144. The content is 37 + 6
    // + 20 = 63 high, 87 with padding, so the height becomes 100. The icon then starts at 19 and
    // the text at 62.
    const double width =
        std::max({kHudMinimumSide, textSize.width + 2 * kHudPadding, iconSize.width + 2 * kHudPadding});
    const double contentHeight = iconSize.height + (status_.empty() ? 0 : kHudPadding / 2 + textSize.height);
    const double height = std::max(kHudMinimumSide, contentHeight + 2 * kHudPadding);
    const gfx::Rect b = bounds();
    box_->setFrame({std::round(b.midX() - width / 2), std::round(b.midY() - height / 2), width, height});

    const double top = std::round((height - contentHeight) / 2);
    const gfx::Rect iconFrame{std::round((width - iconSize.width) / 2), top, iconSize.width, iconSize.height};
    // Spinner and image share one place, because present() runs the one or shows the other.
    spinner_->setFrame(iconFrame);
    imageView_->setFrame(iconFrame);
    label_->setFrame({std::round((width - textSize.width) / 2), top + iconSize.height + kHudPadding / 2,
                      textSize.width, textSize.height});
}

void ProgressHUD::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    switch (maskType_) {
    case ProgressHUDMaskType::Black:
        context.setFillColor(gfx::Color::withWhite(0, 0.5));
        context.fillRect(rect);
        break;
    case ProgressHUDMaskType::Gradient: {
        auto guard = context.savedState();
        context.clipToRect(rect);
        const gfx::Point c = bounds().center();
        // Half the diagonal, so the darkest tone is reached at the corners: about 288 for bounds
        // of 320 by 480.
        const double radius = std::hypot(bounds().width(), bounds().height()) / 2;
        context.drawRadialGradient(
            gfx::Gradient({gfx::Color::withWhite(0, 0), gfx::Color::withWhite(0, 0.75)}), c, 0, c, radius,
            gfx::GradientExtend::AfterEnd);
        break;
    }
    case ProgressHUDMaskType::None:
    case ProgressHUDMaskType::Clear:
        break;
    }
}

std::string ProgressHUD::description() const {
    // Indexed by the enumerator's value, so the names must keep the order of ProgressHUDDisplay,
    // and a new display needs a name here.
    static const char* const names[] = {"hidden", "progress", "success", "error", "image"};
    std::string text = ui::View::description() + " " + names[static_cast<int>(display_)];
    // The text survives hide(), so a hidden overlay may still quote its last status.
    if (!status_.empty()) {
        text += " \"" + status_ + "\"";
    }
    return text;
}

} // namespace kit
