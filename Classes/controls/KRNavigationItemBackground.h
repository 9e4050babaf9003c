#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Label;
}

// A navigation bar's title view: one or two lines of centred white text, in
// a large font with a shadow or a smaller one without.
class KRNavigationItemBackground : public ui::View {
public:
    explicit KRNavigationItemBackground(fnd::Passkey, const gfx::Rect& frame = {});
    ~KRNavigationItemBackground() override;

    static std::shared_ptr<KRNavigationItemBackground> initWithFrame(const gfx::Rect& frame);
    static std::shared_ptr<KRNavigationItemBackground> initWithFrame(const gfx::Rect& frame,
                                                                     std::string title, bool hugeFont);

    std::string className() const override;

    // Huge: bold 20 with a half-black shadow; otherwise bold 16, no visible shadow.
    void setTitle(std::string title, bool hugeFont);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> label) { titleLabel_ = std::move(label); }

private:
    std::shared_ptr<ui::Label> titleLabel_;
};
