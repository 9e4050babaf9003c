#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Request.h"
#include "tools/standin-server/SignedInService.h"

namespace standin {

class AccountStore;

// The "member" service: sign-up, the change of an account's user name and
// password, and password-reset mails (answered, never sent). Every
// method needs a known session token (status 2 otherwise); a user name is the
// account's e-mail address.
//
// Its codes: 10 an account with that e-mail address exists, 11 not an e-mail
// address, 12 a password shorter than six characters, 15 no such user, 24
// the new e-mail address belongs to another account, 3 and 4 a wrong current
// user name or password.
class MemberService : public SignedInService {
public:
    static constexpr int duplicateAccount = 10;
    static constexpr int invalidEmail = 11;
    static constexpr int invalidPassword = 12;
    static constexpr int unknownUser = 15;
    static constexpr int emailTaken = 24;
    static constexpr std::size_t kMinimumPasswordLength = 6;

    explicit MemberService(std::shared_ptr<AccountStore> accounts);
    ~MemberService() override;

    void registerRoutes(Server& server) override;

    // email, password, newsletter, activity: a new account, signed in on the
    // request's token; answers its "tl_user".
    Reply addMember(const Request& request);
    // tl_username, tl_password (current), tl_username_new, tl_password_new.
    Reply updateAccount(const Request& request);
    // tl_username.
    Reply sendPasswordResetToken(const Request& request);

    // At least one character on each side of one "@", and no control
    // characters.
    static bool isEmailAddress(const std::string& text);
    // Characters, not bytes, of UTF-8 text.
    static std::size_t characterCount(const std::string& text);
};

} // namespace standin
