#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRDataRow.h"

class Profile;
class Status;

// The reply to a profile list: its status and the account's profiles.
class Profiles {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Profiles> initWithDictionary(const KRDataRow& dictionary);

    const std::vector<std::shared_ptr<Profile>>& profiles() const { return profiles_; }
    void setProfiles(std::vector<std::shared_ptr<Profile>> profiles);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::vector<std::shared_ptr<Profile>> profiles_;
    std::shared_ptr<Status> status_;
};
