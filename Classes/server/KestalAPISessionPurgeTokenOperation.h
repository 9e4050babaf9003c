#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KestalAPISessionOperation.h"

// Receives the end of a sign-out (the settings screen and the settings
// wizard). Runs on the main thread while the operation waits.
class KestalAPISessionPurgeTokenDelegate {
public:
    virtual ~KestalAPISessionPurgeTokenDelegate() = default;

    virtual void sessionPurgeTokenSucceeded() {}
};

// Signs out: unregisters this phone's push token, then gives the session
// token up. The delegate hears of the end whatever the server answered, as
// the phone is signed out either way. The operation holds its delegate until
// then: the delegate finishes the sign-out (a new anonymous session), which
// must happen even when the screen that started it has been closed.
class KestalAPISessionPurgeTokenOperation : public KestalAPISessionOperation {
public:
    // A missing token or delegate is reported; the operation is made anyway.
    static std::shared_ptr<KestalAPISessionPurgeTokenOperation>
    initWithToken(std::optional<std::string> token,
                  const std::shared_ptr<KestalAPISessionPurgeTokenDelegate>& delegate);
    KestalAPISessionPurgeTokenOperation(fnd::Passkey key, std::optional<std::string> token,
                                        const std::shared_ptr<KestalAPISessionPurgeTokenDelegate>& delegate);

protected:
    std::int64_t invokeAPIRequest() override;
    void invokeFinishAction(std::int64_t code) override;
    void invokeCancelAction() override;

private:
    // Let go of on the main thread, once the end has been reported.
    std::shared_ptr<KestalAPISessionPurgeTokenDelegate> delegate_;
};
