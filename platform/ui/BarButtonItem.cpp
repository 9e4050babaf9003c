/*
 * Makes bar items and turns them into views, spaces aside. The factories fill in a fresh item's
 * fields directly, while the setters here store a value and report it through changed() to the
 * host, which can then ask makeView() for a new view. A tap on the button made there comes back to
 * the item through press(), which runs the action. The item holds its host weakly and the button
 * holds the item weakly, so neither link keeps the other side alive.
 */
#include "platform/ui/BarButtonItem.h"

#include <algorithm>

#include "platform/ui/BarItemHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

constexpr double kMinimumTitleScale = 0.5;

struct SystemItemText {
    const char* name;
    // What the button shows: the word, or a symbol DejaVu has.
    const char* shown;
};

// Gives the lookup name and the button text of a system item; the two spaces have a name but show
// nothing. A value outside the enumeration falls out of the switch to the empty pair.
SystemItemText systemItemText(BarButtonSystemItem item) {
    switch (item) {
    case BarButtonSystemItem::Done:
        return {"Done", "Done"};
    case BarButtonSystemItem::Cancel:
        return {"Cancel", "Cancel"};
    case BarButtonSystemItem::Edit:
        return {"Edit", "Edit"};
    case BarButtonSystemItem::Save:
        return {"Save", "Save"};
    case BarButtonSystemItem::Undo:
        return {"Undo", "Undo"};
    case BarButtonSystemItem::Redo:
        return {"Redo", "Redo"};
    case BarButtonSystemItem::Add:
        return {"Add", "+"};
    case BarButtonSystemItem::Compose:
        return {"Compose", "\xE2\x9C\x8E"};
    case BarButtonSystemItem::Reply:
        return {"Reply", "\xE2\x86\xA9"};
    case BarButtonSystemItem::Action:
        return {"Action", "\xE2\x86\x97"};
    case BarButtonSystemItem::Organize:
        return {"Organize", "\xE2\x96\xA4"};
    case BarButtonSystemItem::Bookmarks:
        return {"Bookmarks", "\xE2\x96\xAF"};
    case BarButtonSystemItem::Search:
        return {"Search", "\xE2\x8C\x95"};
    case BarButtonSystemItem::Refresh:
        return {"Refresh", "\xE2\x86\xBB"};
    case BarButtonSystemItem::Stop:
        return {"Stop", "\xE2\x9C\x95"};
    case BarButtonSystemItem::Camera:
        return {"Camera", "\xE2\x97\x89"};
    case BarButtonSystemItem::Trash:
        return {"Trash", "\xE2\x8C\xAB"};
    case BarButtonSystemItem::Play:
        return {"Play", "\xE2\x96\xB6"};
    case BarButtonSystemItem::Pause:
        return {"Pause", "\xE2\x9D\x9A\xE2\x9D\x9A"};
    case BarButtonSystemItem::Rewind:
        return {"Rewind", "\xE2\x8F\xAA"};
    case BarButtonSystemItem::FastForward:
        return {"FastForward", "\xE2\x8F\xA9"};
    case BarButtonSystemItem::FlexibleSpace:
        return {"FlexibleSpace", ""};
    case BarButtonSystemItem::FixedSpace:
        return {"FixedSpace", ""};
    }
    return {"", ""};
}

} // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style,
                                                        Action action) {
    auto item = fnd::make<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const gfx::Image> image,
                                                        BarButtonItemStyle style, Action action) {
    auto item = fnd::make<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem systemItem, Action action) {
    auto item = fnd::make<BarButtonItem>();
    item->systemItem_ = systemItem;
    // The style picks the font in makeView(): Done and Save come out bold, the other system items
    // regular.
    item->style_ = systemItem == BarButtonSystemItem::Done || systemItem == BarButtonSystemItem::Save
                       ? BarButtonItemStyle::Done
                       : BarButtonItemStyle::Bordered;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = fnd::make<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
    return withSystemItem(BarButtonSystemItem::FlexibleSpace);
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    auto item = withSystemItem(BarButtonSystemItem::FixedSpace);
    item->width_ = width;
    return item;
}

