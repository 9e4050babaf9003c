#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit/FormStyleProvider.h"
#include "platform/kit/FormViewController.h"

namespace fnd {
struct Notification;
}
namespace ui {
class BarButtonItem;
class ImageView;
} // namespace ui

// The options menu: the right-hand panel of the side-menu container (mode 1,
// a placeholder form) and, in any other mode, the modal Customize dialog
// with "Cancel" and "Apply". It styles its own form's cells and, while on
// screen, answers "OptionsMenuNotification" by showing the rows of the
// map's mode and taking the map there.
//
// The Customize form's changes take effect as they are made (see
// OptionsMenuBuilder): "Apply" closes the dialog and asks the map to
// refresh, "Cancel" only closes it. Main thread only.
class OptionsMenuViewController : public kit::FormViewController, public kit::FormStyleProvider {
public:
    explicit OptionsMenuViewController(fnd::Passkey key, std::shared_ptr<kit::FormRoot> root = nullptr);
    ~OptionsMenuViewController() override;

    std::string className() const override;

    // Set before the view first loads: it decides the bar buttons then.
    std::int32_t mode() const { return mode_; }
    void setMode(std::int32_t mode) { mode_ = mode; }

    // The last disclosure image made for a row.
    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }

    void receiveActionSheetNotification(const fnd::Notification& notification);
    // "Apply".
    void dismissAction();
    // "Cancel".
    void cancelAction();

    // ---- ui::ViewController ------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // ---- kit::FormStyleProvider --------------------------------------------------------------
    void cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                  const ui::IndexPath& indexPath) override;
    void sectionHeaderWillAppearForSection(kit::FormSection& section, long index) override;
    void sectionFooterWillAppearForSection(kit::FormSection& section, long index) override;

    static constexpr const char* kNotificationName = "OptionsMenuNotification";

private:
    void styleTable();
    void selectActiveModel();
    void selectActiveParameter();
    void applyStoredOpacity();

    std::int32_t mode_ = 0;
    std::shared_ptr<ui::ImageView> tableIndicator_;
    bool observing_ = false;
};
