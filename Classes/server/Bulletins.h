#pragma once

#include <memory>
#include <vector>

#include "Classes/server/KRDataRow.h"

class Bulletin;
class Status;

// Weather bulletins (watches and warnings) and the reply's status.
class Bulletins {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Bulletins> initWithDictionary(const KRDataRow& dictionary);

    const std::vector<std::shared_ptr<Bulletin>>& bulletins() const { return bulletins_; }
    void setBulletins(std::vector<std::shared_ptr<Bulletin>> bulletins);
    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);

private:
    std::vector<std::shared_ptr<Bulletin>> bulletins_;
    std::shared_ptr<Status> status_;
};
