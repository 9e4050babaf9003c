#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/ReplyScope.h"

namespace fnd {
class DispatchQueue;
}

// Makes the side menu's count of the profile menu's entries again when the
// account changes, since the count stored is the last account's: a guest's
// follows from the saved maps on the device, a member's from the saved items
// the server holds for the account, fetched off the main thread (meanwhile
// none is stored). A count fetched for an account that is no longer signed
// in is dropped. Main thread only.
class ProfileEntryRecount {
public:
    ProfileEntryRecount();

    // The user name of the account signed in; empty for a guest.
    static std::string signedInAccount();
    // Recounts when the account signed in now is another than `before`.
    void followAccount(const std::string& before);
    // Recounts for the account signed in now, whose saved items changed on
    // the server (the maps saved as a guest, uploaded); a count still on its
    // way is dropped.
    void recountSignedInAccount();

private:
    void recount(const std::string& account);
    static void showOnMenu(std::int64_t count);

    std::shared_ptr<fnd::DispatchQueue> queue_;
    fnd::ReplyScope replies_;
};
