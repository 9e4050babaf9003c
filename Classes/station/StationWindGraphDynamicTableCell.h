#pragma once

#include <memory>
#include <string>

#include "Classes/station/StationGraphTableCell.h"

// The only row of the forecast graph screen: the spot's wind graph over the
// hours before and after now, opened on now and scrolled sideways, with the
// y-axis fixed on the left. Every fill makes its views anew.
class StationWindGraphDynamicTableCell : public StationGraphTableCell {
public:
    using StationGraphTableCell::StationGraphTableCell;
    static std::shared_ptr<StationWindGraphDynamicTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                           std::string reuseIdentifier);
    std::string className() const override;

    void setTableCell(const std::shared_ptr<KRSpot>& spot, const gfx::Rect& frame);
    // The graph screen's row for `spot`: `reusable` when it is such a cell,
    // else a new one, filled for a host of `hostFrame`.
    static std::shared_ptr<ui::TableViewCell> graphRow(const std::shared_ptr<ui::TableViewCell>& reusable,
                                                      const std::shared_ptr<KRSpot>& spot,
                                                      const gfx::Rect& hostFrame);
    void setSpotGraph(const std::shared_ptr<KRGraph>& graph) override;

    static constexpr const char* kReuseIdentifier = "StationeGraphDynamicCell";
    static constexpr double kRowHeight = 280;
};
