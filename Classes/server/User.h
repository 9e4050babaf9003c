/*
 * Holds a session's account fields in memory behind plain accessors. initWithDictionary() creates
 * and fills a record in one go, and the setters can change it afterwards; they neither check a
 * value nor save it anywhere. The members have no lock, so threads that share a record must
 * arrange their own order.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"
#include "platform/foundation/Value.h"

// The account of a session; an anonymous session has access level 0.
class User {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<User> initWithDictionary(const KRDataRow& dictionary);

    // The reference points into the record: it must not outlive it, and it shows the new value
    // after setUsername().
    const std::optional<std::string>& username() const { return username_; }
    void setUsername(std::optional<std::string> username);
    const std::optional<std::string>& emailAddress() const { return emailAddress_; }
    void setEmailAddress(std::optional<std::string> emailAddress);
    const std::optional<std::string>& zipCode() const { return zipCode_; }
    void setZipCode(std::optional<std::string> zipCode);
    std::int64_t activeProfileId() const { return activeProfileId_; }
    void setActiveProfileId(std::int64_t activeProfileId) { activeProfileId_ = activeProfileId; }
    std::int64_t accessLevel() const { return accessLevel_; }
    void setAccessLevel(std::int64_t accessLevel) { accessLevel_ = accessLevel; }
    // Copy the pointer to keep the present messages past a later setMessages().
    const std::shared_ptr<const fnd::Value>& messages() const { return messages_; }
    void setMessages(std::shared_ptr<const fnd::Value> messages);
    bool showAds() const { return showAds_; }
    void setShowAds(bool showAds) { showAds_ = showAds; }
    bool showAdsToggle() const { return showAdsToggle_; }
    void setShowAdsToggle(bool showAdsToggle) { showAdsToggle_ = showAdsToggle; }
    std::int64_t memberId() const { return memberId_; }
    void setMemberId(std::int64_t memberId) { memberId_ = memberId; }
    std::int64_t defaultAdsToggleState() const { return defaultAdsToggleState_; }
    void setDefaultAdsToggleState(std::int64_t defaultAdsToggleState) {
        defaultAdsToggleState_ = defaultAdsToggleState;
    }

private:
    // An absent text is distinct from an empty one.
    std::optional<std::string> username_;
    std::optional<std::string> emailAddress_;
    std::optional<std::string> zipCode_;
    // Numbers and flags have no absent state, so a field that was not read looks the same as one
    // read as 0 or false.
    std::int64_t activeProfileId_ = 0;
    std::int64_t accessLevel_ = 0;
    std::shared_ptr<const fnd::Value> messages_;
    bool showAds_ = false;
    bool showAdsToggle_ = false;
    std::int64_t memberId_ = 0;
    std::int64_t defaultAdsToggleState_ = 0;
};
