#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/Service.h"

namespace standin {

// One batch of analytics hits as a client posted it.
struct AnalyticsBatch {
    std::string clientId;
    // The hits, each a JSON object as sent.
    std::vector<fnd::Value> hits;
};

// The analytics collecting endpoint, "analytics/collect": takes a POSTed JSON
// batch {"client_id": text, "hits": [object, ...]} and keeps it in memory for
// tests (the last batchLimit() batches). Answers 200 {"received": n}, or 400
// when the body is not such a batch.
class AnalyticsService : public Service {
public:
    AnalyticsService();
    ~AnalyticsService() override;

    void registerRoutes(Server& server) override;

    std::vector<AnalyticsBatch> batches() const;
    // Every hit received, in order.
    std::vector<fnd::Value> hits() const;
    void clear();
    // How many of the newest batches are kept (kBatchLimit unless set); a
    // long run that reads none of them sets 0, so that the server in its
    // process does not grow with every batch.
    std::size_t batchLimit() const;
    void setBatchLimit(std::size_t limit);

    Reply collect(const Request& request);

    static constexpr const char* kPath = "analytics/collect";
    static constexpr std::size_t kBatchLimit = 1000;

private:
    // With mutex_ held.
    void keepNewestBatches();

    mutable std::mutex mutex_;
    std::vector<AnalyticsBatch> batches_;
    std::size_t batchLimit_ = kBatchLimit;
};

} // namespace standin
