#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/controls/RiderInputHolder.h"
#include "platform/foundation/ReplyScope.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextViewDelegate.h"

namespace ui {
class Label;
class TextView;
} // namespace ui
class SensorObservationSummary;
class TLSensorHistory;
class TLUtils;

// The onsite report composer: a modal table in which the user reports wind,
// air temperature and a description where they stand, then posts it to the
// observation store and the server.
//
// The report being composed lives in the settings suite, not here: the
// pending report ("tempOnSiteReport...String", which the openers empty, the
// editors and the wind meter's answer fill and "Post" reads) and the
// suggested values ("wsOnSiteReport...String", where the editors start).
// The rows are built from the suite each time the table loads, so what an
// editor or the wind meter wrote shows when the composer appears again.
//
// Main thread only; the nowcast prefill asks the server on a background
// queue and writes its answer on the main loop.
class SampleHistoryDetailTableViewController : public ui::TableViewController,
                                               public ui::TextViewDelegate,
                                               public ui::AlertViewDelegate,
                                               public RiderInputHolder {
public:
    // The pending report.
    static constexpr const char* kPendingAverageKey = "tempOnSiteReportAvgString";
    static constexpr const char* kPendingGustKey = "tempOnSiteReportGustString";
    static constexpr const char* kPendingDirectionKey = "tempOnSiteReportDirectionString";
    static constexpr const char* kPendingTemperatureKey = "tempOnSiteReportTemperatureString";
    static constexpr const char* kPendingSkyKey = "tempOnSiteReportSkyString";
    static constexpr const char* kPendingDescriptionKey = "tempOnSiteReportDescriptionString";
    // The suggested values.
    static constexpr const char* kSuggestedAverageKey = "wsOnSiteReportAvgString";
    static constexpr const char* kSuggestedGustKey = "wsOnSiteReportGustString";
    static constexpr const char* kSuggestedDirectionKey = "wsOnSiteReportDirectionString";
    static constexpr const char* kSuggestedTemperatureKey = "wsOnSiteReportTemperatureString";
    static constexpr const char* kUsesWindMeterKey = "wsOnSiteReportUsesWindMeter";
    static constexpr const char* kMobileObsIdKey = "wsOnSiteReportMobileObsId";
    static constexpr const char* kUnitsInitializedKey = "unitsInitialized";
    static constexpr const char* kShouldZoomKey = "ONSITE_REPORT_SHOULD_ZOOM_TO_CURRENT_LOCATION";

    static constexpr int kDescriptionLimit = 256;
    static constexpr std::int64_t kOnsiteMapZoomLevel = 8;
    // Alert tags: the report was sent, it was stored but not sent, or it
    // could not even be stored (and stays in the composer).
    static constexpr int kSubmittedAlertTag = 0;
    static constexpr int kNotSubmittedAlertTag = 1;
    static constexpr int kNotStoredAlertTag = 2;
    static constexpr const char* kNothingToReportMessage =
        "An onsite report must include one of the following:  Wind Speed, Temperature or a Description.";
    static constexpr const char* kSubmittedMessage = "Your onsite report has sucessfully been submitted.";
    static constexpr const char* kNotStoredMessage = "Your onsite report could not be saved.";
    static constexpr const char* kNotSubmittedMessage =
        "Your onsite report could not be submitted. It is kept on this device and will be sent automatically.";

    explicit SampleHistoryDetailTableViewController(fnd::Passkey, ui::TableViewStyle style);
    // Resets the pending report, unless a newer composer has taken it over.
    ~SampleHistoryDetailTableViewController() override;

    static std::shared_ptr<SampleHistoryDetailTableViewController> init();
    static std::shared_ptr<SampleHistoryDetailTableViewController> initWithStyle(ui::TableViewStyle style);
    // What the map's and the wind list's onsite-report actions present (in
    // a rotating navigation controller, a form sheet on a tablet), after
    // emptying the pending report: a composer for that position.
    static std::shared_ptr<SampleHistoryDetailTableViewController>
    initWithPosition(std::optional<double> latitude, std::optional<double> longitude);
    // What an opener does first: empties the six keys of the pending report
    // and writes the suite to disk.
    static void emptyPendingReport();

    std::string className() const override;

    // The user's position: asked for the nowcast, stored with the report,
    // shown by "View on Map". None reads as 0.
    const std::optional<double>& currentLat() const { return currentLat_; }
    void setCurrentLat(std::optional<double> latitude) { currentLat_ = latitude; }
    const std::optional<double>& currentLon() const { return currentLon_; }
    void setCurrentLon(std::optional<double> longitude) { currentLon_ = longitude; }
    const std::shared_ptr<SensorObservationSummary>& observationSummary() const {
        return observationSummary_;
    }
    void setObservationSummary(std::shared_ptr<SensorObservationSummary> summary) {
        observationSummary_ = std::move(summary);
    }

    // ---- screen -----------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- table ------------------------------------------------------------------------------
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell>
    tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ---- operations -------------------------------------------------------------------------
    // Asks the server for the nowcast at the position and keeps it as the
    // suggested values; an answer that comes after the composer closed is
    // dropped.
    void getNowcast();
    float convertWindUnitsToMPS(float value) const;
    // "Post": stores the pending report, uploads it and resets the pending
    // report; a report that could not be stored stays pending.
    void postReport();
    // Uploads the stored report `internalId` after the store's delay, then
    // shows the result alert.
    void transmitOnsiteReport(std::int64_t internalId);
    void resetStoredValues();
    void initWindUnitsByCountry();
    // The region code at the end of the current locale's identifier.
    static std::string country();
    static std::string getPlaceholderText();
    // Closes the composer: dismissed, or popped from its navigation stack.
    void cancel();
    void dismiss();

    // ---- text view ----------------------------------------------------------------------------
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool textViewShouldEndEditing(ui::TextView& textView) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;
    void textViewDidChangeSelection(ui::TextView& textView) override;

    // ---- result alert -------------------------------------------------------------------------
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    const std::shared_ptr<ui::TextView>& descriptionTextView() const { return descriptionTextView_; }
    const std::shared_ptr<ui::Label>& characterCount() const { return characterCount_; }
    const std::shared_ptr<ui::Label>& placeholderText() const { return placeholderText_; }
    // Whether the composer has been closed; nowcast answers are dropped then.
    bool isClosed() const { return closed_; }
    // The pending report holds a value (an editor's, the wind meter's, the
    // description), or an editor is open over the composer.
    bool holdsRiderInput() const override;

private:
    double contentWidth();
    static std::shared_ptr<ui::TableViewCell> composerCell(double width);
    std::string windRowText() const;
    std::string temperatureRowText() const;
    std::shared_ptr<ui::TableViewCell> makeDescriptionCell();
    void descriptionDidChange(ui::TextView& textView);
    void closeComposer(bool popOnly);
    // Nowcast answers are dropped from now on.
    void markClosed();
    // The key of this composer's posted report while it is on its way to
    // the server (SaveInFlight).
    std::string uploadKey() const;
    void showResultAlert(bool transmitted);
    void showAlert(int tag, std::string message, std::vector<std::string> buttons);

    std::optional<double> currentLat_;
    std::optional<double> currentLon_;
    std::shared_ptr<SensorObservationSummary> observationSummary_;
    std::shared_ptr<TLUtils> utils_;
    std::shared_ptr<TLSensorHistory> sh_;
    std::shared_ptr<ui::TextView> descriptionTextView_;
    std::shared_ptr<ui::Label> characterCount_;
    std::shared_ptr<ui::Label> placeholderText_;
    bool closed_ = false;
    // Which composer this is: the newest one owns the pending report.
    std::uint64_t ticket_;
    // Last, so that it goes first: no answer lands on a composer half gone.
    fnd::ReplyScope nowcastReplies_;
};
