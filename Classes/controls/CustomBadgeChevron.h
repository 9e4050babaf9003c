#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/controls/CustomBadge.h"

// A badge with a chevron drawn to the right of its rounded shape.
class CustomBadgeChevron : public CustomBadge {
public:
    explicit CustomBadgeChevron(fnd::Passkey, const gfx::Rect& frame = {});

    static std::shared_ptr<CustomBadgeChevron> init();
    static std::shared_ptr<CustomBadgeChevron> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    void initialize() override;
    // The rounded shape, leaving room for the chevron at the right.
    std::optional<gfx::Path> accessoryPathInRect(const gfx::Rect& rect) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static constexpr double kChevronRoom = 17;

private:
    void initializeChevron();
};
