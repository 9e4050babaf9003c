#pragma once

#include "Classes/server/KestalAPISessionPurgeTokenOperation.h"

// The screens a sign-out ends on: whether or not the server took the purge,
// the disk cache is emptied (it holds the account's answers) and the device
// starts over with a new anonymous session. Main thread only.
class SessionRestartAfterPurge : public KestalAPISessionPurgeTokenDelegate {
public:
    void sessionPurgeTokenSucceeded() final;
};
