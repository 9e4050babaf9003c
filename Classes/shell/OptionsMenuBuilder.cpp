/*
 * Builds the forms of the options menu and reacts to their rows. A row starts from the stored
 * settings; when it changes, its handler typically writes the new setting, mirrors it into the
 * active map view's options and overlays so that a saved map keeps it, and posts a notification
 * for the map to act on. Settings and map view are separate copies of the same choice, so a new
 * row that affects a saved map has to update both. The finished form is handed to the right-hand
 * menu controller by installInOptionsMenu.
 */
#include "Classes/shell/OptionsMenuBuilder.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/Container.h"
#include "Classes/server/KRAPI.h"
#include "Classes/server/MapContainerMarkers.h"
#include "Classes/server/MapContainerOptions.h"
#include "Classes/server/MapContainerOverlay.h"
#include "Classes/server/Model.h"
#include "Classes/server/ModelSet.h"
#include "Classes/shell/AppDelegate.h"
#include "Classes/shell/MapSearchScreen.h"
#include "Classes/shell/SideMenuScreen.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Passkey.h"
#include "platform/foundation/SettingsSuite.h"
#include "platform/graphics/Font.h"
#include "platform/kit/FormRoot.h"
#include "platform/kit/FormSection.h"
#include "platform/kit/FormViewController.h"
#include "platform/kit/RadioElement.h"
#include "platform/kit/SegmentedElement.h"
#include "platform/kit/SliderElement.h"
#include "platform/kit/SwitchElement.h"
#include "platform/kit/TextElement.h"

namespace {

constexpr const char* kOptionsMenuActionSheet = "ActionSheetNotification";
constexpr const char* kOptionsMenuReloadName = "OptionsMenuNotification";
constexpr const char* kOptionsMenuObservationKey = "optionsObservationSection";
constexpr const char* kOptionsMenuForecastKey = "optionsForecastSection";

// The application's suite comes first, KRAPI's is used while there is no application delegate.
// Either may be null, which the helpers below check for.
std::shared_ptr<fnd::SettingsSuite> optionsMenuSettings() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        return app->userDefaults();
    }
    return KRAPI::userDefaults();
}

// Without a suite this reads 0, which the rows whose setting is 0 when on show as switched on.
std::int64_t optionsMenuInteger(const char* key) {
    const auto suite = optionsMenuSettings();
    return suite ? suite->integerForKey(key) : 0;
}

// Only sets the value. Handlers call optionsMenuSynchronize once after their last store, and
// before they post, so that listeners find the new values.
void optionsMenuStore(const char* key, const fnd::Value& value) {
    if (const auto suite = optionsMenuSettings()) {
        suite->setObject(key, value);
    }
}

void optionsMenuSynchronize() {
    if (const auto suite = optionsMenuSettings()) {
        suite->synchronize();
    }
}

void optionsMenuPost(const std::string& name, const fnd::Value& object) {
    fnd::NotificationCenter::defaultCenter().post(name, object);
}

void optionsMenuMarkCustomized() {
    const auto app = AppDelegate::sharedDelegate();
    if (app && app->leftSideMenuController()) {
        app->leftSideMenuController()->setCustomizeChanged(true);
    }
}

// Null when no map view is active. The handlers then skip the map view and still store the
// setting.
std::shared_ptr<MapContainerOptions> optionsMenuMapOptions() {
    const auto app = AppDelegate::sharedDelegate();
    if (!app || !app->activeMapContainer()) {
        return nullptr;
    }
    return app->activeMapContainer()->options();
}

// The active view's overlays, made when the options have none.
std::shared_ptr<MapContainerOverlay> optionsMenuOverlays() {
    const auto options = optionsMenuMapOptions();
    if (!options) {
        return nullptr;
    }
    // Merely asking for the overlays attaches an empty object to the options, even when the caller
    // goes on to clear a layer.
    if (!options->overlays()) {
        options->setOverlays(std::make_shared<MapContainerOverlay>());
    }
    return options->overlays();
}

// Creates the missing links on the way, overlays first and then markers, so null comes back only
// when there are no options to hang them on.
std::shared_ptr<MapContainerMarkers> optionsMenuMarkers() {
    const auto overlays = optionsMenuOverlays();
    if (!overlays) {
        return nullptr;
    }
    if (!overlays->markers()) {
        overlays->setMarkers(std::make_shared<MapContainerMarkers>());
    }
    return overlays->markers();
}

