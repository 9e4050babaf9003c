/*
 * Puts up an alert with one text field and turns the answer into a saved map or none. show() makes
 * this object the alert's weak delegate, so whoever made the prompt must hold it until the alert
 * is answered. The click callback saves if asked, and in both cases then runs the continuation.
 */
#include "Classes/shell/SideMenuSavePrompt.h"

#include <string>
#include <vector>

#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapNameField.h"
#include "Classes/shell/MapSearchScreen.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

SideMenuSavePrompt::SideMenuSavePrompt(fnd::Passkey, std::function<void()> answered)
    : answered_(std::move(answered)) {}

std::shared_ptr<SideMenuSavePrompt> SideMenuSavePrompt::make(std::function<void()> answered) {
    return fnd::make<SideMenuSavePrompt>(std::move(answered));
}

void SideMenuSavePrompt::show() {
    const auto app = AppDelegate::sharedDelegate();
    auto alert = fnd::make<ui::AlertView>(
        fnd::localized("Map Name"), fnd::localized("Would you like to save this map?"),
        std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()), fnd::localized("Discard"),
        std::vector<std::string>{fnd::localized("Save")});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    if (const auto field = alert->textFieldAtIndex(0)) {
        MapNameField::offer(*field, app ? app->getDefaultMapContainerName() : std::string());
    }
    alert->setTag(kSavePromptTag);
    alert->show();
}

void SideMenuSavePrompt::alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) {
    if (alert.tag() != kSavePromptTag) {
        return;
    }
    // Saving comes before the continuation, which may already lead away from the map. Button 0
    // skips the save and still continues.
    if (buttonIndex == kSaveButtonIndex) {
        const auto field = alert.textFieldAtIndex(0);
        saveMap(field ? MapNameField::chosenName(*field) : std::string());
    }
    if (answered_) {
        answered_();
    }
}

void SideMenuSavePrompt::saveMap(const std::string& name) {
    fnd::Log::info(fnd::format("name for map: %@", name));
    if (const auto app = AppDelegate::sharedDelegate()) {
        // The container has to take in the current view before it is stored, or the save would
        // hold an older one.
        if (const auto map = app->mapSearchViewController()) {
            map->recordViewInActiveMapContainer();
        }
        app->saveActiveMapContainer(name, true);
    }
}
