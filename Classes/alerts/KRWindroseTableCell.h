#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXBaseTableCell.h"

namespace ui {
class ImageView;
}
class KRWindroseView;

// The "Directions" row of an alert: its label at the left, a small wind
// rose of the alert's sectors at the right and the disclosure mark.
class KRWindroseTableCell : public SXBaseTableCell {
public:
    KRWindroseTableCell(fnd::Passkey, std::string reuseIdentifier);
    ~KRWindroseTableCell() override;

    static std::shared_ptr<KRWindroseTableCell> initWithReuseIdentifier(std::string reuseIdentifier);

    std::string className() const override;

    const std::shared_ptr<KRWindroseView>& windRoseView() const { return windRoseView_; }
    void setWindRoseView(std::shared_ptr<KRWindroseView> view) { windRoseView_ = std::move(view); }
    const std::shared_ptr<ui::ImageView>& tableIndicator() const { return tableIndicator_; }

    static constexpr double kRowHeight = 75;
    static constexpr double kRoseSide = 58;

private:
    std::shared_ptr<KRWindroseView> windRoseView_;
    std::shared_ptr<ui::ImageView> tableIndicator_;
};
