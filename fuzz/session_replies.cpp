// Replies of the session and member services, read by the operations that
// asked for them: the token, the user record with its advertising flags and
// server messages, the account's alert devices, the status of a sign-up or a
// password reset. The operations run as the queue runs them, except that
// their replies come from the input instead of a server.
//
// Input: the first byte picks the operation; the rest holds its replies in
// the order the operation asks, separated by the byte 0x1E (which a JSON
// text cannot hold). An operation that asks for more replies than there are
// gets none, as without a network.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/server/KRAPI.h"
#include "Classes/server/KestalAPIMemberAddMemberOperation.h"
#include "Classes/server/KestalAPIMemberResetPasswordOperation.h"
#include "Classes/server/KestalAPIMemberUpdateAccountOperation.h"
#include "Classes/server/KestalAPISessionAuthUserOperation.h"
#include "Classes/server/KestalAPISessionCheckTokenOperation.h"
#include "Classes/server/KestalAPISessionGetTokenOperation.h"
#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/SettingsSuite.h"

namespace {

constexpr char kReplySeparator = '\x1e';
constexpr const char* kNoNetworkReply =
    R"({"status":{"status_code":-1,"status_message":"No network connection."}})";

volatile std::size_t sessionSink = 0;

template <typename Operation> class ReplayedOperation final : public Operation {
public:
    template <typename... Arguments>
    ReplayedOperation(fnd::Passkey key, std::vector<std::string> replies, Arguments&&... arguments)
        : Operation(key, std::forward<Arguments>(arguments)...), replies_(std::move(replies)) {}

    void run() {
        // A push token makes a signed-in check register it; a constant one
        // is registered as a secret only once.
        this->setPushNotificationDeviceToken("fuzz-push-token");
        const std::int64_t code = this->invokeAPIRequest();
        this->invokeFinishAction(code);
        const KestalAPIResult result = this->userResult();
        sessionSink = result.username.value_or("").size() + this->status_message().value_or("").size() +
                      this->messageButtonsArray().size();
    }

protected:
    std::string copyRequestFromURLString(const std::string&) override {
        return next_ < replies_.size() ? replies_[next_++] : std::string(kNoNetworkReply);
    }

private:
    std::vector<std::string> replies_;
    std::size_t next_ = 0;
};

template <typename Operation, typename... Arguments>
std::shared_ptr<ReplayedOperation<Operation>> replayed(std::vector<std::string> replies,
                                                       Arguments&&... arguments) {
    return fnd::make<ReplayedOperation<Operation>>(std::move(replies), std::forward<Arguments>(arguments)...);
}

std::vector<std::string> splitReplies(std::string_view text) {
    std::vector<std::string> replies;
    for (;;) {
        const std::size_t separator = text.find(kReplySeparator);
        replies.emplace_back(text.substr(0, separator));
        if (separator == std::string_view::npos) {
            return replies;
        }
        text.remove_prefix(separator + 1);
    }
}

void runOperation(unsigned char choice, std::vector<std::string> replies) {
    const std::optional<std::string> token = "fuzz-session-token";
    switch (choice % 7) {
    case 0:
        replayed<KestalAPISessionGetTokenOperation>(std::move(replies),
                                                    std::shared_ptr<KestalAPISessionTokenDelegate>())
            ->run();
        break;
    case 1:
        replayed<KestalAPISessionCheckTokenOperation>(std::move(replies), token,
                                                      std::shared_ptr<KestalAPISessionTokenDelegate>())
            ->run();
        break;
    case 2: {
        auto operation = replayed<KestalAPISessionAuthUserOperation>(
            std::move(replies), token, std::shared_ptr<KestalAPISessionAuthUserDelegate>());
        operation->setUsername("rider@example.org");
        operation->setPassword("fuzz-password");
        operation->run();
        break;
    }
    case 3:
        replayed<KestalAPISessionPurgeTokenOperation>(std::move(replies), token,
                                                      std::shared_ptr<KestalAPISessionPurgeTokenDelegate>())
            ->run();
        break;
    case 4: {
        auto operation = replayed<KestalAPIMemberAddMemberOperation>(
            std::move(replies), token, std::shared_ptr<KestalAPIMemberAddMemberDelegate>());
        operation->setEmail("rider@example.org");
        operation->setPassword("fuzz-password");
        operation->run();
        break;
    }
    case 5: {
        auto operation = replayed<KestalAPIMemberResetPasswordOperation>(
            std::move(replies), token, std::shared_ptr<KestalAPIMemberResetPasswordDelegate>());
        operation->setEmail("rider@example.org");
        operation->run();
        break;
    }
    default: {
        auto operation = replayed<KestalAPIMemberUpdateAccountOperation>(
            std::move(replies), token, std::shared_ptr<KestalAPIMemberUpdateAccountDelegate>());
        operation->setEmail("rider@example.org");
        operation->setPassword("fuzz-password");
        operation->setAnewEmail("new@example.org");
        operation->setAnewPassword("new-fuzz-password");
        operation->run();
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Each input starts from the same settings: a message handed over by an
    // earlier input would otherwise not be handed over again.
    KRAPI::userDefaults()->removeObjectForKey("deliveredMessagesArray");
    runOperation(data[0], splitReplies(velmora::fuzz::textOf(data + 1, size - 1)));
    velmora::fuzz::finishInput();
    return 0;
}
