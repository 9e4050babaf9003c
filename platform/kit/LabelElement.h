#pragma once

#include <string>

#include "platform/kit/FormElement.h"
#include "platform/ui/TableViewTypes.h"

namespace kit {

// A title with a value beside it, read-only; the base of the elements that
// have a title.
class LabelElement : public FormElement {
public:
    explicit LabelElement(fnd::Passkey key, std::string title = {}, std::string labelValue = {});

    std::string className() const override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // The second text of the row: shown beside the title by a label, kept
    // but not shown by the elements built on it.
    const std::string& labelValue() const { return labelValue_; }
    void setLabelValue(std::string value) { labelValue_ = std::move(value); }
    ui::TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(ui::TableViewCellAccessoryType type) { accessoryType_ = type; }

    std::shared_ptr<FormCell> makeCell(FormViewController& controller) override;

private:
    std::string title_;
    std::string labelValue_;
    ui::TableViewCellAccessoryType accessoryType_ = ui::TableViewCellAccessoryType::None;
};

} // namespace kit
