/*
 * Keeps the list's search term in the user settings, words the header for it and asks the user for
 * a new one. The dialog leads to a search in two ways: its Search button, or Return in its field,
 * hands the typed text to onTermTyped_, while Use Current Location asks positionFinder_ for a fix,
 * which reaches onPositionFound_ as a coordinate term or ends in an alert. The hooks must be set
 * before the dialog is shown, as an unset one drops the answer.
 */
#include "Classes/lists/LeadSearch.h"

#include <cstdlib>
#include <regex>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/TextCase.h"
#include "platform/maps/Location.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

namespace {

constexpr const char* kLeadSearchTermKey = "leadSearchTerm";
// Button indexes count on from Cancel at 0, in the order the titles are given in showSearchDialog;
// reordering those titles means changing these.
constexpr long kSearchButton = 1;
constexpr long kCurrentLocationButton = 2;

} // namespace

LeadSearch::LeadSearch(fnd::Passkey) {}

LeadSearch::~LeadSearch() {
    positionFinder_.stop();
}

std::optional<std::string> LeadSearch::getSavedSearchTerm() {
    const auto term = KRAPI::userDefaults()->stringForKey(kLeadSearchTermKey);
    if (!term || term->empty()) {
        return std::nullopt;
    }
    return term;
}

void LeadSearch::saveSearchTerm(const std::optional<std::string>& term) {
    // An empty string is stored as it is, and getSavedSearchTerm reads it back as no term.
    if (!term) {
        return;
    }
    const auto settings = KRAPI::userDefaults();
    settings->setObject(kLeadSearchTermKey, *term);
    settings->synchronize();
}

bool LeadSearch::isLatLonSearch(const std::string& term) {
    // Built once, as compiling a regex is slow. 45.71,-121.52 matches; 45,-121 lacks the decimal
    // points, and a space after the comma also stops the match.
    static const std::regex pair(R"([-+]?[0-9]+\.+[0-9]+,[-+]?[0-9]+\.+[0-9]+)", std::regex::icase);
    return std::regex_search(term, pair);
}

std::string LeadSearch::headerTextForTerm(const std::string& term) {
    const std::string name = fnd::Bundle::displayName();
    if (isLatLonSearch(term)) {
        // 45.712,-121.527 is split at the comma and shown as lat: 45.71, lon: -121.53.
        const auto comma = term.find(',');
        const float latitude = std::strtof(term.substr(0, comma).c_str(), nullptr);
        const float longitude = std::strtof(term.substr(comma + 1).c_str(), nullptr);
        return fnd::format("%@ %@ for lat: %@, lon: %@", name, fnd::localized("Report"),
                           fnd::format("%.02f", static_cast<double>(latitude)),
                           fnd::format("%.02f", static_cast<double>(longitude)));
    }
    return fnd::format("%@ %@ %@", name, fnd::localized("Report for"), fnd::TextCase::capitalizedWords(term));
}

void LeadSearch::showSearchDialog() {
    auto dialog = fnd::make<ui::AlertView>(
        fnd::localized("Search"), "", std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()),
        fnd::localized("Cancel"),
        std::vector<std::string>{fnd::localized("Search"), fnd::localized("Use Current Location")});
    dialog->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    dialog->setTag(kSearchDialogTag);
    if (const auto field = dialog->textFieldAtIndex(0)) {
        field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(shared_from_this()));
    }
    searchDialog_ = dialog;
    dialog->show();
}

void LeadSearch::cancelSearchDialog() {
    if (const auto dialog = searchDialog_; dialog && dialog->isVisible()) {
        dialog->dismissWithClickedButtonIndex(dialog->cancelButtonIndex(), false);
    }
}

void LeadSearch::showLocationServiceError() {
    auto alert =
        fnd::make<ui::AlertView>("", fnd::localized("Location service is unable to determine location."),
                                 std::weak_ptr<ui::AlertViewDelegate>(), fnd::localized("OK"));
    alert->show();
}

bool LeadSearch::textFieldShouldReturn(ui::TextField& field) {
    const auto dialog = searchDialog_;
    // Return goes the way of the Search button, so the term is handled in one place,
    // alertViewDidDismissWithButtonIndex.
    if (dialog && dialog->textFieldAtIndex(0).get() == &field) {
        dialog->dismissWithClickedButtonIndex(kSearchButton, false);
    }
    return true;
}

void LeadSearch::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long buttonIndex) {
    if (alert.tag() != kSearchDialogTag) {
        return;
    }
    const auto field = alert.textFieldAtIndex(0);
    const std::string text = field ? field->text() : std::string();
    // The text is copied first, as this reset may release the dialog. A newer dialog held here is
    // left alone.
    if (searchDialog_.get() == &alert) {
        searchDialog_.reset();
    }
    if (buttonIndex == kSearchButton) {
        if (onTermTyped_) {
            onTermTyped_(text);
        }
    } else if (buttonIndex == kCurrentLocationButton) {
        searchCurrentPosition();
    }
}

void LeadSearch::searchCurrentPosition() {
    positionFinder_.find(weak_from_this(), &LeadSearch::positionFound, &LeadSearch::positionNotFound);
}

void LeadSearch::positionFound(const maps::Location& fix) {
    if (onPositionFound_) {
        // Three decimals and no space, so 45.7124 and -121.5 give 45.712,-121.500, which
        // isLatLonSearch accepts.
        onPositionFound_(fnd::format("%.3f,%.3f", fix.coordinate.latitude, fix.coordinate.longitude));
    }
}

void LeadSearch::positionNotFound([[maybe_unused]] const maps::LocationError& error) {
    showLocationServiceError();
}