// A layer is on when its pointer is set, whatever the value holds. An empty object therefore still
// means "shown", as for SST and the nautical charts, and nullptr means "off".
std::shared_ptr<const fnd::Value> optionsMenuLayer(fnd::Value value) {
    return std::make_shared<const fnd::Value>(std::move(value));
}

// Appends the marker kind to both lists, or takes every one of it out.
void optionsMenuSetMarker(int kind, bool shown) {
    const auto markers = optionsMenuMarkers();
    if (!markers) {
        return;
    }
    // Works on a copy of the list, which the setters below put back. Adding does not look for an
    // existing entry, so a kind can stand in the list twice; removal erases every match for that
    // reason.
    auto edit = [kind, shown](std::vector<fnd::Value> list) {
        if (shown) {
            list.emplace_back(kind);
        } else {
            std::erase_if(list, [kind](const fnd::Value& v) { return v.is_number() && v == kind; });
        }
        return list;
    };
    markers->setData(edit(markers->data()));
    markers->setLoc(edit(markers->loc()));
}

// The stored model and parameter as they stand; an absent one reads as the
// first model of the area ("-1") and wind ("1").
fnd::Value optionsMenuForecastOverlay() {
    const auto suite = optionsMenuSettings();
    // A stored null counts as absent, so both members of the overlay always have a value.
    auto stored = [&suite](const char* key, const char* fallback) -> fnd::Value {
        const auto value = suite ? suite->objectForKey(key) : std::nullopt;
        return value && !value->is_null() ? *value : fnd::Value(fallback);
    };
    return {{"modelId", stored("active_model_setting", "-1")},
            {"param", stored("active_model_parameter_setting", "1")}};
}

// Keeps the mode and the forecast overlay in step: with a value the map becomes "fx", without one
// it becomes "obs" and loses the overlay. MapContainerSettings::forContainer picks its branch by
// that mode, so one must not change without the other.
void optionsMenuSetFx(const std::optional<fnd::Value>& fx) {
    if (const auto options = optionsMenuMapOptions()) {
        options->setMapMode(std::string(fx ? "fx" : "obs"));
    }
    if (const auto overlays = optionsMenuOverlays()) {
        overlays->setFx(fx ? optionsMenuLayer(*fx) : nullptr);
    }
}

// Posts the id of the model at `index` of the area's models; nothing when
// there is no such model (the "Quicklook" placeholder).
void optionsMenuPostModel(long index) {
    const auto app = AppDelegate::sharedDelegate();
    if (!app || !app->currentModelSet()) {
        return;
    }
    // The index is a position in the model list, while the notification carries the model's own
    // id.
    const auto& models = app->currentModelSet()->models();
    if (index < 0 || index >= static_cast<long>(models.size()) || !models[static_cast<size_t>(index)]) {
        return;
    }
    optionsMenuPost("ForecastModelID", models[static_cast<size_t>(index)]->model_id());
}

// Access level 0 is a guest; any other level counts as signed in.
bool optionsMenuSignedIn() {
    return KRAPI::sharedKRAPI()->accessLevel() != 0;
}

// A guest's switch goes back to off at once, so that what it shows is what
// was stored.
void optionsMenuTurnBackOff(kit::SwitchElement& row) {
    row.setBoolValue(false);
    // Changing the value alone does not redraw the cell, hence the reload. A row that is not in a
    // form on screen has no root or controller, and then only the value changes.
    if (const auto root = row.root()) {
        if (const auto controller = root->controller()) {
            controller->reloadCellsForElements({row.shared_from_this()});
        }
    }
}

void optionsMenuLogSwitch(const kit::SwitchElement& row) {
    fnd::Log::debug(fnd::format("valueChanged: %d", static_cast<int>(row.boolValue())));
}

void optionsMenuLogChoice(const kit::RadioElement& row) {
    fnd::Log::debug(fnd::format("itemSelected: %ld", static_cast<std::int64_t>(row.selected())));
}

