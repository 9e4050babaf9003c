#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/DefaultUnitSettings.h"
#include "Classes/server/KRAPIGetDefaultUnits.h"
#include "Classes/settings/SessionRestartAfterPurge.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/graphics/EdgeInsets.h"
#include "platform/ui/TextFieldDelegate.h"

namespace ui {
class Label;
class TextField;
} // namespace ui
class KRLabelValueTableCell;

// "Initial Setup", shown once over the map to a new user: it stores the
// server's default units for the device's language and country, shows the
// distance, wind and temperature units in one row that leads to the units
// page, and takes the primary activity ("Windsurf", "Kite", "Sail", "Fish",
// or "Other" with the user's own word). "Done" closes it only once an
// activity is stored, and the side menu is rebuilt for that activity.
// Main thread only.
class KRSettingsWizardViewController : public SXTableViewController,
                                       public ui::TextFieldDelegate,
                                       public KRAPIGetDefaultUnitsDelegate,
                                       public SessionRestartAfterPurge {
public:
    explicit KRSettingsWizardViewController(fnd::Passkey);
    ~KRSettingsWizardViewController() override;

    static std::shared_ptr<KRSettingsWizardViewController> init();

    std::string className() const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    void showUnitsSelection(SXTableViewRow& row);
    void showActivtySelection(SXTableViewRow& row);
    void doneButtonAction();

    // Asks the server for the units of "<language>-<country>" in lower case.
    void getSetDefaultLocale();
    void profileListRequestSucceeded(KRAPIGetDefaultUnits& request) override;
    void profileListRequestFailed() override;
    // The screen has no account rows: it reloads its table.
    void updateCredentialsSectionWithAccessLevel(std::uint64_t accessLevel);

    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

    // "km,   km/h,   °C" for the stored indexes; none when one is outside
    // its list.
    static std::optional<std::string> unitsSummary();
    // The locale code sent for the default units: "en-us".
    static std::string defaultUnitsLocaleCode();

    const std::vector<std::string>& activityStringArray() const { return activityStringArray_; }
    const std::shared_ptr<KRLabelValueTableCell>& unitsCell() const { return unitsCell_; }
    const std::shared_ptr<ui::Label>& currentUnits() const { return currentUnits_; }
    const std::vector<std::shared_ptr<KRLabelValueTableCell>>& activityCells() const {
        return activityCells_;
    }
    const std::shared_ptr<ui::TextField>& other() const { return other_; }
    const std::string& savedOther() const { return savedOther_; }
    const std::shared_ptr<ui::Label>& captionLabel() const { return captionLabel_; }

private:
    std::shared_ptr<KRSettingsWizardViewController> sharedWizard();
    void refreshUnitsSummary();
    void showFreeTextField(KRLabelValueTableCell& row);
    // The typed word becomes the activity, as the return key makes it.
    void confirmOtherActivity(ui::TextField& textField);

    std::vector<std::string> activityStringArray_;
    std::shared_ptr<KRLabelValueTableCell> unitsCell_;
    std::shared_ptr<ui::Label> currentUnits_;
    std::vector<std::shared_ptr<KRLabelValueTableCell>> activityCells_;
    std::shared_ptr<ui::TextField> other_;
    std::string savedOther_;
    // The "Other" row is the one ticked.
    bool otherChosen_ = false;
    std::shared_ptr<ui::Label> captionLabel_;
    // The table's insets before the keyboard took room at its foot.
    std::optional<gfx::EdgeInsets> tableInsetBeforeEditing_;
    // How far the table stands above its place while the free text is typed.
    double liftedBy_ = 0;
    // The unit settings the default units may set, as they stood when the
    // request went out.
    DefaultUnitSettings defaultUnits_;
};
