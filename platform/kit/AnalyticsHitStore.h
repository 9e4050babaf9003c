#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/AnalyticsHit.h"

namespace kit {

// The file that keeps the hits not yet sent, and the installation's
// anonymous client id, across restarts: a JSON object {"client_id": text,
// "hits": [hit, ...]}, written to a temporary file and renamed.
class AnalyticsHitStore {
public:
    struct Contents {
        std::string clientId;
        std::vector<AnalyticsHit> hits;
    };

    explicit AnalyticsHitStore(std::filesystem::path path);

    // <data home>/Library/Analytics/hits.json; empty when its folder is
    // refused, and a store with an empty path keeps nothing.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return path_; }

    // A missing file reads as empty. A file that is not such an object is
    // reported on the console and read as empty; single damaged hits in it
    // are dropped with a report.
    Contents load() const;
    // False, with a report, when the file cannot be written.
    bool save(const Contents& contents) const;
    // Deletes the file; true when none is left.
    bool remove() const;

private:
    std::filesystem::path path_;
};

} // namespace kit