// Gives the row the common height and its key and adds it to the section. The typed pointer is
// returned so that the caller can still attach a handler.
template <class E>
std::shared_ptr<E> optionsMenuRow(const std::shared_ptr<kit::FormSection>& section, std::shared_ptr<E> row,
                                  const std::string& key = {}) {
    row->setHeight(OptionsMenuBuilder::kCustomizeRowHeight);
    row->setKey(key);
    section->addElement(row);
    return row;
}

// The caller works out `on` from the setting, because some settings mean "shown" by 0 and others
// by 1 or 2. The wrapper logs each change before it runs the handler.
std::shared_ptr<kit::SwitchElement> optionsMenuSwitch(const std::shared_ptr<kit::FormSection>& section,
                                                      const char* title, bool on,
                                                      std::function<void(kit::SwitchElement&)> handler) {
    auto row = optionsMenuRow(
        section, fnd::make<kit::SwitchElement>(fnd::LocalizedStrings::localizedString(title), on));
    row->setOnValueChanged([handler = std::move(handler)](kit::SwitchElement& element) {
        optionsMenuLogSwitch(element);
        handler(element);
    });
    return row;
}

// Guards against a stored position that no longer fits, for example after the model list got
// shorter: with 3 entries a stored 2 stays 2, while 3 and -1 become 0.
long optionsMenuIndexOrFirst(std::int64_t stored, size_t count) {
    return stored < 0 || stored >= static_cast<std::int64_t>(count) ? 0 : static_cast<long>(stored);
}

// Adds the rows for layers of observed data. Stations, nowcast spots, radar and SST store 0 for on
// and 1 for off; onsite reports store the opposite.
void addObservationRows(const std::shared_ptr<kit::FormSection>& section) {
    optionsMenuSwitch(section, "Weather Stations", optionsMenuInteger("weather_stations") == 0,
                      [](kit::SwitchElement& row) {
                          optionsMenuMarkCustomized();
                          optionsMenuStore("weather_stations", row.boolValue() ? 0 : 1);
                          // Kind 1 is the code forContainer looks for to show the weather stations
                          // again; the row below uses 100 for the nowcast spots in the same way.
                          optionsMenuSetMarker(1, row.boolValue());
                          optionsMenuSynchronize();
                          optionsMenuPost(kOptionsMenuActionSheet, "WeatherStationsToggle");
                      });
    optionsMenuSwitch(section, "Nowcast Spots", optionsMenuInteger("virtual_stations") == 0,
                      [](kit::SwitchElement& row) {
                          optionsMenuMarkCustomized();
                          optionsMenuStore("virtual_stations", row.boolValue() ? 0 : 1);
                          optionsMenuSetMarker(100, row.boolValue());
                          optionsMenuSynchronize();
                          optionsMenuPost(kOptionsMenuActionSheet, "VirtualStationsToggle");
                      });
    optionsMenuSwitch(
        section, "Onsite Reports", optionsMenuInteger("onsite_reports") == 1, [](kit::SwitchElement& row) {
            optionsMenuMarkCustomized();
            optionsMenuStore("onsite_reports", row.boolValue() ? 1 : 0);
            if (const auto overlays = optionsMenuOverlays()) {
                // 4320 minutes are 72 hours, the first entry of the Duration row.
                overlays->setOnsitereports(
                    row.boolValue() ? optionsMenuLayer({{"time_start_offset_minutes", 4320}}) : nullptr);
            }
            optionsMenuSynchronize();
            optionsMenuPost(kOptionsMenuActionSheet, "VirtualStationsToggle");
            // Whether the Duration row is hidden is decided only while the rows are built, so the
            // menu is asked to reload. The setting has to be stored by then.
            optionsMenuPost(kOptionsMenuReloadName, "ReloadCustomizeMenu-Obs");
        });

    const auto durations = OptionsMenuBuilder::getDurations();
    auto duration = optionsMenuRow(
        section,
        fnd::make<kit::RadioElement>(
            durations,
            optionsMenuIndexOrFirst(optionsMenuInteger("onsite_report_duration"), durations.size()),
            fnd::LocalizedStrings::localizedString("Duration")),
        OptionsMenuBuilder::kDurationRowKey);
    // A duration matters only while onsite reports are shown.
    duration->setHidden(optionsMenuInteger("onsite_reports") != 1);
    duration->setOnValueChanged([](kit::RadioElement& row) {
        optionsMenuLogChoice(row);
        // In step with getDurations: position 1, "Last 48 Hours", gives 48 * 60 = 2880 minutes. A
        // change to one list needs the same change to the other.
        static constexpr int kMinutes[] = {4320, 2880, 1440};
        const long index = row.selected();
        // Any other position stores nothing, and the map is still told to refresh.
        if (index >= 0 && index < 3) {
            optionsMenuStore("onsite_report_duration", index);
            if (const auto overlays = optionsMenuOverlays()) {
                overlays->setOnsitereports(
                    optionsMenuLayer({{"time_start_offset_minutes", kMinutes[index]}}));
            }
        }
        optionsMenuSynchronize();
        optionsMenuPost(kOptionsMenuActionSheet, "RefreshMap");
    });

    optionsMenuSwitch(section, "Radar", optionsMenuInteger("radar_layer") == 0, [](kit::SwitchElement& row) {
        optionsMenuMarkCustomized();
        optionsMenuStore("radar_layer", row.boolValue() ? 0 : 1);
        optionsMenuSynchronize();
        if (const auto overlays = optionsMenuOverlays()) {
            // The overlay names the radar product, and nullptr takes the layer off the saved map.
            overlays->setRadar(row.boolValue() ? optionsMenuLayer({{"product", "N0Q"}}) : nullptr);
        }
        optionsMenuPost(kOptionsMenuActionSheet, "RadarOverlayToggle");
    });
    optionsMenuSwitch(section, "SST", optionsMenuInteger("sst_layer") == 0, [](kit::SwitchElement& row) {
        optionsMenuMarkCustomized();
        // SST needs an account, so there are three cases: on for a signed-in user, refused for a
        // guest, and off. The toggle notification is posted in all three.
        if (row.boolValue() && optionsMenuSignedIn()) {
            optionsMenuStore("sst_layer", 0);
            optionsMenuSynchronize();
            if (const auto overlays = optionsMenuOverlays()) {
                overlays->setSst(optionsMenuLayer(fnd::Value::object()));
            }
        } else if (row.boolValue()) {
            // A guest's refusal stores "off" before the switch is turned back, and leaves the map
            // view's overlays untouched.
            optionsMenuPost("MessageNotification", "SignInRequired");
            optionsMenuStore("sst_layer", 1);
            optionsMenuSynchronize();
            optionsMenuTurnBackOff(row);
        } else {
            optionsMenuStore("sst_layer", 1);
            optionsMenuSynchronize();
            if (const auto overlays = optionsMenuOverlays()) {
                overlays->setSst(nullptr);
            }
        }
        optionsMenuPost(kOptionsMenuActionSheet, "SSTOverlayToggle");
    });
}

