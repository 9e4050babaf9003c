#pragma once

#include <any>
#include <map>
#include <string>

// What a caller hands to a request for its own use when the reply comes back
// (the alerts a list request was started for, the spot a graph belongs to).
// The request never reads it.
using KRUserInfo = std::map<std::string, std::any>;
