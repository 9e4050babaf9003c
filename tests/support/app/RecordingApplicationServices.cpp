/*
 * Records what the server client reports, so that tests can compare callbacks, tokens and results
 * afterwards. Each session and member callback ends in record(), while the services object keeps
 * alerts and messages in lists of its own. When its timeline points at a delegate's events, alerts
 * and callbacks land in one list in the order they happened.
 */
#include "support/app/RecordingApplicationServices.h"

#include <nlohmann/json.hpp>

#include "Classes/server/KRAPI.h"

namespace velmora::test {

void RecordingSessionDelegate::record(std::string event, std::optional<KestalAPIResult> result) {
    events.push_back(std::move(event));
    // A callback without a result leaves the earlier one in place: after a success and then a
    // failure, lastResult still holds the success.
    if (result) {
        lastResult = std::move(result);
    }
}

void RecordingSessionDelegate::sessionGetTokenSucceeded(const std::string& token) {
    tokens.push_back(token);
    // The setting is written before the event is recorded, so a test that waits for the event
    // finds the token already stored.
    if (storesNewTokens_) {
        KRAPI::sharedKRAPI()->saveSettingsValue(token, "tl_token");
    }
    record("sessionGetTokenSucceeded");
}

void RecordingSessionDelegate::sessionCheckTokenSucceeded(const std::optional<KestalAPIResult>& result) {
    record(result ? "sessionCheckTokenSucceeded" : "sessionCheckTokenSucceeded(none)", result);
}

void RecordingSessionDelegate::sessionCheckTokenFailed() {
    record("sessionCheckTokenFailed");
}

void RecordingSessionDelegate::sessionAuthUserSucceeded(const KestalAPIResult& result) {
    record("sessionAuthUserSucceeded", result);
}

void RecordingSessionDelegate::sessionAuthUserFailed() {
    record("sessionAuthUserFailed");
}

void RecordingSessionDelegate::sessionPurgeTokenSucceeded() {
    record("sessionPurgeTokenSucceeded");
}

void RecordingSessionDelegate::memberAddMemberSucceeded(const KestalAPIResult& result) {
    record("memberAddMemberSucceeded", result);
}

void RecordingSessionDelegate::memberAddMemberFailed() {
    record("memberAddMemberFailed");
}

void RecordingSessionDelegate::memberUpdateAccountSucceeded(const KestalAPIResult& result) {
    record("memberUpdateAccountSucceeded", result);
}

void RecordingSessionDelegate::memberUpdateAccountFailed() {
    record("memberUpdateAccountFailed");
}

void RecordingSessionDelegate::memberResetPasswordSucceeded(const KestalAPIResult& result) {
    record("memberResetPasswordSucceeded", result);
}

void RecordingSessionDelegate::memberResetPasswordFailed() {
    record("memberResetPasswordFailed");
}

// Passing true makes this delegate store the tokens it receives, so a refetch replaces the
// "tl_token" setting without help from the test.
RecordingApplicationServices::RecordingApplicationServices()
    : tokenDelegate(std::make_shared<RecordingSessionDelegate>(true)) {}

void RecordingApplicationServices::showAlert(const std::string& title, const std::string& message,
                                             const std::string& button) {
    alerts.push_back({title, message, button});
    // The timeline is borrowed and null by default; its list must outlive every alert shown while
    // it is set.
    if (timeline) {
        timeline->push_back("alert: " + message);
    }
}

void RecordingApplicationServices::startSessionTokenFetch() {
    ++tokenFetches;
    // The base class still does its own work, so counting a fetch does not suppress it.
    KRApplicationServices::startSessionTokenFetch();
}

void RecordingApplicationServices::dispatchAlertMessage(const std::string& title, const std::string& message,
                                                        const std::vector<MessageAction>& actions) {
    // Server messages are kept only here and do not appear in the timeline.
    messages.push_back({title, message, actions});
}

} // namespace velmora::test
