#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Passkey.h"
#include "platform/ui/AlertViewDelegate.h"

// Asks for a name under which to save the customised map before the menu
// leaves it. Saving keeps the map as it stands on screen at that moment
// (place, zoom, background and layers), as the map's own star does; either
// answer then hands over to `answered`, which carries on where the menu was
// going. Main thread only.
class SideMenuSavePrompt : public ui::AlertViewDelegate,
                           public std::enable_shared_from_this<SideMenuSavePrompt> {
public:
    SideMenuSavePrompt(fnd::Passkey, std::function<void()> answered);

    static std::shared_ptr<SideMenuSavePrompt> make(std::function<void()> answered);

    static constexpr int kSavePromptTag = 2;
    static constexpr long kSaveButtonIndex = 1;

    // The prompt, its name field offering the next free map name.
    void show();

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;

private:
    void saveMap(const std::string& name);

    std::function<void()> answered_;
};
