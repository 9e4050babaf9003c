#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/server/KRAPIJSONRequest.h"

class KRProfile;

class KRAPIProfileUpdateProfileRequestDelegate {
public:
    virtual ~KRAPIProfileUpdateProfileRequestDelegate() = default;
    virtual void updateProfileSucceeded() {}
    virtual void updateProfileFailed() {}
};

// Renames a profile of the signed-in account. The reply is not read: any
// reply counts as done.
class KRAPIProfileUpdateProfileRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    // Takes the profile's id and its (new) name.
    static std::shared_ptr<KRAPIProfileUpdateProfileRequest>
    requestWithProfile(const std::shared_ptr<KRProfile>& profile,
                       const std::shared_ptr<KRAPIProfileUpdateProfileRequestDelegate>& delegate);

    const std::string& profileName() const { return profileName_; }
    void setProfileName(std::string name) { profileName_ = std::move(name); }
    std::uint64_t profileID() const { return profileID_; }
    void setProfileID(std::uint64_t profileID) { profileID_ = profileID; }

protected:
    void main() override;

private:
    std::string profileName_;
    std::uint64_t profileID_ = 0;
};
