#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/ui/TextInputTraits.h"

namespace ui {
class BarButtonItem;
class TextFieldDelegate;
} // namespace ui
class KRNavigationItemBackground;
class KRTextFieldTableCell;

// The base of the account forms: a static table on the tiled background,
// sized to the screen in its present orientation. A form may be shown inside
// a navigation controller or with its view put straight over the window;
// close() ends either. Main thread only.
class KRModalView : public SXTableViewController {
public:
    explicit KRModalView(fnd::Passkey);
    ~KRModalView() override;

    std::string className() const override;

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // For subclasses; the forms of this application leave both unset.
    const std::shared_ptr<ui::BarButtonItem>& cancelBtn() const { return cancelBtn_; }
    void setCancelBtn(std::shared_ptr<ui::BarButtonItem> button) { cancelBtn_ = std::move(button); }
    const std::shared_ptr<KRNavigationItemBackground>& titelView() const { return titelView_; }
    void setTitelView(std::shared_ptr<KRNavigationItemBackground> view) { titelView_ = std::move(view); }

    // Dismisses the presentation the form is part of; a form whose view was
    // put over the window takes it off instead.
    void close(bool animated);

    static constexpr double kModalBottomSpace = 64;
    static constexpr double kModalTopInset = 15;

protected:
    // Un-highlights the row, animated.
    void unhighlight(SXTableViewRow& row);
    // A text row of an account form: the label's localised text, "Required"
    // as the placeholder, no automatic capitals or corrections.
    static std::shared_ptr<KRTextFieldTableCell>
    makeTextFieldRow(const char* reuseIdentifier, const char* labelKey, ui::ReturnKeyType returnKey);
    // The account's name row ("emailCell": an e-mail keyboard, Next) and
    // password row ("passwordCell": hidden text, Done), answering `delegate`.
    static std::shared_ptr<KRTextFieldTableCell>
    makeAccountNameRow(const char* labelKey, const std::weak_ptr<ui::TextFieldDelegate>& delegate);
    static std::shared_ptr<KRTextFieldTableCell>
    makePasswordRow(const std::weak_ptr<ui::TextFieldDelegate>& delegate);

private:
    std::shared_ptr<ui::BarButtonItem> cancelBtn_;
    std::shared_ptr<KRNavigationItemBackground> titelView_;
};
