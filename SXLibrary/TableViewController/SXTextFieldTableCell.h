/*
 * Declares a form row whose value is typed straight into a text field. Return travels from the
 * field to the nested FieldDelegate and from there to the row's virtual textFieldShouldReturn. The
 * row owns both the field and the delegate, while the delegate refers back to the row without
 * owning it.
 */
#pragma once

#include "SXLibrary/TableViewController/SXBaseTableCell.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {
class TextField;
}

// A labelled text field. The row is the field's delegate: Return ends the
// editing.
class SXTextFieldTableCell : public SXBaseTableCell {
public:
    SXTextFieldTableCell(fnd::Passkey, ui::TableViewCellStyle style, const gfx::Color& labelColor,
                         const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                         const gfx::Color& valueSelectedColor, std::string reuseIdentifier);
    ~SXTextFieldTableCell() override;

    static std::shared_ptr<SXTextFieldTableCell>
    initWithStyle(ui::TableViewCellStyle style, const gfx::Color& labelColor,
                  const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                  const gfx::Color& valueSelectedColor, std::string reuseIdentifier = {});
    // Chosen when the second argument is the label's text rather than a colour. The reuse
    // identifier has no default in this form, so callers pass one even if it is empty.
    static std::shared_ptr<SXTextFieldTableCell>
    initWithStyle(ui::TableViewCellStyle style, std::string label, const gfx::Color& labelColor,
                  const gfx::Color& labelSelectedColor, const gfx::Color& valueColor,
                  const gfx::Color& valueSelectedColor, std::string reuseIdentifier);

    std::string className() const override;

    // Virtual, and called through the row by FieldDelegate, so a subclass can change what Return
    // does by overriding this alone.
    virtual bool textFieldShouldReturn(ui::TextField& textField);

    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    void setTextField(std::shared_ptr<ui::TextField> field) { textField_ = std::move(field); }
    const gfx::Color& valueColor() const { return valueColor_; }
    void setValueColor(const gfx::Color& color) { valueColor_ = color; }
    const gfx::Color& valueSelectedColor() const { return valueSelectedColor_; }
    void setValueSelectedColor(const gfx::Color& color) { valueSelectedColor_ = color; }

private:
    // The field holds its delegate weakly and the row is not shared yet while
    // it is being made, so the row owns a small delegate that answers for it.
    class FieldDelegate : public ui::TextFieldDelegate {
    public:
        // Only binds the reference, so it can run in the row's initializer list, before the row is
        // fully built.
        explicit FieldDelegate(SXTextFieldTableCell& row) : row_(row) {}
        bool textFieldShouldReturn(ui::TextField& textField) override {
            return row_.textFieldShouldReturn(textField);
        }

    private:
        // A plain reference, because a shared pointer back to the row would form a cycle and
        // neither object would be freed.
        SXTextFieldTableCell& row_;
    };

    std::shared_ptr<ui::TextField> textField_;
    gfx::Color valueColor_;
    gfx::Color valueSelectedColor_;
    // Declared last and so destroyed first among these members: the delegate is let go before the
    // row gives up its hold on the field.
    std::shared_ptr<FieldDelegate> fieldDelegate_;
};
