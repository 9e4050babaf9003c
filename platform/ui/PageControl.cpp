/*
 * Draws a centred row of dots and marks one of them as current. The setters store their value and
 * ask for a redraw; the two that touch page numbers also keep currentPage_ between 0 and the last
 * page, or at 0 when there are no pages. Drawing and occupiedRect() share showsDots() and
 * sizeForNumberOfPages(), so both agree on whether there are dots and how wide the row is.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Describe.h"

namespace ui {

PageControl::PageControl(fnd::Passkey key, const gfx::Rect& frame) : Control(key, frame) {
    setOpaque(false);
}

std::string PageControl::className() const {
    return "PageControl";
}

void PageControl::setNumberOfPages(std::int64_t pages) {
    numberOfPages_ = std::max<std::int64_t>(pages, 0);
    // Shrinking the count pulls the current page along: on page 4 of 5, a new count of 3 leaves
    // page 2. The inner max keeps the upper bound at 0 for an empty control, as std::clamp needs
    // bounds in order.
    currentPage_ = std::clamp<std::int64_t>(currentPage_, 0, std::max<std::int64_t>(numberOfPages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(std::int64_t page) {
    currentPage_ = std::clamp<std::int64_t>(page, 0, std::max<std::int64_t>(numberOfPages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(std::optional<gfx::Color> color) {
    pageTint_ = std::move(color);
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<gfx::Color> color) {
    currentPageTint_ = std::move(color);
    setNeedsDisplay();
}

gfx::Size PageControl::sizeForNumberOfPages(std::int64_t pages) {
    // Without this exit, zero pages would give a width of -9 from the spacing term.
    if (pages <= 0) {
        return {0, 0};
    }
    // Gaps lie only between dots, so 3 pages take 3 * 7 + 2 * 9 = 39 points.
    return {static_cast<double>(pages) * kDotDiameter + static_cast<double>(pages - 1) * kDotSpacing,
            kDotDiameter};
}

bool PageControl::showsDots() const {
    return numberOfPages_ > 0 && !(hidesForSinglePage_ && numberOfPages_ == 1);
}

gfx::Rect PageControl::occupiedRect() const {
    if (!showsDots()) {
        return gfx::Rect::null();
    }
    const gfx::Rect b = bounds();
    const gfx::Size dots = sizeForNumberOfPages(numberOfPages_);
    return {b.minX() + (b.width() - dots.width) / 2, b.minY() + (b.height() - kDotDiameter) / 2, dots.width,
            kDotDiameter};
}

void PageControl::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (!showsDots()) {
        return;
    }
    const gfx::Size dots = sizeForNumberOfPages(numberOfPages_);
    // Centred in the rect passed in, so the dots match occupiedRect() when that rect is the view's
    // bounds.
    double x = rect.minX() + (rect.width() - dots.width) / 2;
    const double y = rect.minY() + (rect.height() - kDotDiameter) / 2;
    for (std::int64_t page = 0; page < numberOfPages_; ++page) {
        context.setFillColor(page == currentPage_ ? currentPageTint_.value_or(gfx::Color::whiteColor())
                                                  : pageTint_.value_or(gfx::Color::withWhite(1.0, 0.3)));
        context.fillEllipse({x, y, kDotDiameter, kDotDiameter});
        x += kDotDiameter + kDotSpacing;
    }
}

std::string PageControl::description() const {
    return View::description() + " page=" + describeNumber(static_cast<double>(currentPage_)) + "/" +
           describeNumber(static_cast<double>(numberOfPages_));
}

} // namespace ui
