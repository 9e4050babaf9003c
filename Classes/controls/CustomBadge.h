#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Size.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

// A drawn text badge (a count, a short word): a rounded shape in a fill
// colour with a soft gloss, an optional outline and an inner highlight along
// its top edge, casting a faint shadow. The badge sizes itself to its text,
// never below its minimum size, and sets its own origin to the text label's
// offset as it does, so a screen places the badge after changing its text.
//
// The fill is the badge's backgroundColor; the view paints no background of
// its own. Main thread only.
class CustomBadge : public ui::View {
public:
    explicit CustomBadge(fnd::Passkey, const gfx::Rect& frame = {});
    ~CustomBadge() override;

    static std::shared_ptr<CustomBadge> init();
    static std::shared_ptr<CustomBadge> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    // The defaults, the label and the size; run by the constructor.
    virtual void initialize();
    void loadTextLabel();
    virtual std::shared_ptr<ui::Label> newTextLabel() const;

    // Sets the label's text and resizes the badge. Without a text label
    // nothing changes and the misuse is reported.
    void setText(std::string text);
    void setText(std::string text, bool resize);
    void setTextWithIntegerValue(long value);
    // A number's whole part; anything else counts as 0.
    void setTextWithNumber(const fnd::Value& number);
    // The label's colour; its shadow falls below a dark text and above a light one.
    void setTextColor(const gfx::Color& color);
    static double luminanceValueForColor(const gfx::Color& color);

    void setShadow();
    // The badge's outline in `rect`; none while the badge is hidden.
    virtual std::optional<gfx::Path> accessoryPathInRect(const gfx::Rect& rect) const;
    virtual void resizeFrame();
    // The platform's, then resizeFrame().
    void setNeedsLayout();

    // ---- fields -----------------------------------------------------------------------
    bool isBadgeHidden() const { return badgeHidden_; }
    void setBadgeHidden(bool hidden);
    // The badge's own subview; not owned here.
    std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }
    void setTextLabel(std::weak_ptr<ui::Label> label) { textLabel_ = std::move(label); }
    // The fill.
    void setBackgroundColor(const gfx::Color& color) override;
    const std::optional<gfx::Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<gfx::Color> color);
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    const std::optional<gfx::Color>& highlightColor() const { return highlightColor_; }
    void setHighlightColor(std::optional<gfx::Color> color) { highlightColor_ = std::move(color); }
    double highlightAlpha() const { return highlightAlpha_; }
    void setHighlightAlpha(double alpha);
    double shadowAlpha() const { return shadowAlpha_; }
    void setShadowAlpha(double alpha);
    double gradientAlpha() const { return gradientAlpha_; }
    void setGradientAlpha(double alpha);
    const std::optional<gfx::Color>& chevronColor() const { return chevronColor_; }
    void setChevronColor(std::optional<gfx::Color> color);
    double chevronStrokeWidth() const { return chevronStrokeWidth_; }
    void setChevronStrokeWidth(double width);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    gfx::Size textLabelOffset() const { return textLabelOffset_; }
    void setTextLabelOffset(gfx::Size offset);
    gfx::Size textSizePadding() const { return textSizePadding_; }
    void setTextSizePadding(gfx::Size padding) { textSizePadding_ = padding; }
    gfx::Size badgeInnerPadding() const { return badgeInnerPadding_; }
    void setBadgeInnerPadding(gfx::Size padding);
    gfx::Size badgeContentInset() const { return badgeContentInset_; }
    void setBadgeContentInset(gfx::Size inset) { badgeContentInset_ = inset; }
    gfx::Size badgeMinimumSize() const { return badgeMinimumSize_; }
    void setBadgeMinimumSize(gfx::Size size);

    // ---- drawing ------------------------------------------------------------------------
    // Only drawRect(): the fill is drawn along the badge's outline.
    void draw(gfx::DrawingContext& context) override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

protected:
    // The base look with `drawnRect` placing the gloss and the highlight; the
    // outline is always the one of the bounds.
    void drawBadge(gfx::DrawingContext& context, const gfx::Rect& drawnRect);

private:
    bool badgeHidden_ = false;
    std::weak_ptr<ui::Label> textLabel_;
    std::optional<gfx::Color> strokeColor_;
    double strokeWidth_ = 2;
    double cornerRadius_ = 4;
    std::optional<gfx::Color> highlightColor_;
    double highlightAlpha_ = 0.45;
    double shadowAlpha_ = 0.1;
    double gradientAlpha_ = 0.14;
    std::optional<gfx::Color> chevronColor_;
    double chevronStrokeWidth_ = 0;
    gfx::Size shadowOffset_{0, 1};
    gfx::Size textLabelOffset_{0, 0};
    gfx::Size textSizePadding_{16, 0};
    gfx::Size badgeInnerPadding_{0, 0};
    gfx::Size badgeContentInset_{0, 0};
    gfx::Size badgeMinimumSize_{30, 22};
};
