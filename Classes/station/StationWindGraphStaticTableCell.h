/*
 * Declares a table row that keeps only its title label itself and shares the spot, frame and graph
 * views with its base class.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/station/StationGraphTableCell.h"

namespace ui {
class Label;
}

// A titled row with a graph of a given type that does not scroll, and a
// disclosure arrow.
class StationWindGraphStaticTableCell : public StationGraphTableCell {
public:
    using StationGraphTableCell::StationGraphTableCell;
    static std::shared_ptr<StationWindGraphStaticTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                          std::string reuseIdentifier);
    std::string className() const override;

    // Must run before setSpotGraph. A negative `graphType` is requested as 0, and a null `spot`
    // gives a row without a graph.
    void setTableCell(const std::shared_ptr<KRSpot>& spot, const gfx::Rect& frame, std::int32_t graphType,
                      const std::string& title);
    void setSpotGraph(const std::shared_ptr<KRGraph>& graph) override;

    // Null until the first setTableCell; each fill puts a new label here.
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    static constexpr double kStaticGraphHeight = 140;

private:
    std::shared_ptr<ui::Label> titleLabel_;
};
