/*
 * Shows the outcome of saving a spot as a success or error message; the English sentences double
 * as lookup keys for the translations.
 */
#include "Classes/controls/SpotSaveReport.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/kit/ProgressHUD.h"

void SpotSaveReport::show(bool saved) {
    if (saved) {
        kit::ProgressHUD::showSuccessWithStatus(
            fnd::LocalizedStrings::localizedString("Spot saved to active profile."));
    } else {
        kit::ProgressHUD::showErrorWithStatus(
            fnd::LocalizedStrings::localizedString("Unable to save spot to active profile."));
    }
}
