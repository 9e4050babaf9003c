/*
 * Builds and fills one row of the profile list. The factory makes the cell and then its subviews
 * once; after that updateProfile() may be called again and again as the table reuses the cell, and
 * it resets the name, the master note and the star each time. The cell reaches its list and KRAPI
 * through weak pointers, so rows kept by the table do not keep either alive. The list decides
 * which profile is starred and opens the editor for the detail button.
 */
#include "Classes/lists/KRProfileTableCell.h"

#include <algorithm>

#include "Classes/controls/KRSpotTableCellBackgroundView.h"
#include "Classes/lists/KRProfileListViewController.h"
#include "Classes/server/DebugOutput.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/KRProfile.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRProfileTableCell::KRProfileTableCell(fnd::Passkey key, std::weak_ptr<KRAPI> dataManager,
                                       std::weak_ptr<KRProfileListViewController> profileListViewController,
                                       std::string reuseIdentifier)
    : ui::TableViewCell(key, ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      dataManager_(std::move(dataManager)), profileListViewController_(std::move(profileListViewController)) {
}

KRProfileTableCell::~KRProfileTableCell() = default;

std::shared_ptr<KRProfileTableCell> KRProfileTableCell::initWithDataManager(
    const std::shared_ptr<KRAPI>& dataManager,
    const std::shared_ptr<KRProfileListViewController>& profileListViewController,
    std::string reuseIdentifier) {
    auto cell =
        fnd::make<KRProfileTableCell>(dataManager, profileListViewController, std::move(reuseIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setBackgroundView(KRSpotTableCellBackgroundView::initWithFrame(cell->bounds()));
    // Comes after the construction because buildViews() calls shared_from_this(), which needs an
    // owning shared pointer.
    cell->buildViews();
    return cell;
}

std::string KRProfileTableCell::className() const {
    return "KRProfileTableCell";
}

void KRProfileTableCell::buildViews() {
    const auto content = contentView();

    profileImageView_ = fnd::make<ui::ImageView>(gfx::Rect{15, 20.5, 35, 32});
    content->addSubview(profileImageView_);

    nameLabel_ = fnd::make<ui::Label>(gfx::Rect{65, 25, 222, 22});
    nameLabel_->setFont(gfx::Font::systemFont(16));
    nameLabel_->setTextColor(gfx::Color::whiteColor());
    nameLabel_->setTextAlignment(gfx::TextAlignment::Left);
    nameLabel_->setBackgroundColor(gfx::Color::clearColor());
    content->addSubview(nameLabel_);

    // This label spans y 40 to 62 and the name above it 25 to 47, so they overlap by 7 points; the
    // clear backgrounds let both texts show there.
    masterLabel_ = fnd::make<ui::Label>(gfx::Rect{65, 40, 222, 22});
    masterLabel_->setText(fnd::LocalizedStrings::localizedString("Master Profile"));
    masterLabel_->setFont(gfx::Font::systemFont(12));
    masterLabel_->setTextColor(gfx::Color::withWhite(193.0 / 255.0));
    masterLabel_->setTextAlignment(gfx::TextAlignment::Left);
    masterLabel_->setBackgroundColor(gfx::Color::clearColor());
    // Stays hidden until updateProfile() is given a master profile.
    masterLabel_->setHidden(true);
    content->addSubview(masterLabel_);

    detailButton_ = ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure);
    detailButton_->setAccessibilityLabel("profile_detail");
    // The cell owns the button and the button its action, so a strong pointer here would keep the
    // cell alive for good.
    std::weak_ptr<KRProfileTableCell> weakSelf =
        std::static_pointer_cast<KRProfileTableCell>(shared_from_this());
    detailButton_->addTarget(
        [weakSelf](ui::Control& sender) {
            if (const auto cell = weakSelf.lock()) {
                cell->detailDisclosureIndicatorSelected(sender);
            }
        },
        ui::ControlEvent::TouchUpInside);
    content->addSubview(detailButton_);
}

// The detail button keeps to the row's right edge, however wide the row is
// after a turn or beside the advertising column, and the name and the
// master note take the row's width up to it.
void KRProfileTableCell::layoutSubviews() {
    // The base class goes first, so that the width read next is that of the content view after its
    // own layout.
    ui::TableViewCell::layoutSubviews();
    // In a content view 320 wide the button starts at 276, and the labels, which start at 65,
    // become 211 wide.
    const double buttonLeft = contentView()->bounds().width() - kDetailButtonSize.width;
    detailButton_->setFrame({buttonLeft, 17, kDetailButtonSize.width, kDetailButtonSize.height});
    for (const auto& label : {nameLabel_, masterLabel_}) {
        gfx::Rect frame = label->frame();
        // A row too narrow for the button and text would give a negative width, such as 56 - 65 =
        // -9 at a width of 100; it becomes 0.
        frame.size.width = std::max(0.0, buttonLeft - frame.minX());
        label->setFrame(frame);
    }
}

void KRProfileTableCell::updateProfile(std::shared_ptr<KRProfile> profile) {
    // Only reports; the lines below handle a null profile themselves and clear what the reused
    // cell showed before.
    if (!profile) {
        KR_REPORT_ASSERT("A profile row was given no profile.");
    }
    // The argument is empty after this move, so the rest of the method reads the member.
    profile_ = std::move(profile);
    nameLabel_->setText(profile_ ? profile_->name().value_or("") : std::string());
    masterLabel_->setHidden(!profile_ || !profile_->isMaster());
    bool isActive = false;
    if (const auto list = profileListViewController_.lock()) {
        // The list's answer is optional, and an empty one equals no id, so the star then stays
        // unlit.
        isActive = profile_ && list->shownProfileID() == profile_->profileID();
    } else {
        // With the list gone only the active profile can light the star; the remembered id and the
        // master profile are not considered.
        const auto api = dataManager_.lock();
        const auto active = api ? api->activeProfile() : nullptr;
        isActive = profile_ && active && active->profileID() == profile_->profileID();
    }
    starImageName_ = isActive ? kActiveStarImage : kInactiveStarImage;
    profileImageView_->setImage(gfx::Image::named(starImageName_));
}

void KRProfileTableCell::detailDisclosureIndicatorSelected([[maybe_unused]] ui::Control& sender) {
    if (const auto list = profileListViewController_.lock()) {
        // Reads the profile at the moment of the tap, so a reused cell edits the profile it shows
        // now.
        list->showEditProfileView(profile_);
    }
}
