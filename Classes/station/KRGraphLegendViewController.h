#pragma once

#include <memory>
#include <string>

#include "SXLibrary/TableViewController/SXTableViewController.h"

class KRLabelValueTableCell;

// "Graph Legend": one row that explains the colours and symbols of the
// server-drawn wind graph, in the user's wind unit.
class KRGraphLegendViewController : public SXTableViewController {
public:
    explicit KRGraphLegendViewController(fnd::Passkey key);
    ~KRGraphLegendViewController() override;
    static std::shared_ptr<KRGraphLegendViewController> init();
    std::string className() const override;

    void loadView() override;
    void viewDidLoad() override;

    // The legend for this device ("GRAPH_LEGEND_TEXT_IPAD" on a tablet,
    // "GRAPH_LEGEND_TEXT" on a phone) with the wind unit of
    // "units_wind_speed" filled in.
    static std::string legendText();
    static std::string legendText(bool tablet);

    const std::shared_ptr<KRLabelValueTableCell>& legendRow() const { return legendRow_; }

    static constexpr double kLegendRowHeight = 440;

private:
    std::shared_ptr<KRLabelValueTableCell> legendRow_;
};
