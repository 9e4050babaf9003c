#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/controls/CustomBadge.h"

// A badge set into a faint embossed rim two points wide.
class CustomBadgeEmboss : public CustomBadge {
public:
    explicit CustomBadgeEmboss(fnd::Passkey, const gfx::Rect& frame = {});

    static std::shared_ptr<CustomBadgeEmboss> init();
    static std::shared_ptr<CustomBadgeEmboss> initWithFrame(const gfx::Rect& frame);

    std::string className() const override;

    void initialize() override;
    // The rounded shape inside the rim.
    std::optional<gfx::Path> accessoryPathInRect(const gfx::Rect& rect) const override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

    static constexpr double kRimWidth = 2;

private:
    void initializeEmboss();
};
