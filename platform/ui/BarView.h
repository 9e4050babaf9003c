#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarAppearance.h"
#include "platform/ui/BarItemHost.h"
#include "platform/ui/BarStyle.h"
#include "platform/ui/View.h"

namespace ui {

// What a navigation bar and a toolbar have in common: the bar style and tint
// (the tint colours the items' titles), item views rebuilt on the next
// layout after an item changes, and a background drawn by, in this order of
// preference, the bar's own drawing hook, the hook installed for every bar
// of its kind, the bar's background image for its metrics, the image set
// for every bar of its kind, a subclass's drawRect, or the default gradient
// of the bar style and tint. Bars are translucent until told otherwise;
// under a hook, a bar that is not translucent is first filled with its
// style's colour.
class BarView : public View, public BarItemHost {
public:
    // The hooks of the concrete bars take the concrete bar; they are kept in
    // this form so that one draw() serves every kind of bar.
    using BackgroundHook = std::function<void(BarView&, gfx::DrawingContext&, const gfx::Rect&)>;
    template <class Bar> using DrawHookOf = std::function<void(Bar&, gfx::DrawingContext&, const gfx::Rect&)>;

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    // The bar's own image for `metrics`, stretched over its bounds; null
    // while unset. A bar without an image for the landscape phone metrics
    // uses the default one.
    std::shared_ptr<gfx::Image> backgroundImage(BarMetrics metrics) const;
    void setBackgroundImage(std::shared_ptr<gfx::Image> image, BarMetrics metrics);
    // The metrics the bar has now: a phone's bar while the interface lies
    // on its side uses the landscape phone ones.
    static BarMetrics currentMetrics();

    void barItemsDidChange() override;
    void layoutSubviews() override;
    void draw(gfx::DrawingContext& context) override;
    // The bar's own gradient or picture hides what lies behind it, and so
    // does an opaque bar under a hook; a translucent bar under a hook may not.
    bool drawsHidingSurface() const override;
    // The default background and the hairline that parts the bar from the content.
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

protected:
    enum class HairlineEdge { Top, Bottom };

    BarView(fnd::Passkey, const gfx::Rect& frame, HairlineEdge hairline);

    template <class Bar> static BackgroundHook backgroundHook(DrawHookOf<Bar> hook) {
        if (!hook) {
            return {};
        }
        return [hook = std::move(hook)](BarView& bar, gfx::DrawingContext& context, const gfx::Rect& rect) {
            hook(static_cast<Bar&>(bar), context, rect);
        };
    }
    void setBackgroundHook(BackgroundHook hook);
    // The hook installed for every bar of a kind (subclasses of the kind included).
    template <class Bar> static BackgroundHook& appearanceHookOf() {
        static BackgroundHook hook;
        return hook;
    }
    virtual const BackgroundHook& appearanceBackgroundHook() const = 0;
    // The images set for every bar of a kind.
    template <class Bar> static BarBackgroundImages& appearanceImagesOf() {
        static BarBackgroundImages images;
        return images;
    }
    template <class Bar> static std::shared_ptr<gfx::Image> appearanceImageOf(BarMetrics metrics) {
        const auto& images = appearanceImagesOf<Bar>();
        const auto found = images.find(metrics);
        return found != images.end() ? found->second : nullptr;
    }
    virtual const BarBackgroundImages& appearanceBackgroundImages() const = 0;

    // Drops the bar from the items it held, takes the new ones (without
    // nulls) and hosts them.
    template <class Item>
    void replaceItems(std::vector<std::shared_ptr<Item>>& held, std::vector<std::shared_ptr<Item>> items) {
        for (const auto& item : held) {
            item->setHost({});
        }
        std::erase(items, nullptr);
        held = std::move(items);
        const std::weak_ptr<BarItemHost> host = selfAsHost();
        for (const auto& item : held) {
            item->setHost(host);
        }
        barItemsDidChange();
    }

    virtual void rebuildItemViews() = 0;
    virtual void layoutItemViews() = 0;
    // Places the view at `x`, centred on the bar's height at its own size;
    // returns its width.
    double placeItemView(View& view, double x);
    bool hasDarkStyle() const { return barStyle_ != BarStyle::Default; }
    gfx::Color itemTint() const;

private:
    std::weak_ptr<BarItemHost> selfAsHost();
    // The image the background shows now, own before the kind's; null for none.
    std::shared_ptr<gfx::Image> shownBackgroundImage() const;

    BarStyle barStyle_ = BarStyle::Default;
    std::optional<gfx::Color> tintColor_;
    bool translucent_ = true;
    HairlineEdge hairline_;
    BackgroundHook drawHook_;
    BarBackgroundImages backgroundImages_;
    bool itemsDirty_ = true;
};

} // namespace ui
