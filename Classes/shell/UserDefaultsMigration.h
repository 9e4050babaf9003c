#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace fnd {
class SettingsSuite;
}

// The one-time copy of settings from the maker's older suite
// "group.com.tallomir" into this application's suite. Worked out first as a
// plan, then written as one step: every key of the plan, or none.
class UserDefaultsMigration {
public:
    static constexpr const char* kOlderSuiteName = "group.com.tallomir";

    struct Plan {
        // The new suite already holds a session token: nothing to copy.
        bool alreadyMigrated = false;
        // The menu id converted from the older suite's menu position.
        std::optional<std::int64_t> activeMenuId;
        // Keys and values to copy, in the older suite's key order.
        std::vector<std::pair<std::string, fnd::Value>> copies;
        // Keys left out because the new suite has them or they are never
        // copied.
        std::vector<std::string> skipped;
    };

    // `olderSettings` is the older suite's whole content (a dictionary),
    // `current` the new suite's; `apiKey` is this application's key.
    static Plan plan(const fnd::Value& olderSettings, const fnd::Value& current, std::string_view apiKey,
                     bool hasCommunityMenuItem);

    // The menu id of the older menu's section and row; none for a position
    // the older menu did not have.
    static std::optional<std::int64_t> menuIdForPosition(std::int64_t section, std::int64_t row,
                                                         bool hasCommunityMenuItem);

    // How one key reaches the suite; tests put a failing one in.
    using KeyWriter = std::function<void(fnd::SettingsSuite&, std::string_view key, const fnd::Value& value)>;

    // Writes the plan's menu id and copies and synchronises once. When a
    // write throws or the suite cannot be saved, every written key gets its
    // earlier value back (or goes again), so the suite, in memory and on
    // disk, is as before and the copy runs again at the next launch. False
    // then.
    static bool apply(const Plan& plan, fnd::SettingsSuite& suite, const KeyWriter& writer = {});
};