void addForecastRows(const std::shared_ptr<kit::FormSection>& section) {
    // getModels returns at least one name, so falling back to position 0 is valid even before any
    // models are known.
    const auto models = OptionsMenuBuilder::getModels();
    auto model = optionsMenuRow(
        section,
        fnd::make<kit::RadioElement>(
            models, optionsMenuIndexOrFirst(optionsMenuInteger("model_setting"), models.size()),
            fnd::LocalizedStrings::localizedString("Forecast Model")),
        OptionsMenuBuilder::kModelRowKey);
    model->setOnValueChanged([](kit::RadioElement& row) {
        optionsMenuLogChoice(row);
        optionsMenuMarkCustomized();
        optionsMenuSetFx(optionsMenuForecastOverlay());
        // What is saved is the position in the list; optionsMenuPostModel translates the same
        // position into the model's id.
        KRAPI::sharedKRAPI()->saveSettingsValue(row.selected(), "model_setting");
        optionsMenuPostModel(row.selected());
    });

    const auto parameters = OptionsMenuBuilder::getParameters();
    auto parameter = optionsMenuRow(
        section,
        fnd::make<kit::RadioElement>(
            parameters,
            optionsMenuIndexOrFirst(optionsMenuInteger("model_parameter_setting"), parameters.size()),
            fnd::LocalizedStrings::localizedString("Parameter")),
        OptionsMenuBuilder::kParametersRowKey);
    // The handler does not keep the model row alive. Should that row be gone, the parameter is
    // stored all the same and no model is announced.
    std::weak_ptr<kit::RadioElement> weakModel = model;
    parameter->setOnValueChanged([weakModel](kit::RadioElement& row) {
        optionsMenuLogChoice(row);
        optionsMenuMarkCustomized();
        optionsMenuSetFx(optionsMenuForecastOverlay());
        const auto ids = OptionsMenuBuilder::getParametersID();
        const long index = row.selected();
        // Two settings describe one choice: the position, from which the row is restored, and the
        // id of the parameter. Choosing "Temperature" stores position 1 and id 5.
        optionsMenuStore("model_parameter_setting", index);
        if (index >= 0 && index < static_cast<long>(ids.size())) {
            optionsMenuStore("active_model_parameter_setting", std::stoi(ids[static_cast<size_t>(index)]));
        }
        optionsMenuSynchronize();
        if (const auto modelRow = weakModel.lock()) {
            optionsMenuPostModel(modelRow->selected());
        }
    });

    auto opacity = optionsMenuRow(
        section,
        fnd::make<kit::SliderElement>(0.5, 0, 1, fnd::LocalizedStrings::localizedString("Overlay Opacity")),
        OptionsMenuBuilder::kOpacityRowKey);
    opacity->setOnValueChanged([](kit::SliderElement& row) {
        fnd::Log::debug(fnd::format("valueChanged: %f", row.floatValue()));
        // The opacity is saved as text with six decimals, so a slider at one half gives
        // "0.500000".
        KRAPI::sharedKRAPI()->saveSettingsValue(fnd::format("%f", row.floatValue()),
                                                "overlay_opacity_setting");
    });
}

