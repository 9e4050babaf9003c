#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAPIProfileGetProfilesRequest;
class KRProfile;

class KRAPIProfileGetProfilesRequestDelegate {
public:
    virtual ~KRAPIProfileGetProfilesRequestDelegate() = default;
    virtual void profileListRequestSucceeded(KRAPIProfileGetProfilesRequest&) {}
    virtual void profileListRequestFailed() {}
};

// The profiles of the signed-in account, in the server's order.
class KRAPIProfileGetProfilesRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIProfileGetProfilesRequest>
    requestWithDelegate(const std::shared_ptr<KRAPIProfileGetProfilesRequestDelegate>& delegate);

    // Empty unless the reply had status 0; unreadable entries are reported
    // and left out.
    const std::vector<std::shared_ptr<KRProfile>>& receivedProfiles() const { return receivedProfiles_; }
    // Whether the reply had status 0 and a list of profiles, which may be
    // empty; an error status or a reply without the list has none.
    bool hasProfileList() const { return hasProfileList_; }

protected:
    void main() override;
    void requestFinished() override;

private:
    void readProfiles();

    std::vector<std::shared_ptr<KRProfile>> receivedProfiles_;
    bool hasProfileList_ = false;
};
