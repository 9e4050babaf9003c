#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"

class Status;
class User;

// The reply to a session operation: its status, the session token and the account.
class Session {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Session> initWithDictionary(const KRDataRow& dictionary);

    const std::shared_ptr<Status>& status() const { return status_; }
    void setStatus(std::shared_ptr<Status> status);
    const std::shared_ptr<User>& user() const { return user_; }
    void setUser(std::shared_ptr<User> user);
    const std::optional<std::string>& token() const { return token_; }
    void setToken(std::optional<std::string> token);

private:
    std::shared_ptr<Status> status_;
    std::shared_ptr<User> user_;
    std::optional<std::string> token_;
};
