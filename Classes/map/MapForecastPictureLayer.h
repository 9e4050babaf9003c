#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ReplyScope.h"
#include "platform/graphics/Rect.h"

namespace gfx {
class Image;
class ImageContext;
} // namespace gfx
namespace kit {
class PopoverController;
} // namespace kit
namespace ui {
class BarButtonItem;
class Label;
class TableView;
class TableViewCell;
class Toolbar;
struct IndexPath;
} // namespace ui
class ImageMapOverlay;
class KRLoadFailureView;
class MapLayerHost;
class Model;
class ModelRun;
class ModelSet;
class OverlayImage;

// The forecast modes' picture: the models of the visible area, the time
// steps of the active model, the server's picture of one model, parameter
// and time step over exactly the visible map, and the toolbar along the
// bottom with its chooser that step through the time steps. Loads overlap as
// the map moves; only the newest region's models and picture are applied.
//
// Main thread only.
class MapForecastPictureLayer : public std::enable_shared_from_this<MapForecastPictureLayer> {
public:
    explicit MapForecastPictureLayer(MapLayerHost& host);
    MapForecastPictureLayer(const MapForecastPictureLayer&) = delete;
    MapForecastPictureLayer& operator=(const MapForecastPictureLayer&) = delete;

    // ---- models and time steps ----
    // The time-step list of a model's runs, one "yyyy-MM-dd HH:mm:ssZZZ" per
    // step in the area's zone, and the day of each step ("ddMMyyyy"); returns
    // the label of each step ("EEE d MMM h a z (+N hrs)"). Empty when the runs
    // give no step.
    std::vector<std::string> calcTimeStepsFromModelRuns(const std::vector<std::shared_ptr<ModelRun>>& runs,
                                                        const std::string& timeZone, std::int32_t modelId);
    // The name of the run that holds step `index`, or "".
    std::string modelRunFromModelIndex(std::int32_t index);
    // The model shown: -1 outside the custom forecast mode, else the stored
    // id (0 or absent read as -1, written back with `writeBack`).
    std::int32_t activeModelId(bool writeBack);
    // The first model of the area's set with that id; none without one.
    static std::shared_ptr<Model> activeModel(std::int32_t modelId);
    const std::vector<std::string>& validModelTimeSteps() const { return validModelTimeSteps_; }
    const std::vector<std::string>& validModelMetaLabels() const { return validModelMetaLabels_; }
    std::int32_t currentModelTimeStep() const { return currentModelTimeStep_; }
    void setModelTimeSteps(std::vector<std::string> steps, std::int32_t current) {
        validModelTimeSteps_ = std::move(steps);
        currentModelTimeStep_ = current;
    }

    // ---- the loads ----
    // Loads the models of the visible area, then the picture.
    void fetchModels();
    // Loads the picture of the visible map for the stored model, parameter
    // and time step.
    void fetchPicture();
    // Takes the picture and its overlay off the map.
    void removePictureOverlays();
    // The picture now shown over the map.
    const std::shared_ptr<gfx::Image>& picture() const { return picture_; }
    void setPicture(std::shared_ptr<gfx::Image> picture) { picture_ = std::move(picture); }
    const std::shared_ptr<OverlayImage>& overlayImage() const { return overlayImage_; }
    const std::shared_ptr<ImageMapOverlay>& mapOverlay() const { return mapOverlay_; }
    // The message that the forecast (the area's models or the picture) could
    // not be loaded, with Retry; shown over the map's top until a load of
    // the models and the picture succeeds.
    const std::shared_ptr<KRLoadFailureView>& loadFailureView() const { return loadFailureView_; }
    bool showsLoadFailure() const;
    // The area's models did not come with the last load: the map has no
    // steps of its own.
    bool modelsUnavailable() const { return modelsFailed_; }

    // ---- the toolbar and the chooser ----
    // A square transparent canvas of 44 points at the screen's scale, and
    // the white arrow drawn on it, pointing left.
    std::unique_ptr<gfx::ImageContext> createContext();
    std::shared_ptr<gfx::Image> createBackArrowImageRef();
    void createToolbar();
    void removeToolbar();
    void adjustToolbarAndMetaLabel();
    void decrementTimeStep();
    void incrementTimeStep();
    // Opens the chooser of time steps in a popover pointing at `sender`.
    void showAvailableTimeSteps(ui::BarButtonItem& sender);
    // Closes the chooser, not animated, choosing nothing.
    void dismissChooser();
    long numberOfSectionsInTableView(ui::TableView& tableView);
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section);
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath);
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
    const std::shared_ptr<ui::Toolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<ui::Label>& metaLabel() const { return metaLabel_; }
    const std::shared_ptr<ui::BarButtonItem>& timeStepButton() const { return timeStepButton_; }
    const std::shared_ptr<ui::BarButtonItem>& backArrowButton() const { return backButton_; }
    const std::shared_ptr<ui::BarButtonItem>& forwardArrowButton() const { return forwardButton_; }
    const std::shared_ptr<kit::PopoverController>& popoverControllerTime() const { return chooserPopover_; }

private:
    void applyAvailableModels(const std::shared_ptr<ModelSet>& modelSet, const std::string& failure);
    void applyActiveModel(const Model& model, const std::string& timeZone);
    void placePicture(std::shared_ptr<gfx::Image> picture);
    void showModelsFailure();
    void showLoadFailure();
    void hideLoadFailure();
    void placeLoadFailure();
    void refreshLabelAndButton();
    gfx::Rect metaLabelFrame(const gfx::Rect& mapFrame) const;
    void presentChooser(bool animated);
    void enableTimeStepArrows();
    std::int32_t storedTimeStepPosition() const;
    std::vector<std::string> timeStepLabelsOfActiveModel();

    MapLayerHost& host_;
    fnd::ReplyScope modelReplies_;
    fnd::ReplyScope pictureReplies_;
    std::vector<std::string> validModelTimeSteps_;
    std::vector<std::string> validModelMetaLabels_;
    std::int32_t currentModelTimeStep_ = 0;
    bool modelsFailed_ = false;
    std::shared_ptr<OverlayImage> overlayImage_;
    std::shared_ptr<ImageMapOverlay> mapOverlay_;
    std::shared_ptr<gfx::Image> picture_;
    std::shared_ptr<KRLoadFailureView> loadFailureView_;
    std::shared_ptr<ui::Toolbar> toolbar_;
    std::shared_ptr<ui::Label> metaLabel_;
    std::shared_ptr<ui::BarButtonItem> timeStepButton_;
    std::shared_ptr<ui::BarButtonItem> backButton_;
    std::shared_ptr<ui::BarButtonItem> forwardButton_;
    std::shared_ptr<kit::PopoverController> chooserPopover_;
    // The step labels the open chooser lists.
    std::vector<std::string> chooserSteps_;
};
