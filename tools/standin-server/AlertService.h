#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;
class SpotCatalog;
struct AlertRule;

// The "alert" service: the wind alerts and alert devices of a signed-in
// account. Alerts are exchanged in the server's form (thresholds in whole
// miles per hour, days 0 to 6 from Sunday, directions 0 to 15 from north,
// times "HH:mm:ss", frequency in minutes). "active" is worked out from the
// spot's latest reading whenever an alert is read.
//
// Every method needs a signed-in session; an alert or spot the account does
// not have is status 11, a missing or malformed field 12.
class AlertService : public SignedInService {
public:
    AlertService(std::shared_ptr<const SpotCatalog> spots, std::shared_ptr<AccountStore> accounts);
    ~AlertService() override;

    void registerRoutes(Server& server) override;

    // device_type_ids (optional): "alerts": the alerts that go to a device of
    // those types, each as the client reads it.
    Reply getAlerts(const Request& request);
    // spot_id, profile_id and the alert form: answers the new "alert_id".
    Reply addAlert(const Request& request);
    // alert_id and the fields of the form that change.
    Reply updateAlert(const Request& request);
    Reply deleteAlert(const Request& request);
    // alert_id, enabled ("true" or "false").
    Reply changeAlertStatus(const Request& request);
    // "alert_devices": [{"id", "alert_device_id", "type", "name", "address",
    // "alerts_enabled", "max_message_count", "message_count"}].
    Reply getAlertDevices(const Request& request);
    // iphone_token (the phone's push token), units_wind (kph, kts, mps or
    // mph): this phone becomes an alert device of the account, taking the
    // first phone without push token or a new device. A token registered
    // before keeps its device and takes the new unit.
    Reply registerIPhoneToken(const Request& request);
    // iphone_token: the device keeps its alerts but receives no pushes. A
    // guest, or a token no device holds, has nothing to unregister.
    Reply unregisterIPhoneToken(const Request& request);

    // The server form of an alert as getAlerts answers it.
    nlohmann::json alertJson(const AlertRule& alert, double now) const;
};

} // namespace standin
