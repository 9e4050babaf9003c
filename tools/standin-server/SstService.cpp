/*
 * Answers the sst getDates route with a JSON list of day names worked out from the system clock at
 * each request, so the list moves on at midnight UTC with nothing stored.
 */
#include "tools/standin-server/SstService.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr int kSstDayCount = 3;

std::string sstDayText(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace

void SstService::registerRoutes(Server& server) {
    server.setRoute(restPath("sst", "getDates"),
                    [this](const Request& request) { return getDates(request); });
}

Reply SstService::getDates(const Request&) {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    nlohmann::json dates = nlohmann::json::array();
    // Counting down puts the oldest day first: on 10 March the steps 3, 2 and 1 give 7, 8 and 9
    // March, and today is left out.
    for (int back = kSstDayCount; back >= 1; --back) {
        dates.push_back(sstDayText(today - std::chrono::days(back)));
    }
    Reply reply;
    reply.body = nlohmann::json{{"dates", dates}}.dump();
    return reply;
}

} // namespace standin
