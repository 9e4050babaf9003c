#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Size.h"
#include "platform/ui/LayerAnimation.h"

namespace ui {

class View;

// The drawing properties a view keeps beside its geometry: rounded corners,
// a border, a drop shadow and clipping, and the layer animations running on
// it. Every view has exactly one; it lives and dies with its view.
class Layer {
public:
    explicit Layer(View& view) : view_(view) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View& view() const { return view_; }

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    const gfx::Color& borderColor() const { return borderColor_; }
    void setBorderColor(const gfx::Color& color);

    const gfx::Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const gfx::Color& color);
    // 0 (the default) draws no shadow.
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    // The shape that casts the shadow; without one, whatever the view and its
    // subviews draw casts it.
    const std::optional<gfx::Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<gfx::Path> path);
    bool hasShadow() const { return shadowOpacity_ > 0 && shadowColor_.alpha() > 0; }

    // The same flag as View::clipsToBounds.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);

    // Drawn apart and then laid over what lies below, as a backing store of
    // its own would be: a clear or other Porter-Duff blend in the view's
    // drawing then acts on this layer alone, not on the views beneath.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize) { shouldRasterize_ = rasterize; }

    // The layer's opacity is its view's alpha.
    double opacity() const;
    void setOpacity(double opacity);

    // Starts `animation` under `key`, replacing (and ending unfinished) an
    // animation under the same key. An animation that does not run forever
    // and does not reverse leaves the property at its last keyframe at once;
    // its completion runs after its total duration.
    void addAnimation(LayerAnimation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    const LayerAnimation* animationForKey(const std::string& key) const;

private:
    struct Running {
        LayerAnimation animation;
        unsigned long id;
    };

    void applyFinalValue(const LayerAnimation& animation);
    void finish(const std::string& key, unsigned long id);
    static void endUnfinished(LayerAnimation& animation);

    View& view_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::blackColor();
    gfx::Color shadowColor_ = gfx::Color::blackColor();
    double shadowOpacity_ = 0;
    gfx::Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<gfx::Path> shadowPath_;
    bool masksToBounds_ = false;
    bool shouldRasterize_ = false;
    std::map<std::string, Running> animations_;
    unsigned long nextAnimationId_ = 1;
};

} // namespace ui
