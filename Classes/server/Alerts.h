#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRDataRow.h"

class Alert;
class Status;

// The account's wind alerts and the reply's status.
class Alerts {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Alerts> initWithDictionary(const KRDataRow& dictionary);

    const std::vector<std::shared_ptr<Alert>>& alerts() const { return alerts_; }
    void setAlerts(std::vector<std::shared_ptr<Alert>> alerts);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::vector<std::shared_ptr<Alert>> alerts_;
    std::shared_ptr<Status> status_;
};
