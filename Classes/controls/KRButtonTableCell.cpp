/*
 * Builds a button row by giving the application's greys to the SXButtonTableCell base and leaving
 * the icon and further styling to KRRowStyle. Both factories end in the same constructor, and the
 * one without an icon passes null for it.
 */
#include "Classes/controls/KRButtonTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

KRButtonTableCell::KRButtonTableCell(fnd::Passkey key, std::shared_ptr<const gfx::Image> icon,
                                     std::string reuseIdentifier)
    : SXButtonTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                        KRRowStyle::labelGrey(), std::move(reuseIdentifier)) {
    // styleIconRow works on the row itself, so it runs in the body, after the base is constructed.
    iconImageView_ = KRRowStyle::styleIconRow(*this, std::move(icon));
}

KRButtonTableCell::~KRButtonTableCell() = default;

std::shared_ptr<KRButtonTableCell> KRButtonTableCell::initWithReuseIdentifier(std::string reuseIdentifier) {
    return fnd::make<KRButtonTableCell>(nullptr, std::move(reuseIdentifier));
}

std::shared_ptr<KRButtonTableCell> KRButtonTableCell::initWithIcon(std::shared_ptr<const gfx::Image> icon,
                                                                   std::string reuseIdentifier) {
    return fnd::make<KRButtonTableCell>(std::move(icon), std::move(reuseIdentifier));
}

std::string KRButtonTableCell::className() const {
    return "KRButtonTableCell";
}