// An empty title gives a system item its own word or symbol back, through displayTitle(). The host
// is told even when the new value equals the old one.
void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(std::shared_ptr<const gfx::Image> image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    style_ = style;
    changed();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void BarButtonItem::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = std::move(color);
    changed();
}

bool BarButtonItem::isSpace() const {
    return systemItem_ == BarButtonSystemItem::FlexibleSpace ||
           systemItem_ == BarButtonSystemItem::FixedSpace;
}

bool BarButtonItem::isFlexibleSpace() const {
    return systemItem_ == BarButtonSystemItem::FlexibleSpace;
}

std::string BarButtonItem::displayTitle() const {
    // A title set on a system item wins over its symbol. Past this test systemItem_ is known to
    // hold a value.
    if (!title_.empty() || !systemItem_) {
        return title_;
    }
    return systemItemText(*systemItem_).shown;
}

std::string BarButtonItem::name() const {
    // A Refresh item with neither label nor title is called "Refresh" here, though its button
    // shows a symbol. An image item without both gets an empty name.
    if (!accessibilityLabel_.empty()) {
        return accessibilityLabel_;
    }
    if (!title_.empty()) {
        return title_;
    }
    return systemItem_ ? systemItemText(*systemItem_).name : std::string();
}

void BarButtonItem::press() {
    if (!enabled_ || !action_) {
        return;
    }
    // The action may drop the last outside reference to this item; this one keeps it alive until
    // the call returns. For an item no shared_ptr owns, lock() gives null without throwing.
    const auto keep = weak_from_this().lock();
    // Running a copy lets the action call setAction() on the item without destroying the function
    // being executed.
    const Action action = action_;
    action(*this);
}

std::shared_ptr<View> BarButtonItem::makeView(const gfx::Color& tint) {
    // A custom view is handed out as it is, the same object on each call; the item's tint, width,
    // tag and enabled state are not applied to it.
    if (customView_) {
        return customView_;
    }
    if (isSpace()) {
        return nullptr;
    }
    auto button = fnd::make<Button>(ButtonType::Custom);
    const gfx::Color color = tintColor_.value_or(tint);
    button->setTitleColor(color);
    button->setTitleColor(color.withAlpha(color.alpha() * 0.3), ControlState::Highlighted);
    button->setTitleColor(color.withAlpha(color.alpha() * 0.35), ControlState::Disabled);
    button->titleLabel()->setFont(style_ == BarButtonItemStyle::Done ? gfx::Font::boldSystemFont(17)
                                                                     : gfx::Font::systemFont(17));
    // An image takes the title's place on the button, but the title still serves as the
    // accessibility label through name() when no label is set.
    if (image_) {
        button->setImage(image_);
    } else {
        button->setTitle(displayTitle());
        // A button given its width keeps its whole title, in a smaller font
        // where it must.
        if (width_ > 0) {
            button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
            button->titleLabel()->setMinimumScaleFactor(kMinimumTitleScale);
        }
    }
    button->setAccessibilityLabel(name());
    button->setTag(tag_);
    button->setEnabled(enabled_);
    button->setContentEdgeInsets({0, 6, 0, 6});
    button->sizeToFit();
    gfx::Rect frame = button->frame();
    // With no width set, a fitted 22 points is raised to 30 and a fitted 48 stays; a width of 80
    // is taken as given. Zero and negative widths count as unset.
    frame.size.width = width_ > 0 ? width_ : std::max(frame.size.width, 30.0);
    frame.size.height = 30;
    button->setFrame(frame);
    // The button can outlive the item if something else still holds it. The weak reference makes a
    // late tap do nothing.
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button->addTarget(
        [weak](Control&) {
            if (auto item = weak.lock()) {
                item->press();
            }
        },
        ControlEvent::TouchUpInside);
    return button;
}

void BarButtonItem::changed() {
    // Without a living host the change just stays in the item, to be picked up by the next
    // makeView().
    if (auto host = host_.lock()) {
        host->barItemsDidChange();
    }
}

} // namespace ui
