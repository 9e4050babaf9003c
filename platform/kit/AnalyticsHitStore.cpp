/*
 * Turns the unsent hits and the client id into one JSON object on disk and back. The store itself
 * holds only the path: load and save each handle the whole file, so adding a hit means loading the
 * contents, changing them and saving them all again. An empty path makes the store inert, with
 * load giving empty contents, save failing and remove succeeding.
 */
#include "platform/kit/AnalyticsHitStore.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace kit {

AnalyticsHitStore::AnalyticsHitStore(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path AnalyticsHitStore::defaultPath() {
    const auto folder = fnd::AppDirectories::libraryFolder("Analytics");
    return folder ? *folder / "hits.json" : std::filesystem::path();
}

AnalyticsHitStore::Contents AnalyticsHitStore::load() const {
    Contents contents;
    // An empty path takes the same branch as a file that gives no bytes, so both read as empty
    // without a warning.
    const auto bytes = path_.empty() ? std::nullopt : fnd::AtomicFile::readPrivate(path_);
    if (!bytes) {
        return contents;
    }
    std::string fault;
    const auto value = fnd::parseJson(*bytes, &fault);
    if (!value || !value->is_object()) {
        fnd::Log::warning("analytics: the hit file " + path_.string() + " is damaged and is started afresh" +
                          (fault.empty() ? std::string() : ": " + fault));
        return contents;
    }
    contents.clientId = fnd::textForKey(*value, "client_id");
    const fnd::Value* hits = fnd::member(*value, "hits");
    // The client id is already stored by now, so an object without a hits array still keeps its
    // id.
    if (!hits || !hits->is_array()) {
        return contents;
    }
    std::size_t dropped = 0;
    for (const auto& entry : *hits) {
        // Entries are judged one by one: of three entries with a bad second one, two are kept in
        // file order and dropped becomes 1.
        if (auto hit = AnalyticsHit::fromValue(entry)) {
            contents.hits.push_back(std::move(*hit));
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        fnd::Log::warning("analytics: dropped " + std::to_string(dropped) + " damaged hits from " +
                          path_.string());
    }
    return contents;
}

bool AnalyticsHitStore::save(const Contents& contents) const {
    if (path_.empty()) {
        return false;
    }
    fnd::Value hits = fnd::Value::array();
    for (const auto& hit : contents.hits) {
        hits.push_back(hit.toValue());
    }
    // The outer braces become a JSON object, not an array, because each inner list is a pair that
    // begins with a string.
    const fnd::Value value = {{"client_id", contents.clientId}, {"hits", std::move(hits)}};
    if (!fnd::AtomicFile::write(path_, fnd::toJson(value))) {
        fnd::Log::error("analytics: cannot write the hit file " + path_.string());
        return false;
    }
    return true;
}

bool AnalyticsHitStore::remove() const {
    if (path_.empty()) {
        return true;
    }
    std::error_code error;
    // The error_code overload reports a failure without throwing. Its result is not used, as it is
    // also false for a file that was already missing, which counts as success here.
    std::filesystem::remove(path_, error);
    return !std::filesystem::exists(path_, error);
}

} // namespace kit
