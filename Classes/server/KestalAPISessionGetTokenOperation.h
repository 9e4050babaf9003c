#pragma once

#include <memory>

#include "Classes/server/KestalAPISessionOperation.h"
#include "Classes/server/KestalAPISessionTokenDelegate.h"

// Asks the server for a new anonymous session token. The delegate hears of
// the token and then of a check result holding only the access level; when
// no token could be had, of a check result without value.
class KestalAPISessionGetTokenOperation : public KestalAPISessionOperation {
public:
    // A missing delegate is reported.
    static std::shared_ptr<KestalAPISessionGetTokenOperation>
    initWithDelegate(const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate);
    KestalAPISessionGetTokenOperation(fnd::Passkey key,
                                      const std::shared_ptr<KestalAPISessionTokenDelegate>& delegate);

protected:
    std::int64_t invokeAPIRequest() override;
    void invokeFinishAction(std::int64_t code) override;
    void invokeCancelAction() override;

private:
    std::weak_ptr<KestalAPISessionTokenDelegate> delegate_;
};
