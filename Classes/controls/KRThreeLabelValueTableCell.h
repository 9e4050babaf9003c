#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXThreeLabelValueTableCell.h"

namespace ui {
class ImageView;
}

// A three-line label/value row in the application's style, 82 points high.
// A selectable one highlights while tapped, its values then in label grey.
class KRThreeLabelValueTableCell : public SXThreeLabelValueTableCell {
public:
    KRThreeLabelValueTableCell(fnd::Passkey, bool disclosureIndicator, bool selectable,
                               std::string reuseIdentifier);
    ~KRThreeLabelValueTableCell() override;

    static std::shared_ptr<KRThreeLabelValueTableCell>
    initWithDisclosureIndicator(bool disclosureIndicator, bool selectable, std::string reuseIdentifier = {});

    std::string className() const override;

    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }
    void setTableIndicator(std::shared_ptr<ui::ImageView> view) { tableIndicator_ = std::move(view); }

    static constexpr double kStyledRowHeight = 82;

private:
    std::shared_ptr<ui::ImageView> tableIndicator_;
};
