#pragma once

#include <memory>
#include <string>

#include "platform/maps/Annotation.h"
#include "platform/ui/ViewController.h"

namespace maps {
class MapView;
}
namespace ui {
class Label;
}
class KRAlert;
class KRWindroseView;

// Chooses the compass sectors an alert listens to: a wind rose in picker
// mode over a satellite map of the spot. The sectors go into the alert
// when the screen has disappeared, unless none is left on.
class KRDirectionPickerViewController : public ui::ViewController {
public:
    explicit KRDirectionPickerViewController(fnd::Passkey);
    ~KRDirectionPickerViewController() override;

    static std::shared_ptr<KRDirectionPickerViewController> init();

    std::string className() const override;

    // The editor's working copy, not owned.
    std::shared_ptr<KRAlert> alert() const { return alert_.lock(); }
    void setAlert(std::weak_ptr<KRAlert> alert) { alert_ = std::move(alert); }
    // The map shows 3000 by 3000 metres around the spot.
    void setMapCenter(const maps::Coordinate& center);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;

    const std::shared_ptr<KRWindroseView>& windRoseView() const { return windRoseView_; }
    const std::shared_ptr<maps::MapView>& mapView() const { return mapView_; }
    // "Select/Unselect a direction by tapping."
    const std::shared_ptr<ui::Label>& hint() const { return hint_; }

    static constexpr double kMapSpanMetres = 3000;
    static constexpr const char* kNoDirectionMessage = "At least one direction must be choosen.";

private:
    void layOutHint();

    static constexpr double kTabletHintTop = 815;
    static constexpr double kPhoneHintTop = 335;
    static constexpr double kHintLeft = 10;
    static constexpr double kHintWidth = 300;
    static constexpr double kHintHeight = 20;
    static constexpr double kHintBottomMargin = 10;

    std::weak_ptr<KRAlert> alert_;
    std::shared_ptr<KRWindroseView> windRoseView_;
    std::shared_ptr<maps::MapView> mapView_;
    std::shared_ptr<ui::Label> hint_;
};
