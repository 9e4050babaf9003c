/*
 * Empties the disk cache before it asks for a new session token, and asks even when there is no
 * AppDelegate.
 */
#include "Classes/settings/SessionRestartAfterPurge.h"

#include "Classes/server/KRAPI.h"
#include "Classes/server/KRApplicationServices.h"
#include "Classes/shell/AppDelegate.h"

void SessionRestartAfterPurge::sessionPurgeTokenSucceeded() {
    if (const auto app = AppDelegate::sharedDelegate()) {
        app->resetDiskCache();
    }
    KRAPI::sharedKRAPI()->sessionGetTokenDelegate(KRApplicationServices::current()->sessionTokenDelegate());
}
