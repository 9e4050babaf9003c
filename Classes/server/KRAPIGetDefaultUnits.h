#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAPIGetDefaultUnits;
class KRProfile;

class KRAPIGetDefaultUnitsDelegate {
public:
    virtual ~KRAPIGetDefaultUnitsDelegate() = default;
    virtual void profileListRequestSucceeded(KRAPIGetDefaultUnits&) {}
    virtual void profileListRequestFailed() {}
};

// Asks the profile service for the default units of a locale ("en-us").
class KRAPIGetDefaultUnits : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIGetDefaultUnits>
    requestWithLocale(std::optional<std::string> locale,
                      const std::shared_ptr<KRAPIGetDefaultUnitsDelegate>& delegate);

    const std::optional<std::string>& locale() const { return locale_; }
    void setLocale(std::optional<std::string> locale) { locale_ = std::move(locale); }
    // The server's unit words; none unless the reply had status 0.
    const std::optional<std::string>& unitsDistance() const { return unitsDistance_; }
    const std::optional<std::string>& unitsSpeed() const { return unitsSpeed_; }
    const std::optional<std::string>& unitsTemp() const { return unitsTemp_; }
    const std::optional<std::string>& unitsHeight() const { return unitsHeight_; }
    // Always empty once the reply has been read; kept for the callers.
    const std::vector<std::shared_ptr<KRProfile>>& receivedProfiles() const { return receivedProfiles_; }

protected:
    void main() override;
    void requestFinished() override;

private:
    std::optional<std::string> locale_;
    std::optional<std::string> unitsDistance_;
    std::optional<std::string> unitsSpeed_;
    std::optional<std::string> unitsTemp_;
    std::optional<std::string> unitsHeight_;
    std::vector<std::shared_ptr<KRProfile>> receivedProfiles_;
};
