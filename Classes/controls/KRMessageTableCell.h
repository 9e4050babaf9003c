#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXMessageButtonTableCell.h"

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
} // namespace ui

// A row that shows a longer centred message in the application's style,
// with an optional icon at its left.
class KRMessageTableCell : public SXMessageButtonTableCell {
public:
    KRMessageTableCell(fnd::Passkey, std::shared_ptr<const gfx::Image> icon, std::string reuseIdentifier);
    ~KRMessageTableCell() override;

    static std::shared_ptr<KRMessageTableCell> initWithReuseIdentifier(std::string reuseIdentifier = {});
    static std::shared_ptr<KRMessageTableCell> initWithIcon(std::shared_ptr<const gfx::Image> icon,
                                                            std::string reuseIdentifier = {});

    std::string className() const override;

    // Null for a row made without an icon.
    const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
    void setIconImageView(std::shared_ptr<ui::ImageView> view) { iconImageView_ = std::move(view); }

private:
    std::shared_ptr<ui::ImageView> iconImageView_;
};
