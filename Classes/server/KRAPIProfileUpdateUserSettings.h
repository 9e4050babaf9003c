/*
 * Declares the request that saves the unit choices and the delegate that hears how it ended; the
 * factory fills the texts, which callers can then only read.
 */
#pragma once

#include <memory>
#include <string>

#include "Classes/server/KRAPIJSONRequest.h"

// Both callbacks have empty bodies, so a listener overrides just the ones it needs.
class KRAPIProfileUpdateUserSettingsDelegate {
public:
    virtual ~KRAPIProfileUpdateUserSettingsDelegate() = default;
    virtual void updateUserSettingsSucceeded() {}
    virtual void updateUserSettingsFailed() {}
};

// Stores the user's distance, wind and temperature units (the server's words)
// on the server. The reply is not read.
class KRAPIProfileUpdateUserSettings : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIProfileUpdateUserSettings>
    updateUserSettings(std::string unitsDistance, std::string unitsSpeed, std::string unitsTemp,
                       const std::shared_ptr<KRAPIProfileUpdateUserSettingsDelegate>& delegate);

    const std::string& unitsDistance() const { return unitsDistance_; }
    const std::string& unitsSpeed() const { return unitsSpeed_; }
    const std::string& unitsTemp() const { return unitsTemp_; }

protected:
    void main() override;

private:
    // The three texts go out exactly as given: nothing here checks them against a list of known
    // units.
    std::string unitsDistance_;
    std::string unitsSpeed_;
    std::string unitsTemp_;
};
