#include "Classes/controls/KRNavigationItemBackground.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"

// The label takes the frame as given, origin included, as the view's own
// rectangle for the title.
KRNavigationItemBackground::KRNavigationItemBackground(fnd::Passkey key, const gfx::Rect& frame)
    : ui::View(key, frame) {
    titleLabel_ = fnd::make<ui::Label>(frame);
    titleLabel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    titleLabel_->setBackgroundColor(gfx::Color::clearColor());
    titleLabel_->setFont(gfx::Font::boldSystemFont(20));
    titleLabel_->setShadowColor(gfx::Color::withWhite(0, 0.5));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    titleLabel_->setTextColor(gfx::Color::whiteColor());
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    titleLabel_->setNumberOfLines(2);
    // A two-line title ("Configure Alert for" over a spot's name) keeps both
    // lines in a narrow title view by taking a smaller font.
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    addSubview(titleLabel_);
}

KRNavigationItemBackground::~KRNavigationItemBackground() = default;

std::shared_ptr<KRNavigationItemBackground>
KRNavigationItemBackground::initWithFrame(const gfx::Rect& frame) {
    return fnd::make<KRNavigationItemBackground>(frame);
}

std::shared_ptr<KRNavigationItemBackground>
KRNavigationItemBackground::initWithFrame(const gfx::Rect& frame, std::string title, bool hugeFont) {
    auto view = initWithFrame(frame);
    view->setTitle(std::move(title), hugeFont);
    return view;
}

std::string KRNavigationItemBackground::className() const {
    return "KRNavigationItemBackground";
}

void KRNavigationItemBackground::setTitle(std::string title, bool hugeFont) {
    fnd::Log::info(fnd::format("set title: %@", title));
    if (!titleLabel_) {
        return;
    }
    titleLabel_->setText(std::move(title));
    titleLabel_->setFont(gfx::Font::boldSystemFont(hugeFont ? 20 : 16));
    titleLabel_->setShadowColor(gfx::Color::withWhite(0, hugeFont ? 0.5 : 0));
}
