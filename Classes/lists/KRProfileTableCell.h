#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
} // namespace ui
class KRAPI;
class KRProfile;
class KRProfileListViewController;

// One row of the profile list: a star (lit for the profile the screens
// show, which its list knows: the active one, or with none active the one
// they load), the profile's name, the "Master Profile" note under it for
// the account's master profile, and a detail button that asks the list to
// edit the profile. Main thread only.
class KRProfileTableCell : public ui::TableViewCell {
public:
    KRProfileTableCell(fnd::Passkey, std::weak_ptr<KRAPI> dataManager,
                       std::weak_ptr<KRProfileListViewController> profileListViewController,
                       std::string reuseIdentifier);
    ~KRProfileTableCell() override;

    static std::shared_ptr<KRProfileTableCell>
    initWithDataManager(const std::shared_ptr<KRAPI>& dataManager,
                        const std::shared_ptr<KRProfileListViewController>& profileListViewController,
                        std::string reuseIdentifier);

    std::string className() const override;
    void layoutSubviews() override;

    // Shows `profile`; a missing one is reported and shown as an empty row.
    void updateProfile(std::shared_ptr<KRProfile> profile);
    // The detail button's action: the list edits this row's profile.
    void detailDisclosureIndicatorSelected(ui::Control& sender);

    const std::shared_ptr<KRProfile>& profile() const { return profile_; }
    const std::shared_ptr<ui::ImageView>& profileImageView() const { return profileImageView_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& masterLabel() const { return masterLabel_; }
    const std::shared_ptr<ui::Button>& detailButton() const { return detailButton_; }
    // The star's image name as last chosen.
    const std::string& starImageName() const { return starImageName_; }

    static constexpr const char* kActiveStarImage = "favorite_active_icon.png";
    static constexpr const char* kInactiveStarImage = "favorite_inactive_icon.png";
    static constexpr gfx::Size kDetailButtonSize{44, 44.4};

private:
    void buildViews();

    std::weak_ptr<KRAPI> dataManager_;
    std::weak_ptr<KRProfileListViewController> profileListViewController_;
    std::shared_ptr<ui::ImageView> profileImageView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> masterLabel_;
    std::shared_ptr<ui::Button> detailButton_;
    std::shared_ptr<KRProfile> profile_;
    std::string starImageName_;
};
