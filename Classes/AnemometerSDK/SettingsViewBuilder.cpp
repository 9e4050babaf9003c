/*
 * Builds the settings form from a table of choices, turning each row into a radio element in a
 * single section. A new form shows the built-in defaults; stored values are put in later by the
 * settings screen, which finds the section and rows by their keys. When the user picks an item,
 * the shared callback writes its index under the row's key.
 */
#include "Classes/AnemometerSDK/SettingsViewBuilder.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/RadioElement.h"

namespace {

// The position of a text in items is the value that gets stored, and selected is such a position,
// counted from 0.
struct SensorChoice {
    const char* title;
    std::vector<const char*> items;
    long selected;
    const char* key;
};

kit::FormAppearance settingsFormAppearance() {
    kit::FormAppearance appearance;
    // The clear table and separator colours let the background behind the form show through; the
    // cells bring their own gradient tiles.
    appearance.tableBackgroundColor = gfx::Color::clearColor();
    appearance.tableGroupedBackgroundColor = gfx::Color::clearColor();
    appearance.separatorColor = gfx::Color::clearColor();
    appearance.valueFont = gfx::Font::named("ProximaNova-Light", 15);
    appearance.valueColorEnabled = gfx::Color::whiteColor();
    appearance.valueColorDisabled = gfx::Color::whiteColor();
    appearance.cellBackgroundColorDisabled = gfx::Color::withPatternImage(gfx::Image::named("navGradient"));
    appearance.cellBackgroundColorEnabled =
        gfx::Color::withPatternImage(gfx::Image::named("navSelectedGradient"));
    appearance.labelColorEnabled = gfx::Color::whiteColor();
    appearance.labelColorDisabled = gfx::Color::whiteColor();
    return appearance;
}

void storeSensorChoice(kit::RadioElement& element) {
    fnd::Log::debug("selected");
    const auto settings = KRAPI::userDefaults();
    // The index is stored, not the text, so a saved choice survives a change of language. The key
    // comes from the element, which lets one callback serve all rows.
    settings->setObject(element.key(), static_cast<std::int64_t>(element.selected()));
    settings->synchronize();
}

} // namespace

std::shared_ptr<kit::FormRoot> SettingsViewBuilder::create() {
    // Reordering or inserting items changes what already stored indexes mean. The default period
    // of 5, for example, selects "30s", and the default declination of 1 selects "True North".
    const std::vector<SensorChoice> choices{
        {"Speed Units",
         {"Miles per hour", "Knots", "Kilometers per hour", "Meters per second", "Beaufort"},
         kDefaultSpeed,
         kSpeedKey},
        {"Direction Display", {"Text", "Degrees"}, kDefaultDirection, kDirectionKey},
        {"Magnetic Declination", {"Magnetic North", "True North"}, kDefaultDeclination, kDeclinationKey},
        {"Maximum Sample Period",
         {"3s", "5s", "10s", "15s", "20s", "30s", "45s", "60s"},
         kDefaultPeriod,
         kPeriodKey},
    };

    auto root = fnd::make<kit::FormRoot>(fnd::localized("Settings"), /*grouped=*/true);
    root->setAppearance(settingsFormAppearance());
    auto section = fnd::make<kit::FormSection>();
    section->setKey(kSectionKey);
    root->addSection(section);
    for (const auto& choice : choices) {
        std::vector<std::string> items;
        for (const char* item : choice.items) {
            // The English text doubles as the lookup key for its translation, so rewording an item
            // here also needs a matching translation entry.
            items.push_back(fnd::localized(item));
        }
        auto element =
            fnd::make<kit::RadioElement>(std::move(items), choice.selected, fnd::localized(choice.title));
        // Without its key the row could neither be stored by the callback nor matched with its
        // saved value.
        element->setKey(choice.key);
        element->setOnValueChanged(storeSensorChoice);
        section->addElement(element);
    }
    return root;
}
