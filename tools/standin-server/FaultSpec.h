#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/standin-server/Fault.h"

namespace standin {

// A fault given on the command line, so that a script run against the
// stand-in can meet a slow or failing server: "PATH:OPTION[,OPTION...]"
// with the options "delay=SECONDS", "status=CODE", "malformed", "empty",
// "drop" and "times=N" (Fault's fields). PATH may be "*" for every path.
struct FaultSpec {
    std::string path;
    Fault fault;

    // None for a text that names no path or holds an unknown or malformed
    // option.
    static std::optional<FaultSpec> parse(std::string_view text);
};

} // namespace standin
