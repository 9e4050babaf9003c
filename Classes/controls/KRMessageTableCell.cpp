/*
 * Builds a message row by giving the application's greys to the SXMessageButtonTableCell base and
 * leaving the icon and further styling to KRRowStyle. Both factories end in the same constructor,
 * with or without an icon.
 */
#include "Classes/controls/KRMessageTableCell.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

KRMessageTableCell::KRMessageTableCell(fnd::Passkey key, std::shared_ptr<const gfx::Image> icon,
                                       std::string reuseIdentifier)
    : SXMessageButtonTableCell(key, ui::TableViewCellStyle::Default, KRRowStyle::labelGrey(),
                               KRRowStyle::labelGrey(), std::move(reuseIdentifier)) {
    // Runs in the body because styleIconRow needs the row's base to be constructed already. The
    // icon is moved on, so the parameter must not be used after this line.
    iconImageView_ = KRRowStyle::styleIconRow(*this, std::move(icon));
}

KRMessageTableCell::~KRMessageTableCell() = default;

std::shared_ptr<KRMessageTableCell> KRMessageTableCell::initWithReuseIdentifier(std::string reuseIdentifier) {
    // The null icon takes the same path through styleIconRow as a real one, so both kinds of row
    // get their styling from one place.
    return fnd::make<KRMessageTableCell>(nullptr, std::move(reuseIdentifier));
}

std::shared_ptr<KRMessageTableCell> KRMessageTableCell::initWithIcon(std::shared_ptr<const gfx::Image> icon,
                                                                     std::string reuseIdentifier) {
    return fnd::make<KRMessageTableCell>(std::move(icon), std::move(reuseIdentifier));
}

std::string KRMessageTableCell::className() const {
    return "KRMessageTableCell";
}
