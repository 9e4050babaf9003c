/*
 * Turns the last two items of a navigation stack into the views of a bar: the last gives the title
 * and the side items, the one before it the back button's text. A rebuild drops the old views and
 * makes new ones; layout then sizes and places them, and can run again at another width. Side
 * views are placed first, because the room they leave decides where the title goes and whether it
 * must shrink, displace the back text or wrap. Pressing the back button only runs the stored
 * action; the bar does not touch its own items.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <tuple>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace ui {

namespace {

constexpr double kEdgeMargin = 5;
constexpr double kItemSpacing = 5;
// Used both when measuring a back title and as the button's content inset; the two must agree, or
// the fit test would not match the button.
constexpr double kBackTitleInset = 6;
// The back button may take a third of the bar, and never less than this.
constexpr double kMinimumBackWidthLimit = 120;

// Shared by the measuring in fittingBackTitle() and the button's label, so that the measured width
// is that of the drawn text.
gfx::Font backFont() {
    return gfx::Font::systemFont(17);
}

} // namespace

NavigationBar::NavigationBar(fnd::Passkey key, const gfx::Rect& frame)
    : BarViewOf(key, frame, HairlineEdge::Bottom) {}

std::string NavigationBar::className() const {
    return "NavigationBar";
}

// The animation flag is ignored.
void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    replaceItems(items_, std::move(items));
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return items_.empty() ? nullptr : items_.back();
}

// The size test also guards the unsigned subtraction, which would wrap round for fewer than two
// items.
std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

namespace {

// One set of attributes for the whole process, made on first use; each bar falls back on it for
// what its own attributes leave unset.
TitleTextAttributes& titleAppearance() {
    static TitleTextAttributes attributes;
    return attributes;
}

} // namespace

void NavigationBar::setTitleTextAttributes(TitleTextAttributes attributes) {
    titleAttributes_ = std::move(attributes);
    barItemsDidChange();
}

const TitleTextAttributes& NavigationBar::appearanceTitleTextAttributes() {
    return titleAppearance();
}

// Unlike the bar's own setter, this notifies no bar: a title label already made keeps its look
// until it is styled again in a rebuild.
void NavigationBar::setAppearanceTitleTextAttributes(TitleTextAttributes attributes) {
    titleAppearance() = std::move(attributes);
}

gfx::Font NavigationBar::titleFont() const {
    return titleAttributes_.font.value_or(titleAppearance().font.value_or(gfx::Font::boldSystemFont(17)));
}

// Each attribute is looked up separately, so a bar that sets only a colour still takes the shared
// font. The shadow colour has no built-in default and may stay unset.
void NavigationBar::styleTitleLabel(Label& label) const {
    const TitleTextAttributes& shared = titleAppearance();
    const gfx::Color fallback = hasDarkStyle() ? gfx::Color::whiteColor() : gfx::Color::blackColor();
    label.setFont(titleFont());
    label.setTextColor(titleAttributes_.color.value_or(shared.color.value_or(fallback)));
    label.setShadowColor(titleAttributes_.shadowColor ? titleAttributes_.shadowColor : shared.shadowColor);
    label.setShadowOffset(
        titleAttributes_.shadowOffset.value_or(shared.shadowOffset.value_or(gfx::Size{0, -1})));
}

void NavigationBar::pressBack() {
    if (backAction_) {
        // Runs a copy, because the action may replace backAction_ or release the bar, which would
        // destroy the function while it is still executing.
        const auto action = backAction_;
        action();
    }
}

// Takes the first non-empty text among the lower item's own back button item, that item's title
// and the plain title. The result is empty only when there is no item below.
std::string NavigationBar::backTitle() const {
    const auto back = backItem();
    if (!back) {
        return {};
    }
    if (const auto& item = back->backBarButtonItem(); item && !item->displayTitle().empty()) {
        return item->displayTitle();
    }
    return back->title().empty() ? kPlainBackTitle : back->title();
}

// A 320 wide bar gives 120, since a third is only about 107; a 480 wide bar gives 160.
double NavigationBar::maximumBackWidth() const {
    return std::max(kMinimumBackWidthLimit, bounds().width() / 3);
}

// A title too long for the back button, or of more than one line, gives
// way to the plain "Back", rather than showing a title cut in the middle.
std::string NavigationBar::fittingBackTitle() const {
    const std::string title = backTitle();
    gfx::TextStyle style;
    style.font = backFont();
    // The insets on both sides count too: with a limit of 120, the text itself may be at most 108
    // wide.
    const double width = gfx::TextLayout::measure(title, style).width + 2 * kBackTitleInset;
    return width > maximumBackWidth() || title.find('\n') != std::string::npos ? kPlainBackTitle : title;
}

// Detaches the views before dropping the pointers, which are the only record here of what was
// added. A title view still belongs to its item; the bar merely lets go of it.
void NavigationBar::removeItemViews() {
    const auto remove = [this](const std::shared_ptr<View>& view) { removeSubviewIfPresent(view); };
    remove(backButton_);
    remove(titleLabel_);
    remove(titleView_);
    std::for_each(leftViews_.begin(), leftViews_.end(), remove);
    std::for_each(rightViews_.begin(), rightViews_.end(), remove);
    backButton_.reset();
    titleLabel_.reset();
    titleView_.reset();
    leftViews_.clear();
    rightViews_.clear();
}

// Makes the views for the top item from scratch; with no items the bar stays empty. Positions are
// left to layoutItemViews().
void NavigationBar::rebuildItemViews() {
    removeItemViews();
    const auto top = topItem();
    if (!top) {
        return;
    }
    const gfx::Color tint = itemTint();
    // Left items replace the back button unless the top item says they supplement it.
    const bool showBack = backItem() && !top->hidesBackButton() &&
                          (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        backButton_ = fnd::make<Button>(ButtonType::Custom);
        backButton_->setTitle(fittingBackTitle());
        backButton_->setTitleColor(tint);
        backButton_->setTitleColor(tint.withAlpha(0.3), ControlState::Highlighted);
        backButton_->titleLabel()->setFont(backFont());
        backButton_->setAccessibilityLabel("Back");
        backButton_->setContentEdgeInsets({0, kBackTitleInset, 0, kBackTitleInset});
        backButton_->sizeToFit();
        // A title wider than the limit is capped here; the origin is provisional until
        // placeSideItems() sets it.
        backButton_->setFrame({0, 0, std::min(backButton_->frame().width(), maximumBackWidth()), 30});
        // The bar owns the button and the button owns this handler, so a strong pointer to the bar
        // would form a cycle and neither would be freed.
        std::weak_ptr<View> weakBar = weak_from_this();
        backButton_->addTarget(
            [weakBar](Control&) {
                if (auto bar = std::static_pointer_cast<NavigationBar>(weakBar.lock())) {
                    bar->pressBack();
                }
            },
            ControlEvent::TouchUpInside);
        addSubview(backButton_);
    }
    if (!showBack || top->leftItemsSupplementBackButton()) {
        for (const auto& item : top->leftBarButtonItems()) {
            // An item that yields no view is skipped, so the view lists can be shorter than the
            // item lists.
            if (auto view = item->makeView(tint)) {
                leftViews_.push_back(view);
                addSubview(view);
            }
        }
    }
    for (const auto& item : top->rightBarButtonItems()) {
        if (auto view = item->makeView(tint)) {
            rightViews_.push_back(view);
            addSubview(view);
        }
    }
    // Exactly one of titleView_ and titleLabel_ is set after a rebuild with a top item; layout
    // relies on this to choose its path.
    if (top->titleView()) {
        titleView_ = top->titleView();
        addSubview(titleView_);
    } else {
        titleLabel_ = fnd::make<Label>();
        titleLabel_->setText(top->title());
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        // A title too long for the room between the buttons takes a smaller
        // size before it loses its end.
        titleLabel_->setAdjustsFontSizeToFitWidth(true);
        styleTitleLabel(*titleLabel_);
        addSubview(titleLabel_);
    }
}

// Does nothing when the title is unchanged. Otherwise the frame goes back to the origin, so
// placeSideItems() must run afterwards.
void NavigationBar::setBackButtonTitle(const std::string& title) {
    if (!backButton_ || backButton_->titleForState(ControlState::Normal).value_or("") == title) {
        return;
    }
    backButton_->setTitle(title);
    backButton_->sizeToFit();
    backButton_->setFrame({0, 0, std::min(backButton_->frame().width(), maximumBackWidth()), 30});
}

// The buttons at both ends, from the edges in; the room they leave between
// them for the title, as left and right edges.
std::pair<double, double> NavigationBar::placeSideItems() {
    const gfx::Rect b = bounds();
    double left = b.minX() + kEdgeMargin;
    if (backButton_) {
        // The running edge moves by what placeItemView() returns plus the gap: an advance of 60
        // takes left from 5 to 70.
        left += placeItemView(*backButton_, left) + kItemSpacing;
    }
    for (const auto& view : leftViews_) {
        left += placeItemView(*view, left) + kItemSpacing;
    }
    double right = b.maxX() - kEdgeMargin;
    for (const auto& view : rightViews_) {
        // The width comes off first because a view is placed by its left edge. In a 320 wide bar a
        // first view 40 wide sits at 275, and the next must end at 270. The first right item is
        // thus the outermost.
        right -= view->frame().width();
        placeItemView(*view, right);
        right -= kItemSpacing;
    }
    return {left, right};
}

// Centred on the bar where the text fits there; otherwise centred in the
// whole room between the buttons.
void NavigationBar::placeTitleLabel(double left, double right) {
    const gfx::Rect b = bounds();
    // The largest half width that stays clear of both sides. With edges 70 and 315 in a 320 wide
    // bar it is min(90, 155) = 90, so text up to 180 wide is centred on the bar; wider text gets
    // the whole 245 between the edges.
    const double halfWidth = std::max(0.0, std::min(b.midX() - left, right - b.midX()));
    const double textWidth = titleLabel_->sizeThatFits({}).width;
    if (titleLabel_->numberOfLines() == 1 && textWidth <= 2 * halfWidth) {
        titleLabel_->setFrame({b.midX() - halfWidth, b.minY(), 2 * halfWidth, b.height()});
    } else {
        titleLabel_->setFrame({left, b.minY(), std::max(0.0, right - left), b.height()});
    }
}

void NavigationBar::layoutItemViews() {
    const gfx::Rect b = bounds();
    // Laid out afresh for the bar's width now: a title cut in a narrow bar
    // may fit whole once the bar is wider.
    setBackButtonTitle(fittingBackTitle());
    // An earlier layout may have left the label at two lines, so each pass starts again from one.
    if (titleLabel_) {
        titleLabel_->setNumberOfLines(1);
    }
    auto [left, right] = placeSideItems();
    if (titleView_) {
        const double room = std::max(0.0, right - left);
        const gfx::Size size = titleView_->frame().size;
        // The title view keeps its height, but its width is cut to the room when that is smaller.
        const double width = std::min(topItem()->titleViewWidth(), room);
        // Centred on the bar, then pushed clear of the side items: 200 wide between 100 and 315 in
        // a 320 wide bar would start at 60 and is moved to 100. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp requires.
        const double x = std::clamp(b.midX() - width / 2, left, std::max(left, right - width));
        titleView_->setFrame({x, b.midY() - size.height / 2, width, size.height});
        return;
    }
    if (!titleLabel_) {
        return;
    }
    // A title too long for the room, even in a smaller size, first takes
    // the room of the back button's own title, which gives way to "Back";
    // then it runs over two lines.
    placeTitleLabel(left, right);
    if (titleLabel_->isTruncated() && backButton_ &&
        backButton_->titleForState(ControlState::Normal).value_or("") != kPlainBackTitle) {
        setBackButtonTitle(kPlainBackTitle);
        // The button's width has changed, so the old edges no longer hold and the side items are
        // placed again before the title.
        std::tie(left, right) = placeSideItems();
        placeTitleLabel(left, right);
    }
    if (titleLabel_->isTruncated()) {
        titleLabel_->setNumberOfLines(2);
        placeTitleLabel(left, right);
    }
}

std::string NavigationBar::description() const {
    std::string text = View::description();
    if (const auto top = topItem()) {
        text += " title=" + describeText(top->title());
    }
    return text;
}

} // namespace ui
