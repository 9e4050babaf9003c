#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScriptStep.h"

namespace host {

struct ParsedScript {
    std::vector<ScriptStep> steps;
    // One per wrong line: "line N: what is wrong".
    std::vector<std::string> errors;

    bool ok() const { return errors.empty(); }
};

// Reads driver scripts: one step per line, words separated by blanks,
// "double quotes" with \" \\ \n \t escapes, 'single quotes' taken as they
// stand, # starting a comment outside quotes.
class ScriptParser {
public:
    static ParsedScript parse(std::string_view text);
    // A file that cannot be read gives one error.
    static ParsedScript parseFile(const std::filesystem::path& file);
};

} // namespace host
