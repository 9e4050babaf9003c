#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kit {
class FormRoot;
class FormViewController;
} // namespace kit

// Builds the forms of the options menu: the map's Customize form (for
// observations or for a forecast) and the placeholders of the right-hand
// panel. Each change in the Customize form takes effect at once: it writes
// the settings, edits the active map view's options and tells the map.
// Stateless; main thread only.
class OptionsMenuBuilder {
public:
    // Store "customize_mode" (1 or 2) and build the matching form.
    static std::shared_ptr<kit::FormRoot> createCustomizeObservation();
    static std::shared_ptr<kit::FormRoot> createCustomizeForecast();
    // The mode row is shown only when both flags are set.
    static std::shared_ptr<kit::FormRoot> createCustomize(bool observation, bool forecast);
    static std::shared_ptr<kit::FormRoot> createNoOptionsMenu();
    static std::shared_ptr<kit::FormRoot> createNoDetail();
    // Makes `root` the root of the application delegate's right-hand options
    // menu and returns that menu; null (and nothing changed) where there is
    // no such menu.
    static std::shared_ptr<kit::FormViewController> installInOptionsMenu(std::shared_ptr<kit::FormRoot> root);
    // installInOptionsMenu with createNoOptionsMenu, and with createNoDetail.
    static void installNoOptionsMenu();
    static std::shared_ptr<kit::FormViewController> installNoDetail();

    static std::vector<std::string> getModes();
    static std::vector<std::string> getDurations();
    // The names of the forecast models of the visible area; "Quicklook"
    // when there is none.
    static std::vector<std::string> getModels();
    static std::vector<std::string> getParameters();
    static std::vector<std::string> getParametersID();
    static std::vector<std::string> getMapTypes();
    static std::vector<std::string> getOnsiteReportParameters();
    static std::vector<std::string> getRadarParameters();
    static std::vector<std::string> getMapList();

    // Does nothing.
    void toggleMap() {}

    // Keys of the rows that other code finds.
    static constexpr const char* kDurationRowKey = "onSiteReportDuration";
    static constexpr const char* kModelRowKey = "optionsModel";
    static constexpr const char* kParametersRowKey = "optionsParameters";
    static constexpr const char* kOpacityRowKey = "opacity";
    static constexpr double kCustomizeRowHeight = 40;
};
