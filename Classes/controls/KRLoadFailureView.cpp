/*
 * Shows a load error with a button that runs a callback held in retry_. The view starts hidden;
 * showWithText stores the callback and reveals it, while hide() and a tap on the button both
 * conceal it and drop the callback. It can stand alone or serve as a table's header through
 * showAboveRows and removeFromTable, which work on a pointer that the caller keeps.
 */
#include "Classes/controls/KRLoadFailureView.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {
constexpr double kMargin = 10;
constexpr double kMessageHeight = 60;
constexpr double kButtonWidth = 120;
constexpr double kButtonHeight = 44;
} // namespace

KRLoadFailureView::KRLoadFailureView(fnd::Passkey key, const gfx::Rect& frame) : ui::View(key, frame) {
    setBackgroundColor(gfx::Color::clearColor());
    setHidden(true);
    message_ = fnd::make<ui::Label>();
    message_->setBackgroundColor(gfx::Color::clearColor());
    message_->setFont(gfx::Font::systemFont(14));
    // Zero means no limit on lines, so a long message wraps within the fixed label height.
    message_->setNumberOfLines(0);
    message_->setTextAlignment(gfx::TextAlignment::Center);
    message_->setTextColor(gfx::Color::whiteColor());
    retryButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    retryButton_->setTitle(fnd::LocalizedStrings::localizedString("Retry"));
    addSubview(message_);
    addSubview(retryButton_);
}

std::shared_ptr<KRLoadFailureView> KRLoadFailureView::initWithFrame(const gfx::Rect& frame) {
    auto view = fnd::make<KRLoadFailureView>(frame);
    // The view owns the button and the button keeps this handler, so a strong pointer here would
    // form a cycle and the view would never be freed. The weak pointer needs a shared owner, which
    // is why the target is added here and not in the constructor.
    std::weak_ptr<KRLoadFailureView> weakView = view;
    view->retryButton_->addTarget(
        [weakView](ui::Control&) {
            if (const auto alive = weakView.lock()) {
                alive->retryTapped();
            }
        },
        ui::ControlEvent::TouchUpInside);
    return view;
}

void KRLoadFailureView::showWithText(const std::string& text, std::function<void()> retry) {
    message_->setText(text);
    retry_ = std::move(retry);
    setHidden(false);
    setNeedsLayout();
}

void KRLoadFailureView::hide() {
    setHidden(true);
    // Also releases whatever the callback had captured.
    retry_ = nullptr;
}

void KRLoadFailureView::showAboveRows(std::shared_ptr<KRLoadFailureView>& view, ui::TableView& table,
                                      const std::string& text, std::function<void()> retry) {
    // The caller's own pointer is filled in, so later failures reuse the same view with a new text
    // and callback.
    if (!view) {
        view = initWithFrame({0, 0, table.bounds().width(), kHeaderHeight});
    }
    table.setTableHeaderView(view);
    view->showWithText(text, std::move(retry));
}

void KRLoadFailureView::removeFromTable(const std::shared_ptr<KRLoadFailureView>& view,
                                        ui::TableView& table) {
    // Only a header that is this very view is removed; another header set in the meantime stays.
    if (view && table.tableHeaderView() == view) {
        view->hide();
        table.setTableHeaderView(nullptr);
    }
}

void KRLoadFailureView::layoutSubviews() {
    const gfx::Rect area = bounds();
    message_->setFrame({kMargin, kMargin, area.width() - 2 * kMargin, kMessageHeight});
    // The button is centred below the message: in a width of 320 its x is (320 - 120) / 2 = 100.
    // Its top is 10 + 60 + 5 = 75 and its bottom 119, which fits the header height of 130.
    retryButton_->setFrame({(area.width() - kButtonWidth) / 2, kMargin + kMessageHeight + kMargin / 2,
                            kButtonWidth, kButtonHeight});
}

// The callback may reload at once and fail again, showing this view anew.
void KRLoadFailureView::retryTapped() {
    // Taken out first because hide() clears retry_. Hiding before the call matters too: a callback
    // that fails at once stores a new retry_ and shows the view, and a later hide() would undo
    // both.
    auto retry = std::move(retry_);
    hide();
    if (retry) {
        retry();
    }
}
