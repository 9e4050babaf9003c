#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"

namespace ui {
class BarButtonItem;
} // namespace ui
class KRButtonTableCell;
class KRNavigationItemBackground;
class KRTextFieldTableCell;

// The base of the account forms: a static table on the tiled background,
// sized to the screen in its present orientation, with the rows both forms
// open with (the account's name, its password, "Create Account"). A form may
// be shown inside a navigation controller or with its view put straight over
// the window; close() ends either. Main thread only.
class KRModalView : public SXTableViewController, public ui::TextFieldDelegate {
public:
    explicit KRModalView(fnd::Passkey);
    ~KRModalView() override;

    std::string className() const override;

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;
    // The first showing starts editing with the fields filled afresh; the
    // form coming back to the front changes nothing.
    void viewDidAppear(bool animated) override;

    // Editing (true) or waiting for the server (false): the fields take
    // text and "Create Account" shows only while editing; back to editing,
    // the name field takes the keyboard and the fields keep what was typed.
    virtual void enableControls(bool enabled);
    // Sends the form; "Create Account" and the password field's return key
    // call it with the "Create Account" row.
    virtual void signUpAction(SXTableViewRow& row) = 0;

    // From the name field the password field takes the keyboard; from the
    // password field the form is sent.
    bool textFieldShouldReturn(ui::TextField& textField) override;

    const std::shared_ptr<KRTextFieldTableCell>& emailCell() const { return emailCell_; }
    const std::shared_ptr<KRTextFieldTableCell>& passwordCell() const { return passwordCell_; }
    const std::shared_ptr<KRButtonTableCell>& createAccountCell() const { return createAccountCell_; }

    // For subclasses; the forms of this application leave both unset.
    const std::shared_ptr<ui::BarButtonItem>& cancelBtn() const { return cancelBtn_; }
    void setCancelBtn(std::shared_ptr<ui::BarButtonItem> button) { cancelBtn_ = std::move(button); }
    const std::shared_ptr<KRNavigationItemBackground>& titelView() const { return titelView_; }
    void setTitelView(std::shared_ptr<KRNavigationItemBackground> view) { titelView_ = std::move(view); }

    // Dismisses the presentation the form is part of; a form whose view was
    // put over the window takes it off instead.
    void close(bool animated);

    static constexpr double kModalTopInset = 15;

protected:
    // Un-highlights the row, animated.
    void unhighlight(SXTableViewRow& row);
    // Titles the form "Sign up", drops the section captions' room and makes
    // its three account rows: the name
    // row labelled `nameLabelKey` ("emailCell": an e-mail keyboard, Next),
    // the password row ("passwordCell": hidden text, Done), both answering
    // the form, and "Create Account" ("createAccountCell"). Each form adds
    // them to its table in its own order.
    void makeAccountRows(const char* nameLabelKey);
    // What the first showing puts in the fields: the name and the password
    // emptied.
    virtual void fillFields();

private:
    // A text row of an account form: the label's localised text, "Required"
    // as the placeholder, no automatic capitals or corrections.
    static std::shared_ptr<KRTextFieldTableCell>
    makeTextFieldRow(const char* reuseIdentifier, const char* labelKey, ui::ReturnKeyType returnKey);

    std::shared_ptr<KRTextFieldTableCell> emailCell_;
    std::shared_ptr<KRTextFieldTableCell> passwordCell_;
    std::shared_ptr<KRButtonTableCell> createAccountCell_;
    std::shared_ptr<ui::BarButtonItem> cancelBtn_;
    std::shared_ptr<KRNavigationItemBackground> titelView_;
    bool fieldsFilled_ = false;
};
