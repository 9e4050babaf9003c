#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPISessionOperation.h"
#include "Classes/server/KestalAPISessionTokenDelegate.h"

// Checks a stored session token: brings the user record of its session, and
// for an account registers the push token and fetches this phone's alert
// device. A token the server refuses ends in sessionCheckTokenFailed; a
// server out of reach, or one whose reply is no answer (an error page, a
// broken body), in sessionCheckTokenSucceeded without result, changing no
// setting.
class KestalAPISessionCheckTokenOperation : public KestalAPISessionOperation {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPISessionCheckTokenOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate);
    KestalAPISessionCheckTokenOperation(fnd::Passkey key, std::optional<std::string> token,
                                        const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate);

protected:
    std::int64_t invokeAPIRequest() override;
    void invokeFinishAction(std::int64_t code) override;
    void invokeCancelAction() override;

private:
    static bool isUnanswered(std::int64_t code);

    std::weak_ptr<KestalAPISessionTokenDelegate> delegate_;
};
