#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Device.h"

namespace host {

// The command line of `velmora`. See usage() for the options.
struct HostOptions {
    bool headless = false;
    std::optional<std::filesystem::path> scriptFile;
    std::optional<std::filesystem::path> screenshotFile;
    // Where relative screenshot paths of a script lead; empty: the working folder.
    std::filesystem::path outputDirectory;
    std::optional<std::string> openUrl;
    // The push payload's JSON text, already checked to be a dictionary.
    std::optional<std::string> pushJson;
    std::optional<std::filesystem::path> home;
    std::optional<std::string> server;
    fnd::DeviceIdiom device = fnd::DeviceIdiom::Phone;
    // Portrait (the narrow side first); none: the idiom's size.
    std::optional<fnd::ScreenSize> size;
    std::optional<double> scale;
    fnd::InterfaceOrientation orientation = fnd::InterfaceOrientation::Portrait;
    bool virtualClock = false;
    // Every check-layout step of the script also turns the device to the
    // other orientation and back, checking the layout after each turn.
    bool turnAtChecks = false;
    // Multiplies a script's wait and settle limits: a sanitized build or a
    // busy machine answers more slowly. None: WaitScale::forThisRun().
    std::optional<double> waitScale;
    bool help = false;

    // A script or a screenshot runs without a window, as --headless asks.
    bool runsHeadless() const { return headless || scriptFile || screenshotFile; }

    // None, with the reason in `problem`, for a command line that is wrong.
    // `arguments` leaves out the program's name.
    static std::optional<HostOptions> parse(const std::vector<std::string>& arguments, std::string* problem);
    static std::string usage();
};

} // namespace host
