#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SXLibrary/TableViewController/SXTableViewController.h"

class KRLabelValueTableCell;

// The first-run wizard's units page: distance, wind speed, temperature,
// pressure and wave height, each a row whose option list stores the chosen
// index when it is left, clears the request cache (cached answers carry the
// old units) and reports the change. Main thread only.
class KRSettingsWizardUnitsViewController : public SXTableViewController {
public:
    explicit KRSettingsWizardUnitsViewController(fnd::Passkey);
    ~KRSettingsWizardUnitsViewController() override;

    static std::shared_ptr<KRSettingsWizardUnitsViewController> init();

    std::string className() const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    void saveDistanceUnit(KRLabelValueTableCell& row);
    void saveWindspeedUnit(KRLabelValueTableCell& row);
    void saveTemperatureUnit(KRLabelValueTableCell& row);
    void savePressureUnit(KRLabelValueTableCell& row);
    void saveWaveHeightUnit(KRLabelValueTableCell& row);

    const std::shared_ptr<KRLabelValueTableCell>& distanceUnitCell() const { return distanceUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& speedUnitCell() const { return speedUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& temperatureUnitCell() const { return temperatureUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& pressureUnitCell() const { return pressureUnitCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& waveHeightUnitCell() const { return waveHeightUnitCell_; }

private:
    std::shared_ptr<KRLabelValueTableCell>
    makeUnitRow(const char* reuseIdentifier, const std::string& label, const char* key,
                const std::vector<std::string>& choices,
                void (KRSettingsWizardUnitsViewController::*save)(KRLabelValueTableCell&));
    // Labels by index, for the rows whose event names the unit.
    void saveUnit(KRLabelValueTableCell& row, const char* key, const char* action,
                  const std::vector<const char*>& labels);

    std::shared_ptr<KRLabelValueTableCell> distanceUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> speedUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> temperatureUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> pressureUnitCell_;
    std::shared_ptr<KRLabelValueTableCell> waveHeightUnitCell_;
};
