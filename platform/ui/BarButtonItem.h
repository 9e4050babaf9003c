#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Passkey.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace ui {

class BarItemHost;
class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };

enum class BarButtonSystemItem {
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
    Undo,
    Redo,
};

// A button of a navigation bar or toolbar: a title, an image, a system item
// or a view of its own, and an action. Spaces share out a toolbar's width.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    explicit BarButtonItem(fnd::Passkey) {}
    virtual ~BarButtonItem() = default;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const gfx::Image> image,
                                                    BarButtonItemStyle style, Action action = {});
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> flexibleSpace();
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    // The action with a target held weakly: an item whose target has gone
    // does nothing.
    template <class T> void setTarget(const std::shared_ptr<T>& target, void (T::*method)(BarButtonItem&)) {
        std::weak_ptr<T> weak = target;
        setAction([weak, method](BarButtonItem& item) {
            if (auto object = weak.lock()) {
                ((*object).*method)(item);
            }
        });
    }
    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<const gfx::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const gfx::Image> image);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    // A fixed space's width, or a width a button should keep; 0: its own.
    double width() const { return width_; }
    void setWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    bool isSpace() const;
    bool isFlexibleSpace() const;
    // The title a button shows: the item's title, or the system item's
    // word or symbol.
    std::string displayTitle() const;
    // A name for the item in lookups: the accessibility label, the title,
    // or the system item's name ("Refresh").
    std::string name() const;

    // Runs the action, unless the item is disabled.
    void press();

    // The view a bar shows for the item: its custom view, or a button in
    // `tint` that presses the item; null for spaces.
    std::shared_ptr<View> makeView(const gfx::Color& tint);

    // The bar that shows the item hears about its changes.
    void setHost(std::weak_ptr<BarItemHost> host) { host_ = std::move(host); }

private:
    void changed();

    std::string title_;
    std::shared_ptr<const gfx::Image> image_;
    std::shared_ptr<View> customView_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    double width_ = 0;
    bool enabled_ = true;
    int tag_ = 0;
    std::optional<gfx::Color> tintColor_;
    std::string accessibilityLabel_;
    Action action_;
    std::weak_ptr<BarItemHost> host_;
};

} // namespace ui
