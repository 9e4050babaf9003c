#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ReplyScope.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TableViewCell.h"

namespace fnd {
class Operation;
class OperationQueue;
} // namespace fnd
namespace gfx {
class Image;
}
namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class View;
} // namespace ui
class Spot;

// The 80-point row of one station in the wind list, filled from a spot
// record of the synchronous client: the name, the wind line (wind text,
// direction, air temperature), the rounded average wind in the colour of
// its network, an arrow turned to the wind (or a dot, or the "down"
// symbol), the age or time of the reading, the distance from the search
// centre, the status text, and a small wind graph on the left; a tablet also
// shows a bar graph on the right.
//
// The client's no-value marks (-9999.9 in `avg` and `atemp`, -9999 in
// `dir`) show as missing values, never as numbers. A station that is down
// (status 4) shows no speed, no direction and no time.
//
// Main thread, except the graph loads: they run on the operation queue the
// list gives, each with a client of its own, and hand their picture to the
// main thread, where the list's current-cell lookup decides which row, if
// any, still shows what the picture was asked for.
class SpotTableViewCell : public ui::TableViewCell {
public:
    // Called on the main thread: the row that the table now shows for the
    // record this cell was filled with, or none when it is off screen or the
    // row holds another record.
    using CurrentCellLookup = std::function<std::shared_ptr<SpotTableViewCell>()>;

    SpotTableViewCell(fnd::Passkey, ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~SpotTableViewCell() override;

    static std::shared_ptr<SpotTableViewCell> initWithStyle(ui::TableViewCellStyle style,
                                                            std::string reuseIdentifier);

    std::string className() const override;
    void layoutSubviews() override;

    void loadSpotDataForCell(const Spot& spot, CurrentCellLookup lookup, fnd::OperationQueue& queue);
    void loadMiniGraph(const Spot& spot, CurrentCellLookup lookup, fnd::OperationQueue& queue);
    void loadForecastGraph(const Spot& spot, CurrentCellLookup lookup, fnd::OperationQueue& queue);
    // An operation not yet started never runs; a running one completes.
    void cancelGraphLoad();
    void updateTimestamp(const Spot& spot);

    // A JSON null (no text) gives the empty text; "time_display" 0 or absent
    // the relative age, any other value "d MMM h:mma" with "am"/"pm".
    static std::string getTimestampDisplay(const std::optional<std::string>& timestamp);
    static gfx::Color getWindspeedTextColor(const Spot& spot);
    // The image's name, as loaded from the application's images.
    static std::string getWindArrow(const Spot& spot);
    static std::string getStatusMessage(const Spot& spot);

    const std::shared_ptr<ui::View>& dataView() const { return dataView_; }
    const std::shared_ptr<ui::ImageView>& miniGraphImageView() const { return miniGraphImageView_; }
    // Tablets only.
    const std::shared_ptr<ui::ImageView>& forecastGraphImageView() const { return forecastGraphImageView_; }
    const std::shared_ptr<ui::Label>& spotNameLabel() const { return spotNameLabel_; }
    const std::shared_ptr<ui::Label>& windDescLabel() const { return windDescLabel_; }
    const std::shared_ptr<ui::Label>& windSpeedLabel() const { return windSpeedLabel_; }
    const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<ui::Label>& timestampLabel() const { return timestampLabel_; }
    const std::shared_ptr<ui::Label>& distanceLabel() const { return distanceLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& graphActivity() const { return graphActivity_; }
    std::shared_ptr<fnd::Operation> graphImageRequestOperation() const {
        return graphImageRequestOperation_.lock();
    }
    std::shared_ptr<fnd::Operation> forecastGraphImageRequestOperation() const {
        return forecastGraphImageRequestOperation_.lock();
    }
    // The arrow image's name as last chosen.
    const std::string& arrowImageName() const { return arrowImageName_; }

    static constexpr double kRowHeight = 80;

private:
    enum class GraphKind { Mini, Bar };

    void keepStatusClearOfDistance();
    void placeTimestamp(double rightEdge);

    void buildViews();
    void loadGraph(GraphKind kind, const Spot& spot, CurrentCellLookup lookup, fnd::OperationQueue& queue);
    void graphLoaded(GraphKind kind, const fnd::ReplyScope::Ticket& newest, const CurrentCellLookup& lookup,
                     std::shared_ptr<gfx::Image> image);

    std::shared_ptr<ui::View> graphFrameView_;
    std::shared_ptr<ui::View> dataView_;
    std::shared_ptr<ui::ImageView> miniGraphImageView_;
    std::shared_ptr<ui::ImageView> forecastGraphImageView_;
    std::shared_ptr<ui::Label> spotNameLabel_;
    std::shared_ptr<ui::Label> windDescLabel_;
    std::shared_ptr<ui::Label> windSpeedLabel_;
    std::shared_ptr<ui::Label> statusLabel_;
    std::shared_ptr<ui::Label> timestampLabel_;
    std::shared_ptr<ui::Label> distanceLabel_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<ui::ActivityIndicatorView> graphActivity_;
    std::weak_ptr<fnd::Operation> graphImageRequestOperation_;
    std::weak_ptr<fnd::Operation> forecastGraphImageRequestOperation_;
    std::string arrowImageName_;
    // Renewed by each mini graph load started: only the newest load of this
    // cell stops its spinner.
    fnd::ReplyScope miniGraphLoads_;
};
