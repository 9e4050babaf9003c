#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRDataRow.h"

class AlertRecord;
class Status;

// The alert messages the server has sent, and the reply's status.
class AlertRecords {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<AlertRecords> initWithDictionary(const KRDataRow& dictionary);

    const std::vector<std::shared_ptr<AlertRecord>>& alert_records() const { return alert_records_; }
    void setAlert_records(std::vector<std::shared_ptr<AlertRecord>> alert_records);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::vector<std::shared_ptr<AlertRecord>> alert_records_;
    std::shared_ptr<Status> status_;
};
