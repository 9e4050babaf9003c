#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRApplicationServices.h"
#include "Classes/server/KestalAPIMemberAddMemberOperation.h"
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"
#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"
#include "Classes/server/KestalAPISessionAuthUserOperation.h"
#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"
#include "Classes/server/KestalAPISessionTokenDelegate.h"

namespace velmora::test {

// Answers every session and member callback and keeps them in order, by the
// callback's name ("sessionCheckTokenSucceeded(none)" for a check without
// result), with the last result handed over. Main thread.
class RecordingSessionDelegate : public KestalAPISessionTokenDelegate,
                                 public KestalAPISessionAuthUserDelegate,
                                 public KestalAPISessionPurgeTokenDelegate,
                                 public KestalAPIMemberAddMemberDelegate,
                                 public KestalAPIMemberUpdateAccountDelegate,
                                 public KestalAPIMemberResetPasswordDelegate {
public:
    // Whether a new token is stored as "tl_token", as the application
    // delegate does.
    explicit RecordingSessionDelegate(bool storesNewTokens = false) : storesNewTokens_(storesNewTokens) {}

    void sessionGetTokenSucceeded(const std::string& token) override;
    void sessionCheckTokenSucceeded(const std::optional<KestalAPIResult>& result) override;
    void sessionCheckTokenFailed() override;
    void sessionAuthUserSucceeded(const KestalAPIResult& result) override;
    void sessionAuthUserFailed() override;
    void sessionPurgeTokenSucceeded() override;
    void memberAddMemberSucceeded(const KestalAPIResult& result) override;
    void memberAddMemberFailed() override;
    void memberUpdateAccountSucceeded(const KestalAPIResult& result) override;
    void memberUpdateAccountFailed() override;
    void memberResetPasswordSucceeded(const KestalAPIResult& result) override;
    void memberResetPasswordFailed() override;

    // Callback names, and the alerts of RecordingApplicationServices that
    // share this timeline ("alert: <message>").
    std::vector<std::string> events;
    std::vector<std::string> tokens;
    std::optional<KestalAPIResult> lastResult;

private:
    void record(std::string event, std::optional<KestalAPIResult> result = std::nullopt);
    bool storesNewTokens_;
};

// The application delegate's services as the server client sees them:
// records alerts and server messages, answers a push token set by the test,
// and has new tokens after an invalid one received (and stored) by a delegate
// of its own.
class RecordingApplicationServices : public KRApplicationServices {
public:
    struct Alert {
        std::string title;
        std::string message;
        std::string button;
    };
    struct Message {
        std::string title;
        std::string message;
        std::vector<MessageAction> actions;
    };

    RecordingApplicationServices();

    void showAlert(const std::string& title, const std::string& message, const std::string& button) override;
    void startSessionTokenFetch() override;
    std::shared_ptr<KestalAPISessionTokenDelegate> sessionTokenDelegate() override { return tokenDelegate; }
    std::optional<std::string> pushNotificationDeviceToken() override { return pushToken; }
    void dispatchAlertMessage(const std::string& title, const std::string& message,
                              const std::vector<MessageAction>& actions) override;

    std::vector<Alert> alerts;
    std::vector<Message> messages;
    int tokenFetches = 0;
    std::optional<std::string> pushToken;
    std::shared_ptr<RecordingSessionDelegate> tokenDelegate;
    // Where alerts are also noted, so that tests see them beside callbacks.
    std::vector<std::string>* timeline = nullptr;
};

} // namespace velmora::test
