#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controls/RiderInputHolder.h"
#include "Classes/server/KRAPIAlertAddAlertRequest.h"
#include "Classes/server/KRAPIAlertChangeAlertStatusRequest.h"
#include "Classes/server/KRAPIAlertDeleteAlertRequest.h"
#include "Classes/server/KRAPIAlertGetAlertDevicesRequest.h"
#include "Classes/server/KRAPIAlertUpdateAlertRequest.h"
#include "SXLibrary/TableViewController/SXTableViewController.h"
#include "platform/ui/AlertViewDelegate.h"

class KRAlert;
class KRAPIGetAvailableModelsRequest;
class KRButtonTableCell;
class KRDirectionPickerViewController;
class KRLabelValueTableCell;
class KRSpot;
class KRSwitchTableCell;
class KRThreeLabelValueTableCell;
class KRTimePickerViewController;
class KRTwoLabelValueTableCell;
class KRWindPickerViewController;
class KRWindroseTableCell;
class SXTableViewRow;
namespace net {
class HttpRequest;
}
namespace ui {
class Control;
}

// The form on which a signed-in user makes a wind alert for a spot, or
// changes, switches on or off, or deletes one of his alerts. It edits a
// working copy; the alert it was given changes only once the server has
// accepted a save, so leaving by Back or Cancel, or a refused save, leaves
// it as it was. A failed request ends the busy state and says so; the form
// stays for another try.
//
// The station page presents it for a new alert (Cancel and Save); the
// all-alerts list pushes it for an existing one (Back and Save). Both keep
// one form and call setAlert() before each showing. Main thread only.
class KRAlertViewController : public SXTableViewController,
                              public KRAPIAlertAddAlertRequestDelegate,
                              public KRAPIAlertUpdateAlertRequestDelegate,
                              public KRAPIAlertChangeAlertStatusRequestDelegate,
                              public KRAPIAlertDeleteAlertRequestDelegate,
                              public KRAPIAlertGetAlertDevicesRequestDelegate,
                              public ui::AlertViewDelegate,
                              public RiderInputHolder {
public:
    explicit KRAlertViewController(fnd::Passkey);
    ~KRAlertViewController() override;

    static std::shared_ptr<KRAlertViewController> init();

    std::string className() const override;

    // None makes a new alert for `spot`. Starts a new working copy; a save
    // or delete still under way for the alert shown before is no longer
    // waited for.
    void setAlert(std::shared_ptr<KRAlert> alert, std::shared_ptr<KRSpot> spot);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(fnd::InterfaceOrientation orientation) const override;
    void didRotateFromInterfaceOrientation(fnd::InterfaceOrientation fromOrientation) override;

    // ---- row and control actions -------------------------------------------------------
    void toggleAlertStatus(ui::Control& sender);
    void toggleForecastStatus(ui::Control& sender);
    void showDirectionPicker(SXTableViewRow& row);
    void showWindPicker(SXTableViewRow& row);
    void showTimePicker(SXTableViewRow& row);
    void deleteAlert(SXTableViewRow& row);
    void saveFrequency(KRLabelValueTableCell& row);
    void saveDays(KRLabelValueTableCell& row);
    void saveModels(KRLabelValueTableCell& row);
    void saveModelRange(KRLabelValueTableCell& row);
    void saveAlert();
    void cancelAlert();

    // The copy differs from the alert as it came, or a picker or an option
    // list is open over the form (it writes the copy as it closes).
    bool holdsRiderInput() const override;

    // ---- requests ---------------------------------------------------------------------------
    void populateModelsArray();
    void modelsRequestSucceeded(KRAPIGetAvailableModelsRequest& request);
    void modelsRequestFailed(KRAPIGetAvailableModelsRequest& request);
    void alertAddAlertProcessed() override;
    void alertUpdateAlertProcessed() override;
    void alertChangeAlertStatusProcessed() override;
    void alertDeleteAlertProcessed() override;
    // This phone's device, asked for by a save that found it unknown.
    void alertDevicesRequestSucceeded(KRAPIAlertGetAlertDevicesRequest& request) override;
    void alertDevicesRequestFailed() override;

    // The delete confirmation: "OK" (button 0) deletes.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    void shrinkTableViewForAd();

    // ---- state, for the lists and tests -----------------------------------------------------
    const std::shared_ptr<KRAlert>& alert() const { return alert_; }
    const std::shared_ptr<KRAlert>& alertCopy() const { return alertCopy_; }
    const std::shared_ptr<KRSpot>& spot() const { return spot_; }
    bool newAlertMode() const { return newAlertMode_; }
    bool updateAlertProcessed() const { return updateAlertProcessed_; }
    bool updateStatusForAlertProcessed() const { return updateStatusForAlertProcessed_; }
    const std::vector<std::string>& availableModels() const { return availableModels_; }
    const std::vector<std::string>& availableModelIds() const { return availableModelIds_; }

    const std::shared_ptr<KRSwitchTableCell>& statusAlertCell() const { return statusAlertCell_; }
    const std::shared_ptr<KRWindroseTableCell>& directionsCell() const { return directionsCell_; }
    const std::shared_ptr<KRThreeLabelValueTableCell>& minmaxCell() const { return minmaxCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& frequencyCell() const { return frequencyCell_; }
    const std::shared_ptr<KRTwoLabelValueTableCell>& startEndTimeCell() const { return startEndTimeCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& daysCell() const { return daysCell_; }
    const std::shared_ptr<KRSwitchTableCell>& statusForecastCell() const { return statusForecastCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& modelsCell() const { return modelsCell_; }
    const std::shared_ptr<KRLabelValueTableCell>& modelRangeCell() const { return modelRangeCell_; }
    const std::shared_ptr<KRButtonTableCell>& deleteAlertCell() const { return deleteAlertCell_; }
    const std::shared_ptr<KRWindPickerViewController>& windPicker() const { return windPicker_; }
    const std::shared_ptr<KRTimePickerViewController>& timePicker() const { return timePicker_; }
    const std::shared_ptr<KRDirectionPickerViewController>& directionPicker() const {
        return directionPicker_;
    }

    // The frequency texts, by code.
    static const std::vector<std::string>& frequencyTexts();
    // "%.0f %@" of the minimum; "Any" or "%.0f %@" of the maximum.
    static std::string minimumText(const KRAlert& alert, std::int64_t unit);
    static std::string maximumText(const KRAlert& alert, std::int64_t unit);

    static constexpr const char* kSupportEmailAddress = "support@velmora.example";
    static constexpr const char* kSaveFailedMessage = "The alert could not be saved. Please try again.";
    static constexpr const char* kDeleteFailedMessage = "The alert could not be deleted. Please try again.";
    static constexpr const char* kDeleteQuestion = "Do you really want to delete this alert?";
    static constexpr const char* kNoDayMessage = "At least one day must be choosen.";

private:
    std::shared_ptr<KRAlertViewController> self();
    void buildRows();
    void dropPendingRequests();
    void applyRowVisibility();
    void showAlertValues();
    // What the copy is when the form starts: the rider's changes are what
    // differs from it.
    void keepCopyAtStart();
    void markModels();
    void close();
    // Sends the copy, once this phone's device is known.
    void sendAlert();
    // Ends a save or delete that the server did not accept.
    void failRequest(const std::string& message);
    void finishUpdateIfBothDone();
    // A reply that counts as accepted: status 0 and, where the reply names
    // an alert, the one sent.
    bool replyAccepted(net::HttpRequest& request, std::optional<std::uint64_t> expectedAlertId) const;
    template <typename Request> void watchForFailure(const std::shared_ptr<Request>& request, int half);
    void requestFailed(int half);

    std::shared_ptr<KRAlert> alert_;
    std::shared_ptr<KRAlert> alertCopy_;
    std::shared_ptr<KRAlert> copyAtStart_;
    std::shared_ptr<KRSpot> spot_;
    bool newAlertMode_ = true;
    bool updateAlertProcessed_ = false;
    bool updateStatusForAlertProcessed_ = false;
    std::optional<bool> updateAccepted_;
    std::optional<bool> statusAccepted_;
    std::vector<std::string> availableModels_;
    std::vector<std::string> availableModelIds_;

    std::shared_ptr<KRSwitchTableCell> statusAlertCell_;
    std::shared_ptr<KRWindroseTableCell> directionsCell_;
    std::shared_ptr<KRThreeLabelValueTableCell> minmaxCell_;
    std::shared_ptr<KRLabelValueTableCell> frequencyCell_;
    std::shared_ptr<KRTwoLabelValueTableCell> startEndTimeCell_;
    std::shared_ptr<KRLabelValueTableCell> daysCell_;
    std::shared_ptr<KRSwitchTableCell> statusForecastCell_;
    std::shared_ptr<KRLabelValueTableCell> modelsCell_;
    std::shared_ptr<KRLabelValueTableCell> modelRangeCell_;
    std::shared_ptr<KRButtonTableCell> deleteAlertCell_;
    std::shared_ptr<KRWindPickerViewController> windPicker_;
    std::shared_ptr<KRTimePickerViewController> timePicker_;
    std::shared_ptr<KRDirectionPickerViewController> directionPicker_;

    std::shared_ptr<KRAPIGetAvailableModelsRequest> modelsRequest_;
    std::shared_ptr<KRAPIAlertAddAlertRequest> addRequest_;
    std::shared_ptr<KRAPIAlertUpdateAlertRequest> updateRequest_;
    std::shared_ptr<KRAPIAlertChangeAlertStatusRequest> statusRequest_;
    std::shared_ptr<KRAPIAlertDeleteAlertRequest> deleteRequest_;
    std::shared_ptr<KRAPIAlertGetAlertDevicesRequest> devicesRequest_;
};
