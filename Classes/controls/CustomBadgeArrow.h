#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/controls/CustomBadge.h"

// A badge whose right end is an arrow point; its text sits a little left of
// the middle, away from the point.
class CustomBadgeArrow : public CustomBadge {
public:
    explicit CustomBadgeArrow(fnd::Passkey, const gfx::Rect& frame = {});

    static std::shared_ptr<CustomBadgeArrow> init();
    static std::shared_ptr<CustomBadgeArrow> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    void initialize() override;
    // The arrow's outline, hidden or not.
    std::optional<gfx::Path> accessoryPathInRect(const gfx::Rect& rect) const override;
    void resizeFrame() override;

    static constexpr double kPointLength = 10;
    static constexpr double kTextShift = 2.5;

private:
    void initializeArrow();
};
