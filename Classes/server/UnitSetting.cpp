/*
 * Reads one unit setting as an index, and text() is built on index() so that the number and its
 * decimal text cannot disagree about the choice.
 */
#include "Classes/server/UnitSetting.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/SettingsSuite.h"
#include "platform/foundation/Value.h"

std::int64_t UnitSetting::index(const fnd::SettingsSuite& settings, std::string_view key) {
    const auto stored = settings.objectForKey(key);
    return stored ? fnd::integerValue(*stored, kNeverStoredIndex) : kNeverStoredIndex;
}

std::string UnitSetting::text(const fnd::SettingsSuite& settings, std::string_view key) {
    return std::to_string(index(settings, key));
}
