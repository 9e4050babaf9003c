#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXButtonTableCell.h"

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
} // namespace ui

// A row that reads as a button, in the application's style, with an optional
// icon at its left.
class KRButtonTableCell : public SXButtonTableCell {
public:
    KRButtonTableCell(fnd::Passkey, std::shared_ptr<const gfx::Image> icon, std::string reuseIdentifier);
    ~KRButtonTableCell() override;

    static std::shared_ptr<KRButtonTableCell> initWithReuseIdentifier(std::string reuseIdentifier = {});
    static std::shared_ptr<KRButtonTableCell> initWithIcon(std::shared_ptr<const gfx::Image> icon,
                                                           std::string reuseIdentifier = {});

    std::string className() const override;

    // Null for a row made without an icon.
    const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
    void setIconImageView(std::shared_ptr<ui::ImageView> view) { iconImageView_ = std::move(view); }

private:
    std::shared_ptr<ui::ImageView> iconImageView_;
};
