/*
 * Reads the user's primary activity from the stored settings and turns it into a word that ad
 * slots exist for.
 */
#include "Classes/shell/KRUtility.h"

#include <array>
#include <random>

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

std::optional<std::string> KRUtility::getPrimaryActivityString() {
    const auto stored = KRAPI::sharedKRAPI()->settingsValueForKey("primaryActivity");
    if (!stored) {
        return std::nullopt;
    }
    return fnd::textValue(*stored);
}

std::string KRUtility::getAdPrimaryActivityString() {
    // A missing setting becomes an empty word, which matches no entry below and so ends in the
    // random choice. The comparison is exact, including case.
    std::string activity = getPrimaryActivityString().value_or("");
    if (activity == "Windsurf") {
        activity = "Wind";
    }
    static constexpr std::array<const char*, 4> kAdActivities = {"Wind", "Kite", "Fish", "Sail"};
    for (const char* valid : kAdActivities) {
        if (activity == valid) {
            fnd::Log::debug("stored activity is valid for ads");
            return activity;
        }
    }
    fnd::Log::debug("ad activity not valid for ads, returning random activity for ads");
    // Each thread seeds its own generator on first use, so calls need no lock.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::bernoulli_distribution(0.5)(generator) ? "Wind" : "Kite";
}
