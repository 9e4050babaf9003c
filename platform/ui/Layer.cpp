/*
 * Keeps a view's border, shadow and clipping values, asking the view to redraw after each change,
 * and runs its keyed animations. Opacity is not stored here but read from and written to the
 * view's alpha. An added animation goes to the shared Animator's record and into a map by key, and
 * a timer later calls finish() unless it runs forever. Each one gets a fresh id, so a timer can
 * tell its own animation from a later one under the same key.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"

namespace ui {

void Layer::setCornerRadius(double radius) {
    cornerRadius_ = std::max(radius, 0.0);
    view_.setNeedsDisplay();
}

void Layer::setBorderWidth(double width) {
    borderWidth_ = std::max(width, 0.0);
    view_.setNeedsDisplay();
}

void Layer::setBorderColor(const gfx::Color& color) {
    borderColor_ = color;
    view_.setNeedsDisplay();
}

void Layer::setShadowColor(const gfx::Color& color) {
    shadowColor_ = color;
    view_.setNeedsDisplay();
}

void Layer::setShadowOpacity(double opacity) {
    // Kept within 0 to 1: 1.5 is stored as 1, -0.2 as 0.
    shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
    view_.setNeedsDisplay();
}

void Layer::setShadowOffset(gfx::Size offset) {
    shadowOffset_ = offset;
    view_.setNeedsDisplay();
}

void Layer::setShadowRadius(double radius) {
    shadowRadius_ = std::max(radius, 0.0);
    view_.setNeedsDisplay();
}

void Layer::setShadowPath(std::optional<gfx::Path> path) {
    shadowPath_ = std::move(path);
    view_.setNeedsDisplay();
}

void Layer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    view_.setNeedsDisplay();
}

double Layer::opacity() const {
    return view_.alpha();
}

void Layer::setOpacity(double opacity) {
    view_.setAlpha(opacity);
}

void Layer::addAnimation(LayerAnimation animation, const std::string& key) {
    removeAnimation(key);
    const unsigned long id = nextAnimationId_++;
    // An empty key is recorded under the key path, yet the map below stores it as given, so
    // keyless animations replace one another.
    Animator::shared().record({key.empty() ? animation.keyPath : key,
                               animation.duration,
                               0,
                               {view_.weak_from_this()},
                               animation.keyPath});
    // A reversing animation ends where it began, so the property is left alone.
    if (!animation.runsForever() && !animation.autoreverses) {
        applyFinalValue(animation);
    }
    // Both values must be read before the animation is moved into the map.
    const bool forever = animation.runsForever();
    const double total = animation.totalDuration();
    animations_[key] = Running{std::move(animation), id};
    if (forever) {
        return;
    }
    // The timer holds the view weakly, so it neither keeps it alive nor touches a layer that died
    // with it.
    std::weak_ptr<View> weakView = view_.weak_from_this();
    Animator::runAfter(total, [weakView, key, id] {
        if (auto view = weakView.lock()) {
            view->layer().finish(key, id);
        }
    });
}

void Layer::finish(const std::string& key, unsigned long id) {
    auto found = animations_.find(key);
    // With id 1 replaced by id 2 under one key, the timer of 1 stops here and leaves 2 running.
    if (found == animations_.end() || found->second.id != id) {
        return;
    }
    // Taken out and erased first, so the completion may start a new animation under the same key.
    auto completion = std::move(found->second.animation.completion);
    animations_.erase(found);
    if (completion) {
        completion(true);
    }
}

void Layer::endUnfinished(LayerAnimation& animation) {
    if (auto completion = std::move(animation.completion)) {
        Animator::runAfter(0, [completion = std::move(completion)] { completion(false); });
    }
}

void Layer::removeAnimation(const std::string& key) {
    auto found = animations_.find(key);
    if (found == animations_.end()) {
        return;
    }
    endUnfinished(found->second.animation);
    animations_.erase(found);
}

void Layer::removeAllAnimations() {
    for (auto& [key, running] : animations_) {
        endUnfinished(running.animation);
    }
    animations_.clear();
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, running] : animations_) {
        keys.push_back(key);
    }
    return keys;
}

// The pointer holds until that animation finishes, is removed or is replaced.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
    auto found = animations_.find(key);
    return found == animations_.end() ? nullptr : &found->second.animation;
}

void Layer::applyFinalValue(const LayerAnimation& animation) {
    if (animation.values.empty()) {
        return;
    }
    const double value = animation.values.back();
    const std::string& path = animation.keyPath;
    if (path == "opacity") {
        view_.setAlpha(value);
    } else if (path == "transform.rotation" || path == "transform.rotation.z") {
        // Replaces the whole transform: a scale set before is lost, as is a rotation in the scale
        // case below.
        view_.setTransform(gfx::AffineTransform::rotation(value));
    } else if (path == "transform.scale") {
        view_.setTransform(gfx::AffineTransform::scaling(value, value));
    } else if (path == "position.x") {
        view_.setCenter({value, view_.center().y});
    } else if (path == "position.y") {
        view_.setCenter({view_.center().x, value});
    }
}

} // namespace ui
