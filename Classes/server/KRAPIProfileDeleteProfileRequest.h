/*
 * Declares the request that deletes a profile by its id, and the delegate that hears the outcome.
 * The request keeps the id alone, so the KRProfile need not outlive the call that queues it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRAPIJSONRequest.h"

class KRProfile;

class KRAPIProfileDeleteProfileRequestDelegate {
public:
    virtual ~KRAPIProfileDeleteProfileRequestDelegate() = default;
    // Both callbacks have empty bodies, so a delegate overrides just what it needs.
    virtual void deleteProfileSucceeded() {}
    virtual void deleteProfileFailed() {}
};

// Deletes a profile of the signed-in account. The reply is not read: any
// reply counts as done.
class KRAPIProfileDeleteProfileRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIProfileDeleteProfileRequest>
    requestWithProfile(const std::shared_ptr<KRProfile>& profile,
                       const std::shared_ptr<KRAPIProfileDeleteProfileRequestDelegate>& delegate);

    std::uint64_t profileID() const { return profileID_; }
    void setProfileID(std::uint64_t profileID) { profileID_ = profileID; }

protected:
    void main() override;

private:
    std::uint64_t profileID_ = 0;
};
