#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace velmora::test {

// Collects every DebugOutput report made while it lives (from any thread).
class ReportRecorder {
public:
    struct Report {
        std::string title;
        std::string report;
    };

    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    std::vector<Report> reports() const;
    std::size_t count() const;
    // Reports whose text holds `fragment`.
    std::size_t countContaining(const std::string& fragment) const;
    void clear();

private:
    mutable std::mutex lock_;
    std::vector<Report> reports_;
};

} // namespace velmora::test
