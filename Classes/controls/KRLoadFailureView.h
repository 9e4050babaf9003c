#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
class TableView;
} // namespace ui

// Shown in place of a list whose data could not be loaded (no reply, an error
// page, a broken reply): a message that says so and a "Retry" button. An
// answer that is merely empty is no failure; its screen says there is nothing
// instead.
class KRLoadFailureView : public ui::View {
public:
    explicit KRLoadFailureView(fnd::Passkey, const gfx::Rect& frame = {});
    static std::shared_ptr<KRLoadFailureView> initWithFrame(const gfx::Rect& frame);

    // Shows the view with `text`; "Retry" hides it and runs `retry`.
    void showWithText(const std::string& text, std::function<void()> retry);
    void hide();

    // Shows `view` (made on first use) with `text` as the table's header, so
    // that the rows below stay usable; removeFromTable takes it away.
    static void showAboveRows(std::shared_ptr<KRLoadFailureView>& view, ui::TableView& table,
                              const std::string& text, std::function<void()> retry);
    static void removeFromTable(const std::shared_ptr<KRLoadFailureView>& view, ui::TableView& table);
    static constexpr double kHeaderHeight = 130;

    const std::shared_ptr<ui::Label>& messageLabel() const { return message_; }
    const std::shared_ptr<ui::Button>& retryButton() const { return retryButton_; }

    void layoutSubviews() override;

private:
    void retryTapped();

    std::shared_ptr<ui::Label> message_;
    std::shared_ptr<ui::Button> retryButton_;
    std::function<void()> retry_;
};
