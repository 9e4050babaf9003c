#pragma once

#include <optional>
#include <string>

// Small helpers of the advertising banner.
class KRUtility {
public:
    // The "primaryActivity" setting, or none.
    static std::optional<std::string> getPrimaryActivityString();
    // The activity word of the ad slot: "Wind", "Kite", "Fish" or "Sail"
    // ("Windsurf" counts as "Wind"); any other activity gets "Wind" or "Kite"
    // at random, so that both slots are filled.
    static std::string getAdPrimaryActivityString();
};
