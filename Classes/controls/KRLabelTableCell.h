#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXContainerTableCell.h"

namespace ui {
class ImageView;
}

// An option of an option list in the application's style: a bold label and
// a checkmark shown exactly while the option is marked.
class KRLabelTableCell : public SXContainerTableCell {
public:
    explicit KRLabelTableCell(fnd::Passkey);
    ~KRLabelTableCell() override;

    static std::shared_ptr<KRLabelTableCell> init();

    std::string className() const override;

    void setMarked(bool marked, bool animated) override;

    const std::shared_ptr<ui::ImageView>& selectionCheckmark() const { return selectionCheckmark_; }
    void setSelectionCheckmark(std::shared_ptr<ui::ImageView> view) { selectionCheckmark_ = std::move(view); }

    static constexpr const char* kReuseIdentifier = "KRLabelTableCell";

private:
    std::shared_ptr<ui::ImageView> selectionCheckmark_;
};
