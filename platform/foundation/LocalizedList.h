#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace fnd {

// The localised text of each key, in order: the choices of a list row.
std::vector<std::string> localizedList(std::initializer_list<const char*> keys);

} // namespace fnd
