#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRDataRow.h"

class AlertDevice;
class Status;

// The devices that receive the account's alerts, and the reply's status.
class AlertDevices {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<AlertDevices> initWithDictionary(const KRDataRow& dictionary);

    const std::vector<std::shared_ptr<AlertDevice>>& alert_devices() const { return alert_devices_; }
    void setAlert_devices(std::vector<std::shared_ptr<AlertDevice>> alert_devices);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::vector<std::shared_ptr<AlertDevice>> alert_devices_;
    std::shared_ptr<Status> status_;
};
