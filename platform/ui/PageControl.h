#pragma once

#include <cstdint>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, centred in the view; the dot of the current
// page is drawn in the current-page colour. Setting the current page clamps
// it to the pages there are. It only shows where the user is: nothing here
// turns pages.
//
// Main thread only.
class PageControl : public Control {
public:
    explicit PageControl(fnd::Passkey, const gfx::Rect& frame = {});

    std::string className() const override;

    std::int64_t numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(std::int64_t pages);
    std::int64_t currentPage() const { return currentPage_; }
    void setCurrentPage(std::int64_t page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);

    const std::optional<gfx::Color>& pageIndicatorTintColor() const { return pageTint_; }
    void setPageIndicatorTintColor(std::optional<gfx::Color> color);
    const std::optional<gfx::Color>& currentPageIndicatorTintColor() const { return currentPageTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<gfx::Color> color);

    // The width the dots of `pages` pages take, and the height of a dot.
    static gfx::Size sizeForNumberOfPages(std::int64_t pages);

    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    // The dots.
    gfx::Rect occupiedRect() const override;
    std::string description() const override;

    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9;

private:
    bool showsDots() const;

    std::int64_t numberOfPages_ = 0;
    std::int64_t currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<gfx::Color> pageTint_;
    std::optional<gfx::Color> currentPageTint_;
};

} // namespace ui
