#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertPanel.h"

namespace ui {

class AlertViewDelegate;
class Label;
class TextField;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A modal message box: a title, a message, text fields for the input
// styles, and buttons. The cancel button, when there is one, is button 0 and
// the others follow in order. Shown centred over the dimmed key window.
class AlertView : public AlertPanel {
public:
    AlertView(fnd::Passkey, std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    std::string className() const override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The first button that is not the cancel button; -1 when none.
    long firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // 0 is the text (or login) field, 1 the password field; null, with a
    // console report, for an index the style does not have.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;
    long numberOfTextFields() const { return static_cast<long>(fields_.size()); }

    gfx::Rect frameInWindow(const gfx::Rect& windowBounds) override;
    void layoutSubviews() override;
    void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
    std::string description() const override;

    static constexpr double kWidth = 270;

protected:
    void willPresent() override;
    void didPresent() override;
    void clickedButton(long index) override;
    void willDismiss(long index) override;
    void didDismiss(long index) override;

private:
    // Places everything for the alert's width; the height it needs.
    double layOut(bool apply);
    void updateFirstOtherButton();
    bool buttonsSideBySide() const;

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<TextField>> fields_;
};

} // namespace ui
