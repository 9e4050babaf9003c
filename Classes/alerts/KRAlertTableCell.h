#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class KRAPI;
class KRAlert;
class KRWindroseView;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A row of the all-alerts list: the alert's state icon, its wind range in
// the user's speed unit, its trigger and delivery frequency, and a small
// rose of its directions.
class KRAlertTableCell : public ui::TableViewCell {
public:
    KRAlertTableCell(fnd::Passkey, std::weak_ptr<KRAPI> dataManager, std::string reuseIdentifier);
    ~KRAlertTableCell() override;

    static std::shared_ptr<KRAlertTableCell> initWithDataManager(const std::shared_ptr<KRAPI>& dataManager,
                                                                 std::string reuseIdentifier);

    std::string className() const override;
    void layoutSubviews() override;

    // A missing alert is reported and leaves the row as it was.
    void updateAlert(std::shared_ptr<KRAlert> alert);
    const std::shared_ptr<KRAlert>& alert() const { return alert_; }

    const std::shared_ptr<ui::ImageView>& alertImageView() const { return alertImageView_; }
    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }
    const std::shared_ptr<KRWindroseView>& windRoseView() const { return windRoseView_; }
    const std::shared_ptr<ui::Label>& thresholdLabel() const { return thresholdLabel_; }
    const std::shared_ptr<ui::Label>& triggerLabel() const { return triggerLabel_; }
    const std::shared_ptr<ui::Label>& frequencyLabel() const { return frequencyLabel_; }
    // The state icon's image name shown now.
    const std::string& stateImageName() const { return stateImageName_; }

    // "min unit   -   max unit", or "any unit" without a maximum.
    static std::string thresholdText(const KRAlert& alert, std::uint64_t unit, const KRAPI& dataManager);
    static std::string stateImageNameFor(const KRAlert& alert);

    static constexpr double kRowHeight = 80;
    // From the row's right edge to the disclosure mark's left.
    static constexpr double kIndicatorRightInset = 20;

private:
    std::weak_ptr<KRAPI> dataManager_;
    std::shared_ptr<KRAlert> alert_;
    std::shared_ptr<ui::ImageView> alertImageView_;
    std::shared_ptr<ui::ImageView> tableIndicator_;
    std::shared_ptr<KRWindroseView> windRoseView_;
    std::shared_ptr<ui::Label> thresholdLabel_;
    std::shared_ptr<ui::Label> triggerLabel_;
    std::shared_ptr<ui::Label> frequencyLabel_;
    std::string stateImageName_;
};
