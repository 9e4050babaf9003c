/*
 * Puts a text field and an optional cancel button in one bar and turns what happens to them into
 * calls on the bar's delegate. Editing questions and news arrive through a private adapter set as
 * the field's delegate, while text changes and cancel taps arrive through control targets that
 * find the bar as the sender's superview. Text, placeholder and first-responder calls go straight
 * to the field, which holds that state. Showing or hiding the button only records a flag and asks
 * for layout; the layout pass then sets both frames and the button's visibility.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {

namespace {

// Used at the bar's left and right ends and again between the field and the cancel button.
constexpr double kSearchBarMargin = 8;
constexpr double kSearchFieldHeight = 30;
// Added once to the button's fitting width, so it is the total for both sides, not the padding of
// each.
constexpr double kCancelButtonPadding = 12;
constexpr double kCancelAnimationSeconds = 0.25;

// Returns a reference to one shared slot, so the getter and the setter below work on the same
// pointer. It is created on the first call and stays null until an image is set.
std::shared_ptr<gfx::Image>& searchBarAppearanceImage() {
    static std::shared_ptr<gfx::Image> image;
    return image;
}

} // namespace

// The field's questions and news, passed on as the bar's. The bar owns this
// object and the field holds it weakly, so it never outlives the bar; the bar
// is kept alive while its delegate answers, as the answer may drop it.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}

    bool textFieldShouldBeginEditing(TextField&) override {
        return ask(&SearchBarDelegate::searchBarShouldBeginEditing);
    }
    void textFieldDidBeginEditing(TextField&) override { tell(&SearchBarDelegate::searchBarTextDidBeginEditing); }
    bool textFieldShouldEndEditing(TextField&) override {
        return ask(&SearchBarDelegate::searchBarShouldEndEditing);
    }
    void textFieldDidEndEditing(TextField&) override { tell(&SearchBarDelegate::searchBarTextDidEndEditing); }
    // The answer is a constant true, so the bar's delegate hears of the search key but cannot
    // refuse it.
    bool textFieldShouldReturn(TextField&) override {
        tell(&SearchBarDelegate::searchBarSearchButtonClicked);
        return true;
    }

private:
    // With no delegate the answer is yes. The call through the member pointer is still virtual, so
    // a delegate's override runs.
    bool ask(bool (SearchBarDelegate::*question)(SearchBar&)) {
        const auto keep = bar_.weak_from_this().lock();
        const auto d = bar_.delegate();
        return !d || ((*d).*question)(bar_);
    }
    void tell(void (SearchBarDelegate::*news)(SearchBar&)) {
        const auto keep = bar_.weak_from_this().lock();
        if (const auto d = bar_.delegate()) {
            ((*d).*news)(bar_);
        }
    }

    SearchBar& bar_;
};

SearchBar::SearchBar(fnd::Passkey key, const gfx::Rect& frame)
    : View(key, frame), field_(fnd::make<TextField>()), cancelButton_(Button::buttonWithType(ButtonType::System)),
      fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {
    setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(gfx::Font::systemFont(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setDelegate(fieldDelegate_);
    // The target captures nothing and looks the bar up from the sender. Capturing a shared pointer
    // to the bar would make a cycle, as the bar owns the field. If the field sits in a view that
    // is not a SearchBar, the cast gives null and nothing is told.
    field_->addTarget(
        [](Control& sender) {
            if (auto bar = std::dynamic_pointer_cast<SearchBar>(sender.superview())) {
                bar->textDidChange();
            }
        },
        ControlEvent::EditingChanged);
    addSubview(field_);
    cancelButton_->setTitle("Cancel");
    cancelButton_->setTitleColor(gfx::Color::whiteColor());
    cancelButton_->titleLabel()->setFont(gfx::Font::boldSystemFont(12));
    cancelButton_->setHidden(true);
    cancelButton_->addTarget(
        [](Control& sender) {
            if (auto bar = std::dynamic_pointer_cast<SearchBar>(sender.superview())) {
                bar->pressCancel();
            }
        },
        ControlEvent::TouchUpInside);
    addSubview(cancelButton_);
}

SearchBar::~SearchBar() = default;

std::string SearchBar::className() const {
    return "SearchBar";
}

std::string SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(std::string text) {
    field_->setText(std::move(text));
}

std::string SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

// An unchanged value returns early, so it causes neither a layout nor an animation.
void SearchBar::setShowsCancelButton(bool shows, bool animated) {
    if (shows == showsCancelButton_) {
        return;
    }
    showsCancelButton_ = shows;
    setNeedsLayout();
    if (animated) {
        // Running the pending layout inside the block makes the new frames part of the animation.
        // The flag and setNeedsLayout must come first, since layoutSubviews reads the flag.
        View::animate(kCancelAnimationSeconds, [this] { layoutIfNeeded(); });
    }
}

void SearchBar::setBackgroundImage(std::shared_ptr<gfx::Image> image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<gfx::Image> SearchBar::appearanceBackgroundImage() {
    return searchBarAppearanceImage();
}

// Replaces the image shared by bars without one of their own; null brings the gradient back. No
// redraw is requested here.
void SearchBar::setAppearanceBackgroundImage(std::shared_ptr<gfx::Image> image) {
    searchBarAppearanceImage() = std::move(image);
}

std::shared_ptr<gfx::Image> SearchBar::shownBackgroundImage() const {
    return backgroundImage_ ? backgroundImage_ : searchBarAppearanceImage();
}

// ---- editing ------------------------------------------------------------------------

bool SearchBar::isEditing() const {
    return field_->isFirstResponder();
}

bool SearchBar::canBecomeFirstResponder() const {
    return field_->canBecomeFirstResponder();
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

void SearchBar::pressSearch() {
    field_->pressReturn();
}

// Only reports the press: the text, the keyboard and the button stay as they are unless the
// delegate changes them. The local shared pointer keeps the bar alive should the delegate drop its
// last owner during the call.
void SearchBar::pressCancel() {
    const auto keep = weak_from_this().lock();
    if (const auto d = delegate()) {
        d->searchBarCancelButtonClicked(*this);
    }
}

void SearchBar::textDidChange() {
    const auto keep = weak_from_this().lock();
    if (const auto d = delegate()) {
        d->searchBarTextDidChange(*this, field_->text());
    }
}

// ---- look -------------------------------------------------------------------------------

gfx::Size SearchBar::sizeThatFits(gfx::Size size) const {
    return {size.width, kHeight};
}

// Works from the right edge inwards and gives the field what is left. In a 320 by 44 bar without
// the button, the field runs from x 8 to 312 at y 7. With a button that fits in 40, the button is
// 52 wide at x 260, and the field ends at 252, 244 wide.
void SearchBar::layoutSubviews() {
    const gfx::Rect b = bounds();
    double fieldRight = b.maxX() - kSearchBarMargin;
    cancelButton_->setHidden(!showsCancelButton_);
    if (showsCancelButton_) {
        const gfx::Size fit = cancelButton_->sizeThatFits({b.width(), b.height()});
        const double width = fit.width + kCancelButtonPadding;
        cancelButton_->setFrame(
            {fieldRight - width, b.midY() - kSearchFieldHeight / 2, width, kSearchFieldHeight});
        fieldRight -= width + kSearchBarMargin;
    }
    const double fieldLeft = b.minX() + kSearchBarMargin;
    // The max keeps the width from going negative in a narrow bar: 60 wide with the same 52 wide
    // button, the right edge would be -8, left of the field's start at 8, so the width becomes 0.
    field_->setFrame({fieldLeft, b.midY() - kSearchFieldHeight / 2, std::max(0.0, fieldRight - fieldLeft),
                      kSearchFieldHeight});
}

void SearchBar::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
    if (const auto image = shownBackgroundImage()) {
        context.drawImage(*image, bounds());
        return;
    }
    auto guard = context.savedState();
    context.clipToRect(rect);
    // The gradient runs over the full bounds, not over `rect`, so a partial redraw paints the same
    // shades as a full one; the clip alone limits what is touched.
    context.drawLinearGradient(gfx::Gradient({gfx::Color::withRGB255(184, 193, 203),
                                              gfx::Color::withRGB255(137, 152, 168)}),
                               {bounds().minX(), bounds().minY()}, {bounds().minX(), bounds().maxY()});
}

} // namespace ui