// Adds the rows that apply in both modes; their section is not hidden when the mode changes.
void addMapRows(const std::shared_ptr<kit::FormSection>& section) {
    const auto types = OptionsMenuBuilder::getMapTypes();
    auto mapType = optionsMenuRow(
        section, fnd::make<kit::RadioElement>(types, static_cast<long>(optionsMenuInteger("map_type")),
                                              fnd::LocalizedStrings::localizedString("Map Type")));
    mapType->setOnValueChanged([](kit::RadioElement& row) {
        optionsMenuLogChoice(row);
        // In step with getMapTypes, though the wording differs: "Street" is saved as "Map".
        // mapTypeForBackground does the reverse, so position 2 is saved as "Hybrid" and read back
        // as 2.
        static const char* const kBackgrounds[] = {"Map", "Satellite", "Hybrid"};
        const long index = row.selected();
        if (index >= 0 && index < 3) {
            optionsMenuStore("map_type", index);
            if (const auto options = optionsMenuMapOptions()) {
                options->setMapBackground(std::string(kBackgrounds[index]));
            }
        }
        optionsMenuSynchronize();
        optionsMenuPost(kOptionsMenuActionSheet, "RefreshMap");
    });
    // The charts' setting is 2 for on and 1 for off, as in chartsMapLayer. It goes through KRAPI's
    // saveSettingsValue instead of optionsMenuStore, so this handler makes no synchronize call of
    // its own.
    optionsMenuSwitch(section, "Nautical Charts", optionsMenuInteger("map_layer") == 2,
                      [](kit::SwitchElement& row) {
                          const auto api = KRAPI::sharedKRAPI();
                          if (row.boolValue() && optionsMenuSignedIn()) {
                              api->saveSettingsValue(2, "map_layer");
                              if (const auto overlays = optionsMenuOverlays()) {
                                  overlays->setNautical(optionsMenuLayer(fnd::Value::object()));
                              }
                          } else if (row.boolValue()) {
                              // As with SST, a guest is asked to sign in and the switch goes back;
                              // the saved map's overlays stay as they were.
                              optionsMenuPost("MessageNotification", "SignInRequired");
                              api->saveSettingsValue(1, "map_layer");
                              optionsMenuTurnBackOff(row);
                          } else {
                              api->saveSettingsValue(1, "map_layer");
                              if (const auto overlays = optionsMenuOverlays()) {
                                  overlays->setNautical(nullptr);
                              }
                          }
                          optionsMenuPost(kOptionsMenuActionSheet, "StaticOverlaysToggle");
                      });
    // The legend is a setting only and has no counterpart in the map view's overlays.
    optionsMenuSwitch(section, "Legend", optionsMenuInteger("legend_setting_key") == 0,
                      [](kit::SwitchElement& row) {
                          optionsMenuStore("legend_setting_key", row.boolValue() ? 0 : 1);
                          optionsMenuSynchronize();
                          optionsMenuPost(kOptionsMenuActionSheet, "ToggleLegend");
                      });
}

