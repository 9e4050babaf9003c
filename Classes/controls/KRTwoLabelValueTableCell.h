/*
 * Declares a two-line row that holds on to its disclosure image, whether or not that image is
 * shown.
 */
#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXTwoLabelValueTableCell.h"

namespace ui {
class ImageView;
}

// A two-line label/value row in the application's style, with the
// disclosure image when asked for.
class KRTwoLabelValueTableCell : public SXTwoLabelValueTableCell {
public:
    KRTwoLabelValueTableCell(fnd::Passkey, bool disclosureIndicator, bool selectable,
                             std::string reuseIdentifier);
    ~KRTwoLabelValueTableCell() override;

    // `selectable` changes nothing.
    static std::shared_ptr<KRTwoLabelValueTableCell>
    initWithDisclosureIndicator(bool disclosureIndicator, bool selectable, std::string reuseIdentifier = {});

    std::string className() const override;

    // Not null after construction, even for a row without the mark; the view then has no place in
    // the row.
    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }
    // Replaces only the pointer held here: an image already in the row stays there, and the new
    // one is not added.
    void setTableIndicator(std::shared_ptr<ui::ImageView> view) { tableIndicator_ = std::move(view); }

private:
    std::shared_ptr<ui::ImageView> tableIndicator_;
};
