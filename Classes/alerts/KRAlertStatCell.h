#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// The last row of the active-alert list: how many alert messages the
// server has sent to this phone and how many it may send. The counts are
// those of the moment the row is made.
class KRAlertStatCell : public ui::TableViewCell {
public:
    KRAlertStatCell(fnd::Passkey, ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~KRAlertStatCell() override;

    static std::shared_ptr<KRAlertStatCell> initWithStyle(ui::TableViewCellStyle style,
                                                          std::string reuseIdentifier);

    std::string className() const override;

    // Lays the label out against the row's own width: the width the list
    // has now, beside the advertising column or not.
    void updateFrame();
    void layoutSubviews() override;

    // The row's own label, in place of the platform cell's.
    const std::shared_ptr<ui::Label>& statLabel() const { return statLabel_; }

    // "Sent Alerts %lu / %lu" of this phone's push device; empty without one.
    static std::string sentAlertsText();

    static constexpr double kRowHeight = 30;

private:
    std::shared_ptr<ui::Label> statLabel_;
};
