#pragma once

#include <cstdint>
#include <string>

// While a claim on a report row lives, no other upload in this process sends
// that row: a second claim on it waits until the first is released. The
// composer's own upload and the sender of unsent reports may reach the same
// row together, and a server without de-duplication would keep both copies.
// Any thread.
class ReportUploadClaim {
public:
    // Waits while another claim holds the row `internalId` of the database
    // file `databasePath`.
    ReportUploadClaim(std::string databasePath, std::int64_t internalId);
    ~ReportUploadClaim();
    ReportUploadClaim(const ReportUploadClaim&) = delete;
    ReportUploadClaim& operator=(const ReportUploadClaim&) = delete;

private:
    std::string databasePath_;
    std::int64_t internalId_;
};
