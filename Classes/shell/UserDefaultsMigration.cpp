#include "Classes/shell/UserDefaultsMigration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

constexpr std::array<std::string_view, 3> kMigrationNeverCopied = {"activeIndex", "activeSection",
                                                                   "menuPreviouslyConfigured"};
// The account of another application's key is not this application's.
constexpr std::array<std::string_view, 7> kMigrationAccountKeys = {"tl_token",
                                                                   "primaryActivity",
                                                                   "credentials_email_address",
                                                                   "credentials_username",
                                                                   "userName",
                                                                   "tl_session_auth_access_level",
                                                                   "activeMenuId"};
constexpr const char* kMigrationMenuIdKey = "activeMenuId";

template <std::size_t N>
bool migrationListHolds(const std::array<std::string_view, N>& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

std::optional<std::int64_t> migrationInteger(const fnd::Value& settings, std::string_view key) {
    const auto found = settings.find(std::string(key));
    if (found == settings.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_number()) {
        return found->get<std::int64_t>();
    }
    if (found->is_boolean()) {
        return found->get<bool>() ? 1 : 0;
    }
    if (found->is_string()) {
        try {
            return std::stoll(found->get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> UserDefaultsMigration::menuIdForPosition(std::int64_t section, std::int64_t row,
                                                                     bool hasCommunityMenuItem) {
    if (section == 0) {
        switch (row) {
        case 0:
            return 3;
        case 1:
            return 5;
        case 2:
            return hasCommunityMenuItem ? 4 : 7;
        case 3:
            return 7;
        default:
            return std::nullopt;
        }
    }
    if (section == 1 && row >= 0 && row <= 6) {
        return row + 8;
    }
    if (section == 2 && row == 0) {
        return 15;
    }
    return std::nullopt;
}

UserDefaultsMigration::Plan UserDefaultsMigration::plan(const fnd::Value& olderSettings,
                                                        const fnd::Value& current, std::string_view apiKey,
                                                        bool hasCommunityMenuItem) {
    Plan plan;
    if (current.is_object() && current.contains("tl_token")) {
        plan.alreadyMigrated = true;
        return plan;
    }
    if (!olderSettings.is_object()) {
        return plan;
    }
    auto holds = [&current](const std::string& key) { return current.is_object() && current.contains(key); };

    const auto olderKey = olderSettings.find("api_key");
    const bool sameApplication = olderKey != olderSettings.end() && olderKey->is_string() &&
                                 olderKey->get_ref<const std::string&>() == apiKey;
    if (sameApplication) {
        const auto row = migrationInteger(olderSettings, "activeIndex");
        const auto section = migrationInteger(olderSettings, "activeSection");
        if (row && section) {
            plan.activeMenuId = menuIdForPosition(*section, *row, hasCommunityMenuItem);
        }
    }
    for (const auto& [key, value] : olderSettings.items()) {
        const bool excluded = migrationListHolds(kMigrationNeverCopied, key) ||
                              (!sameApplication && migrationListHolds(kMigrationAccountKeys, key));
        const bool present = holds(key) || (key == kMigrationMenuIdKey && plan.activeMenuId);
        if (excluded || present || value.is_null()) {
            plan.skipped.push_back(key);
            continue;
        }
        plan.copies.emplace_back(key, value);
    }
    return plan;
}

bool UserDefaultsMigration::apply(const Plan& plan, fnd::SettingsSuite& suite, const KeyWriter& writer) {
    const KeyWriter write =
        writer ? writer : [](fnd::SettingsSuite& target, std::string_view key, const fnd::Value& value) {
            target.setObject(key, value);
        };
    // What each written key held before, to put back when the copy stops.
    std::vector<std::pair<std::string, std::optional<fnd::Value>>> written;
    auto remember = [&written, &suite](std::string key) {
        auto previous = suite.objectForKey(key);
        written.emplace_back(std::move(key), std::move(previous));
    };
    bool saved = false;
    try {
        if (plan.activeMenuId) {
            fnd::Log::info("Migrating activeMenuId");
            remember(kMigrationMenuIdKey);
            write(suite, kMigrationMenuIdKey, fnd::Value(*plan.activeMenuId));
        }
        for (const auto& key : plan.skipped) {
            fnd::Log::info("Not migrating " + key);
        }
        for (const auto& [key, value] : plan.copies) {
            fnd::Log::info("Migrating " + key);
            remember(key);
            write(suite, key, value);
        }
        saved = suite.synchronize();
    } catch (const std::exception& error) {
        fnd::Log::error(std::string("settings migration stopped: ") + error.what());
    }
    if (saved) {
        return true;
    }
    // Written again, the file holds the state from before the copy.
    for (auto entry = written.rbegin(); entry != written.rend(); ++entry) {
        if (entry->second) {
            suite.setObject(entry->first, *entry->second);
        } else {
            suite.removeObjectForKey(entry->first);
        }
    }
    suite.synchronize();
    fnd::Log::error("settings migration undone; it runs again at the next launch");
    return false;
}
