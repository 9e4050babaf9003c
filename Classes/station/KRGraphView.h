#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceOrientationMask.h"

class KRGraphViewDelegate;

// The picture of a server-drawn graph inside a graph cell's scroll view. It
// tells its delegate of a double tap, and of a sideways swipe of more than
// 20 points while its picture is no wider than the screen (wider pictures
// scroll instead).
class KRGraphView : public ui::ImageView {
public:
    explicit KRGraphView(fnd::Passkey key, const gfx::Rect& frame = {});
    static std::shared_ptr<KRGraphView> initWithFrame(const gfx::Rect& frame);
    std::string className() const override;

    // Not owned.
    std::shared_ptr<KRGraphViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KRGraphViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void touchesBegan(const ui::Touch& touch) override;
    void touchesEnded(const ui::Touch& touch) override;

    static ui::InterfaceOrientationMask supportedInterfaceOrientations() {
        return ui::InterfaceOrientationMask::All;
    }

    // Widest picture on which a swipe counts: a tablet's and a phone's
    // portrait width.
    static constexpr double kTabletSwipeWidth = 768;
    static constexpr double kPhoneSwipeWidth = 320;
    static constexpr std::int64_t kSwipeDistance = 20;

private:
    std::weak_ptr<KRGraphViewDelegate> delegate_;
    std::int64_t swipeStart_ = 0;
};
