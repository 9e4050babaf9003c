#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXLabelValueTableCell.h"

namespace ui {
class ImageView;
}

// A label/value row in the application's style. It may carry the disclosure
// image and an option list (opened by a tap) whose choice becomes its value.
class KRLabelValueTableCell : public SXLabelValueTableCell {
public:
    KRLabelValueTableCell(fnd::Passkey, bool disclosureIndicator, bool selectable, bool multiSelectionList,
                          std::string reuseIdentifier);
    ~KRLabelValueTableCell() override;

    // `selectable` changes nothing: such a row looks and behaves like any other.
    static std::shared_ptr<KRLabelValueTableCell>
    initWithDisclosureIndicator(bool disclosureIndicator, bool selectable, bool multiSelectionList,
                                std::string reuseIdentifier = {});

    std::string className() const override;

    // Shown only for rows made with the disclosure flag.
    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }
    void setTableIndicator(std::shared_ptr<ui::ImageView> view) { tableIndicator_ = std::move(view); }

    // Room the option list leaves below it on the screen.
    static constexpr double kOptionListBottomSpace = 112;
    static constexpr double kOptionListTopInset = 15;

private:
    void buildOptionList();

    std::shared_ptr<ui::ImageView> tableIndicator_;
};
