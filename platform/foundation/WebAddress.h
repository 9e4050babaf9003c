#pragma once

#include <string_view>

namespace fnd {

// An address a browser may open: the scheme http or https in any letter case,
// then "//" and a host. Other schemes (another application's, file:, a script)
// and addresses with no host are not, so text from a server, a page or an
// advertisement never opens anything else.
bool isWebAddress(std::string_view address);

} // namespace fnd