void addModeRow(const std::shared_ptr<kit::FormSection>& section,
                const std::shared_ptr<kit::FormSection>& observation,
                const std::shared_ptr<kit::FormSection>& forecast) {
    // The setting counts from 1 and the segments from 0: mode 1 selects "Observation", mode 2
    // "Forecast". An unset mode reads as 0 and also selects "Observation".
    const long selected = optionsMenuInteger("customize_mode") > 1 ? 1 : 0;
    auto mode =
        optionsMenuRow(section, fnd::make<kit::SegmentedElement>(OptionsMenuBuilder::getModes(), selected));
    // The mode row holds its two sections.
    mode->setOnValueChanged([observation, forecast](kit::RadioElement& row) {
        fnd::Log::debug(fnd::format("value changed: %ld", static_cast<std::int64_t>(row.selected())));
        const bool toForecast = row.selected() != 0;
        observation->setHidden(toForecast);
        forecast->setHidden(!toForecast);
        const auto app = AppDelegate::sharedDelegate();
        if (app && app->mapSearchViewController()) {
            app->mapSearchViewController()->setMode(toForecast ? "wind_forecast_custom" : "customize");
        }
        // Stored before the reload is posted, because createCustomize decides from this setting
        // which section to show.
        optionsMenuStore("customize_mode", toForecast ? 2 : 1);
        optionsMenuSynchronize();
        optionsMenuPost(kOptionsMenuReloadName,
                        toForecast ? "ReloadCustomizeMenu-Forecast" : "ReloadCustomizeMenu-Obs");
        optionsMenuMarkCustomized();
        if (toForecast) {
            // Switching to forecast starts from the first model and wind rather than from the
            // stored choice.
            optionsMenuSetFx(fnd::Value{{"modelId", "-1"}, {"param", "1"}});
            if (const auto markers = optionsMenuMarkers()) {
                // A forecast map carries no station markers, so both lists are emptied, in line
                // with the forecast branch of forContainer, which switches the stations off.
                markers->setData({});
                markers->setLoc({});
            }
        } else {
            optionsMenuSetFx(std::nullopt);
        }
    });
}

// Both placeholder forms share this body, one section with a single hint, and differ only in the
// title.
std::shared_ptr<kit::FormRoot> optionsMenuPlaceholder(const char* title) {
    auto root = fnd::make<kit::FormRoot>(fnd::LocalizedStrings::localizedString(title), true);
    auto section = fnd::make<kit::FormSection>();
    auto text = fnd::make<kit::TextElement>(
        fnd::LocalizedStrings::localizedString("Tap any spot on the map to view details about that spot."));
    text->setColor(gfx::Color::whiteColor());
    text->setFont(gfx::Font::named("ProximaNova-Bold", 16));
    section->addElement(text);
    root->addSection(section);
    return root;
}

} // namespace

std::shared_ptr<kit::FormRoot> OptionsMenuBuilder::createCustomizeObservation() {
    // The mode has to be stored first: createCustomize shows or hides its sections by this setting
    // and not by its arguments. createCustomizeForecast depends on the same order.
    optionsMenuStore("customize_mode", 1);
    optionsMenuSynchronize();
    return createCustomize(true, false);
}

std::shared_ptr<kit::FormRoot> OptionsMenuBuilder::createCustomizeForecast() {
    optionsMenuStore("customize_mode", 2);
    optionsMenuSynchronize();
    return createCustomize(false, true);
}

