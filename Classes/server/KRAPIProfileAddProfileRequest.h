#pragma once

#include <memory>
#include <string>

#include "Classes/server/KRAPIJSONRequest.h"

class KRAPIProfileAddProfileRequestDelegate {
public:
    virtual ~KRAPIProfileAddProfileRequestDelegate() = default;
    virtual void addProfileSucceeded() {}
    virtual void addProfileFailed() {}
};

// Creates a profile of the signed-in account. The reply is not read: any
// reply counts as done.
class KRAPIProfileAddProfileRequest : public KRAPIJSONRequest {
public:
    using KRAPIJSONRequest::KRAPIJSONRequest;
    static std::shared_ptr<KRAPIProfileAddProfileRequest>
    requestWithProfileName(std::string profileName,
                           const std::shared_ptr<KRAPIProfileAddProfileRequestDelegate>& delegate);

    const std::string& profileName() const { return profileName_; }
    void setProfileName(std::string name) { profileName_ = std::move(name); }

protected:
    void main() override;

private:
    std::string profileName_;
};
