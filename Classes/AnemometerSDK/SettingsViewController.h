#pragma once

#include <memory>
#include <string>

#include "platform/kit/EntryElementDelegate.h"
#include "platform/kit/FormStyleProvider.h"
#include "platform/kit/FormViewController.h"

namespace kit {
class SideMenuContainer;
class SwitchElement;
} // namespace kit

// The wind-meter settings screen: the form that SettingsViewBuilder makes,
// styled on dark gradients, with every choice written to the settings when
// it is made and selected again from them each time the screen loads. The
// screen is its form's style provider and the delegate of its entries; it
// keeps no state of its own. Its creator hands it the form (setRoot).
//
// Rows keyed "sensor_primary_activity_key" (a choice of activities),
// "sensor_other_primary_activity_key" (an entry for another activity) and
// "sensor_privacy_value_key" (a switch running handlePrivacyOptionAction) are
// served when a form carries them.
//
// Main thread only.
class SettingsViewController : public kit::FormViewController,
                               public kit::FormStyleProvider,
                               public kit::EntryElementDelegate {
public:
    static constexpr const char* kPrimaryActivityKey = "sensor_primary_activity_key";
    static constexpr const char* kOtherPrimaryActivityKey = "sensor_other_primary_activity_key";
    static constexpr const char* kPrimaryActivityValueKey = "sensor_primary_activity_value_key";
    static constexpr const char* kPrivacyKey = "sensor_privacy_value_key";
    static constexpr const char* kHistorySortFieldKey = "sensor_history_sort_field_key";
    static constexpr const char* kHistorySortOrderKey = "sensor_history_sort_order_key";
    // "Other", the last of "Windsurf", "Kite", "Sail", "Fish", "Other".
    static constexpr long kOtherActivityIndex = 4;

    // An empty name makes the screen without an interface file.
    static std::shared_ptr<SettingsViewController> initWithNibName(std::string nibName = {},
                                                                   std::string bundle = {});
    explicit SettingsViewController(fnd::Passkey key);

    std::string className() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Selects the stored choice of every choice row of the section
    // "section1"; rows without a stored choice keep theirs.
    void restoreSavedSettings();
    // Stores the screen's defaults for the settings not stored yet.
    void setDefaultsForUndefinedSettings();
    void handlePrivacyOptionAction(kit::SwitchElement& element);

    // The side-menu container the screen's navigation controller sits in;
    // null outside one.
    std::shared_ptr<kit::SideMenuContainer> menuContainerViewController() const;
    // Opens or closes the container's left menu.
    void showMenu();

    bool shouldAutorotate() const override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    // ---- kit::FormStyleProvider ----------------------------------------------------------------
    void cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                  const ui::IndexPath& indexPath) override;
    // ---- kit::EntryElementDelegate ------------------------------------------------------------
    void entryEditingChanged(kit::EntryElement& element, kit::FormCell& cell) override;
};
