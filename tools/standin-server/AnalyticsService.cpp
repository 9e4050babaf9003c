/*
 * Collects posted analytics batches in one vector and hands out copies of it, so a caller can read
 * a result while further batches arrive. A request runs through collect(), which checks the body
 * before taking the lock, then appends and trims under a single lock. Public methods that touch
 * the batches or the limit take mutex_ themselves, while keepNewestBatches() relies on its caller
 * for it.
 */
#include "tools/standin-server/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include "tools/standin-server/Server.h"

namespace standin {

AnalyticsService::AnalyticsService() = default;

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::registerRoutes(Server& server) {
    server.setRoute(kPath, [this](const Request& request) { return collect(request); });
}

std::vector<AnalyticsBatch> AnalyticsService::batches() const {
    std::scoped_lock lock(mutex_);
    return batches_;
}

std::vector<fnd::Value> AnalyticsService::hits() const {
    std::scoped_lock lock(mutex_);
    std::vector<fnd::Value> all;
    for (const auto& batch : batches_) {
        all.insert(all.end(), batch.hits.begin(), batch.hits.end());
    }
    return all;
}

void AnalyticsService::clear() {
    std::scoped_lock lock(mutex_);
    batches_.clear();
}

std::size_t AnalyticsService::batchLimit() const {
    std::scoped_lock lock(mutex_);
    return batchLimit_;
}

void AnalyticsService::setBatchLimit(std::size_t limit) {
    std::scoped_lock lock(mutex_);
    batchLimit_ = limit;
    keepNewestBatches();
}

void AnalyticsService::keepNewestBatches() {
    if (batches_.size() > batchLimit_) {
        // The size check keeps the end of the erased range inside the vector: with 1001 batches
        // and a limit of 1000 one goes from the front, with a limit of 0 all go.
        batches_.erase(batches_.begin(), batches_.end() - static_cast<std::ptrdiff_t>(batchLimit_));
    }
}

Reply AnalyticsService::collect(const Request& request) {
    const auto body = fnd::parseJson(request.body);
    const fnd::Value* hits = body ? fnd::member(*body, "hits") : nullptr;
    // An empty "hits" list passes, since all_of is true for no elements: the batch is kept and
    // answers 0 received.
    if (request.method != "POST" || !hits || !hits->is_array() ||
        !std::all_of(hits->begin(), hits->end(), [](const fnd::Value& hit) { return hit.is_object(); })) {
        return {400, fnd::toJson({{"error", "expected a POSTed batch {\"client_id\", \"hits\": [...]}"}})};
    }
    AnalyticsBatch batch{fnd::textForKey(*body, "client_id"), {hits->begin(), hits->end()}};
    const std::size_t received = batch.hits.size();
    {
        std::scoped_lock lock(mutex_);
        batches_.push_back(std::move(batch));
        keepNewestBatches();
    }
    return {200, fnd::toJson({{"received", received}})};
}

} // namespace standin
