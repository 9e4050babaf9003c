#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Passkey.h"
#include "platform/maps/PositionFinder.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"

namespace maps {
class LocationManager;
}
namespace ui {
class AlertView;
}

// The wind list's search term: the one stored under "leadSearchTerm" (the
// list writes it after each successful new search, the map with its
// centre), the header text that names it, and the two ways the user gives a
// new one: typed into the search dialog, or the device's position from the
// dialog's "Use Current Location". A new term goes to the hook the list set.
//
// Main thread only.
class LeadSearch : public ui::AlertViewDelegate,
                   public ui::TextFieldDelegate,
                   public std::enable_shared_from_this<LeadSearch> {
public:
    static constexpr int kSearchDialogTag = 100;

    explicit LeadSearch(fnd::Passkey);
    ~LeadSearch() override;
    LeadSearch(const LeadSearch&) = delete;
    LeadSearch& operator=(const LeadSearch&) = delete;

    // The term stored under "leadSearchTerm"; none when it is absent or empty.
    static std::optional<std::string> getSavedSearchTerm();
    // Stores `term` and flushes the suite; no term is ignored.
    static void saveSearchTerm(const std::optional<std::string>& term);
    // Whether `term` holds a "lat,lon" pair, both with a decimal point.
    static bool isLatLonSearch(const std::string& term);
    // The header's text for a term.
    static std::string headerTextForTerm(const std::string& term);

    // Called with the term typed into the dialog.
    void setOnTermTyped(std::function<void(const std::string& term)> hook) { onTermTyped_ = std::move(hook); }
    // Called with the device's position as a "%.3f,%.3f" term.
    void setOnPositionFound(std::function<void(const std::string& term)> hook) {
        onPositionFound_ = std::move(hook);
    }

    void showSearchDialog();
    // Closes the search dialog as its Cancel button does: nothing is searched.
    void cancelSearchDialog();
    void showLocationServiceError();
    // The search dialog while it is shown.
    const std::shared_ptr<ui::AlertView>& searchDialog() const { return searchDialog_; }
    // Made on the first search for the current position.
    const std::shared_ptr<maps::LocationManager>& locationManager() const {
        return positionFinder_.manager();
    }

    bool textFieldShouldReturn(ui::TextField& field) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long buttonIndex) override;

private:
    void searchCurrentPosition();
    void positionFound(const maps::Location& fix);
    void positionNotFound(const maps::LocationError& error);

    std::function<void(const std::string&)> onTermTyped_;
    std::function<void(const std::string&)> onPositionFound_;
    std::shared_ptr<ui::AlertView> searchDialog_;
    maps::PositionFinder positionFinder_;
};
