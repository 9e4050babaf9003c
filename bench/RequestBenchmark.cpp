// The time from enqueuing a request to its callback on the main loop, for a
// loopback transfer and for a cache hit, against a bare libcurl transfer of
// the same address in the same run. A second baseline runs the bare transfer
// on a worker thread and hands the result back to the main loop, which every
// request must do: it tells the cost of that handoff apart from the cost of
// the request machinery itself.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRAPIJSONRequest.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/AppDirectories.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/CachePolicy.h"
#include "tools/standin-server/Server.h"

namespace {

constexpr const char* kPath = "/krengine/rest/bench/echo";

class BenchRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;

protected:
    void main() override {
        fnd::Value parameters = fnd::Value::object();
        setURLForService("krengine/rest/bench/", "echo", parameters);
        KRAPIJSONRequest::main();
    }
};

class Receiver {
public:
    void finished(BenchRequest&) { done = true; }
    void failed() { done = true; }
    bool done = false;
};

struct Environment {
    Environment() {
        fnd::MainLoop::main().bindToCurrentThread();
        fnd::AppDirectories::setHome(std::filesystem::temp_directory_path() / "velmora-request-benchmark");
        server.setReply(
            kPath, standin::Reply{.status = 200, .body = R"({"status":{"status_code":0},"data":[1,2,3]})"});
        server.start();
        fnd::AppConfig::setServerBaseAddress(server.baseAddress());
        // One request to learn the full address the machinery builds.
        address = run(net::CachePolicy::DoNotReadFromNorWriteToCache)->originalUrl();
    }

    std::shared_ptr<BenchRequest> run(net::CachePolicy policy) {
        auto receiver = std::make_shared<Receiver>();
        auto request = fnd::make<BenchRequest>();
        request->setCachePolicy(policy);
        request->setDelegate(receiver, &Receiver::finished, &Receiver::failed);
        KRAPI::sharedKRAPI()->enqueueAPIRequest(request);
        fnd::MainLoop::main().pumpUntil([&] { return receiver->done; });
        return request;
    }

    standin::Server server;
    std::string address;
};

Environment& environment() {
    static Environment instance;
    return instance;
}

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void bareTransfer(const std::string& address) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
}

void BM_BareCurlTransfer(benchmark::State& state) {
    const std::string address = environment().address;
    for (auto _ : state) {
        bareTransfer(address);
    }
}
BENCHMARK(BM_BareCurlTransfer)->UseRealTime();

void BM_BareCurlTransferOnWorker(benchmark::State& state) {
    const std::string address = environment().address;
    fnd::OperationQueue workers;
    workers.setMaxConcurrentOperationCount(8);
    for (auto _ : state) {
        std::atomic<bool> done = false;
        workers.addOperationWithBlock([&] {
            bareTransfer(address);
            fnd::MainLoop::main().post([&] { done = true; });
        });
        fnd::MainLoop::main().pumpUntil([&] { return done.load(); });
    }
}
BENCHMARK(BM_BareCurlTransferOnWorker)->UseRealTime();

void BM_RequestLoopbackTransfer(benchmark::State& state) {
    auto& env = environment();
    for (auto _ : state) {
        benchmark::DoNotOptimize(env.run(net::CachePolicy::DoNotReadFromNorWriteToCache));
    }
}
BENCHMARK(BM_RequestLoopbackTransfer)->UseRealTime();

void BM_RequestCacheHit(benchmark::State& state) {
    auto& env = environment();
    KRAPI::sharedKRAPI()->saveSettingsValue(6, "auto_refresh"); // a day: every later use is fresh
    env.run(net::CachePolicy::UseCacheIfFreshElseRevalidate);
    for (auto _ : state) {
        benchmark::DoNotOptimize(env.run(net::CachePolicy::UseCacheIfFreshElseRevalidate));
    }
    KRAPI::sharedKRAPI()->clearKRAPIRequestCache();
}
BENCHMARK(BM_RequestCacheHit)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