std::shared_ptr<kit::FormRoot> OptionsMenuBuilder::createCustomize(bool observation, bool forecast) {
    auto root = fnd::make<kit::FormRoot>(fnd::LocalizedStrings::localizedString("Customize"), false);
    auto modeSection = fnd::make<kit::FormSection>();
    auto observationSection = fnd::make<kit::FormSection>();
    observationSection->setKey(kOptionsMenuObservationKey);
    auto forecastSection = fnd::make<kit::FormSection>();
    forecastSection->setKey(kOptionsMenuForecastKey);
    auto mapSection = fnd::make<kit::FormSection>();

    // The arguments only decide whether the mode switch is offered, which takes both. The two
    // sections have to exist by now because the mode row's handler captures them.
    if (observation && forecast) {
        addModeRow(modeSection, observationSection, forecastSection);
    }
    // Both sets of rows are built whatever the mode, so that the mode switch can swap them by
    // hiding one section and showing the other.
    addObservationRows(observationSection);
    addForecastRows(forecastSection);
    addMapRows(mapSection);

    const bool forecastMode = optionsMenuInteger("customize_mode") > 1;
    observationSection->setHidden(forecastMode);
    forecastSection->setHidden(!forecastMode);
    // Without a mode row the first section is empty and stays hidden.
    modeSection->setHidden(modeSection->elements().empty());

    root->addSection(modeSection);
    root->addSection(observationSection);
    root->addSection(forecastSection);
    root->addSection(mapSection);
    return root;
}

std::shared_ptr<kit::FormRoot> OptionsMenuBuilder::createNoOptionsMenu() {
    return optionsMenuPlaceholder("Options");
}

std::shared_ptr<kit::FormRoot> OptionsMenuBuilder::createNoDetail() {
    return optionsMenuPlaceholder("No Detail Available");
}

std::shared_ptr<kit::FormViewController>
OptionsMenuBuilder::installInOptionsMenu(std::shared_ptr<kit::FormRoot> root) {
    const auto app = AppDelegate::sharedDelegate();
    // Null when there is no application, no right-hand menu, or a menu controller of another type.
    // The form is then dropped, and the caller can tell by the null result.
    const auto menu =
        std::dynamic_pointer_cast<kit::FormViewController>(app ? app->rightOptionsMenuController() : nullptr);
    if (menu) {
        menu->setRoot(std::move(root));
    }
    return menu;
}

void OptionsMenuBuilder::installNoOptionsMenu() {
    installInOptionsMenu(createNoOptionsMenu());
}

std::shared_ptr<kit::FormViewController> OptionsMenuBuilder::installNoDetail() {
    return installInOptionsMenu(createNoDetail());
}

// The order matters: position 0 is stored as "customize_mode" 1 and position 1 as 2.
std::vector<std::string> OptionsMenuBuilder::getModes() {
    return {"Observation", "Forecast"};
}

// Positions are stored in "onsite_report_duration" and pick the minutes in the Duration row's
// handler.
std::vector<std::string> OptionsMenuBuilder::getDurations() {
    return {"Last 72 Hours", "Last 48 Hours", "Last 24 Hours"};
}

std::vector<std::string> OptionsMenuBuilder::getModels() {
    std::vector<std::string> names;
    const auto app = AppDelegate::sharedDelegate();
    if (app && app->currentModelSet()) {
        for (const auto& model : app->currentModelSet()->models()) {
            // A model without a name still takes up an entry. Skipping it would shift the later
            // positions, and optionsMenuPostModel would announce the wrong model.
            names.push_back(model && model->model_name() ? *model->model_name() : std::string());
        }
    }
    // Stands in while no models are known. Choosing it announces nothing, since position 0 is
    // outside the empty model list.
    if (names.empty()) {
        names.emplace_back("Quicklook");
    }
    return names;
}

std::vector<std::string> OptionsMenuBuilder::getParameters() {
    return {"Wind", "Temperature", "Pressure"};
}

// Parallel to getParameters: position 2, "Pressure", has id 4. The entries must be numbers,
// because the parameter row passes them to std::stoi, which throws on other text.
std::vector<std::string> OptionsMenuBuilder::getParametersID() {
    return {"1", "5", "4"};
}

// The position is what "map_type" stores, so reordering the names would change the meaning of
// settings already saved.
std::vector<std::string> OptionsMenuBuilder::getMapTypes() {
    return {"Street", "Satellite", "Hybrid"};
}

std::vector<std::string> OptionsMenuBuilder::getOnsiteReportParameters() {
    return {"Off", "Last 72 hours", "Last 48 hours", "Last 24 hours"};
}

std::vector<std::string> OptionsMenuBuilder::getRadarParameters() {
    return {"Off", "Base Reflectivity 248 miles", "Precipitation 1 Hr Total"};
}

std::vector<std::string> OptionsMenuBuilder::getMapList() {
    return {"Map", "List"};
}
