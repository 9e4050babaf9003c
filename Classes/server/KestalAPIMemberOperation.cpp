/*
 * Turns the status code of an account operation into one success or failure callback on the main
 * thread, with an alert before the failure where one applies. Subclasses supply the table of
 * refusals, the test for success and the result that is handed over.
 */
#include "Classes/server/KestalAPIMemberOperation.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/server/DebugOutput.h"

void KestalAPIMemberOperation::reportMissing(const std::optional<std::string>& token, bool hasDelegate) {
    if (!token) {
        KR_REPORT_ASSERT("");
    }
    if (!hasDelegate) {
        KR_REPORT_ASSERT("");
    }
}

std::int64_t KestalAPIMemberOperation::statusOfReply(const fnd::Value& reply, const char* errorText) {
    const std::int64_t code = getStatusCode(reply);
    if (code == kStatusSuccess) {
        setStatusMessage(statusMessageOf(reply));
    } else if (code != kStatusNoNetwork) {
        KR_REPORT_STATUS(code, "%@", errorText);
    }
    return code;
}

KestalAPIResult KestalAPIMemberOperation::successResult() const {
    KestalAPIResult result;
    result.statusMessage = status_message();
    return result;
}

// The codes in the subclass's table count as valid besides those the session operation accepts, so
// a new refusal needs only its table entry.
bool KestalAPIMemberOperation::validStatusCode(std::int64_t code) const {
    const auto answers = refusals();
    return std::any_of(answers.begin(), answers.end(),
                       [code](const Refusal& refusal) { return refusal.code == code; }) ||
           KestalAPISessionOperation::validStatusCode(code);
}

void KestalAPIMemberOperation::invokeFinishAction(std::int64_t code) {
    if (isSuccess(code)) {
        performOnMain([&] { tellSucceeded(); });
        return;
    }
    const auto answers = refusals();
    const auto refusal = std::find_if(answers.begin(), answers.end(),
                                      [code](const Refusal& answer) { return answer.code == code; });
    if (refusal != answers.end()) {
        // A refusal without a message fails silently: being in the table, it also keeps the
        // general failure message below from showing.
        if (refusal->message != nullptr) {
            showAlert(refusal->title, refusal->message);
        }
    } else if (const char* message = untoldFailureMessage()) {
        showAlert(kSignUpErrorTitle, message);
    }
    reportFailure();
}

// Cancelling tells the delegate of a failure but shows no alert.
void KestalAPIMemberOperation::invokeCancelAction() {
    reportFailure();
}

void KestalAPIMemberOperation::reportFailure() {
    performOnMain([&] { tellFailed(); });
}
