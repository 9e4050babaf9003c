/*
 * Scans the C++ sources as text and checks that the keys passed to string lookups have usable
 * entries in the English table. Suite setup loads the files with comments blanked and then
 * collects their text constants; both stay in static storage for the test. For each file the scan
 * works out which function names count as lookups, finds their calls and tries to resolve the key
 * argument: spelled out, fed from a listed definition, or handed in by a caller. An argument that
 * resolves in none of these ways, and is not listed as composed text, is reported as a problem, so
 * a new style of lookup fails the test until the tables below describe it.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Every key the application looks up in its string tables has its English
// text in Resources/strings/en.json. The test reads the sources the way a
// reviewer would: it finds each lookup (fnd::LocalizedStrings and the
// screens' small wrappers around it) and reads the key from the call, or,
// where the call passes a value, from where that value comes.
namespace string_table_test {

namespace fs = std::filesystem;

// A helper that passes one of its text parameters on to a lookup, so that
// its callers name the keys. `file` limits the callers to that file; null:
// every file (the helper is declared in a header).
struct KeyHelper {
    const char* name;
    // Zero-based position of the key among the call's arguments. A call with fewer arguments is
    // skipped.
    size_t argument;
    const char* file;
};

// An entry works in two places: lookupsIn() searches for calls of the name, and
// forwardsParameter() accepts a key that the helper's own body merely passes on. With
// {"legendLabel", 1, ...}, the second argument of each call in that file must be a readable key.
// The paths are compared as whole strings relative to the source root, with forward slashes.
const KeyHelper kKeyHelpers[] = {
    {"optionsMenuSwitch", 1, "Classes/shell/OptionsMenuBuilder.cpp"},
    {"optionsMenuPlaceholder", 0, "Classes/shell/OptionsMenuBuilder.cpp"},
    {"stationValuePiece", 0, "Classes/station/StationCellSupport.cpp"},
    {"makeTextFieldRow", 1, nullptr},
    {"makeAccountRows", 0, nullptr},
    {"legendLabel", 1, "Classes/map/MapLegendLayer.cpp"},
    {"alertFormListRow", 1, "Classes/alerts/KRAlertViewController.cpp"},
    {"caption", 0, "Classes/alerts/KRAlertViewController.cpp"},
    {"section", 0, "Classes/settings/KRSettingsViewController.cpp"},
    {"styleNavigationBar", 2, nullptr},
    {"showWarning", 0, nullptr},
    {"timeRow", 1, "Classes/alerts/KRTimePickerViewController.cpp"},
    {"windPickerHeading", 1, "Classes/alerts/KRWindPickerViewController.cpp"},
    {"navigationCell", 1, "Classes/station/StationDetailViewController.cpp"},
    {"ageText", 0, "Classes/server/NSDate.cpp"},
    {"fail", 0, "Classes/lists/KRProfileViewController.cpp"},
    {"localized", 0, nullptr},
};

// A lookup whose key is a value picked from a list: the keys are every
// text in the definitions in `source` whose names match `definition` (a
// braced list or body, or a text constant).
struct KeyFeed {
    const char* file;
    // The argument exactly as the call spells it, inner spaces included. Rewriting the expression
    // at the call means updating it here too, or the lookup is reported as unreadable.
    const char* argument;
    const char* source;
    // A regular expression fragment, not a plain name: kLegend\w*Text gathers the texts of several
    // constants at once.
    const char* definition;
};

// The source may differ from the calling file: the alert table cell's frequencies[code] takes its
// keys from frequencyTexts in the alert view controller. If a definition is renamed and yields no
// texts, the scan reports that as a problem.
const KeyFeed kKeyFeeds[] = {
    {"Classes/server/NSNumber.cpp", "sector.text", "Classes/server/NSNumber.cpp", "kCompassSectors"},
    {"Classes/alerts/KRWindroseView.cpp", "letter.text", "Classes/alerts/KRWindroseView.cpp", "letters"},
    {"Classes/alerts/KRAlertViewController.cpp", "text", "Classes/alerts/KRAlertViewController.cpp",
     "frequencyTexts"},
    {"Classes/alerts/KRAlertTableCell.cpp", "frequencies[code]", "Classes/alerts/KRAlertViewController.cpp",
     "frequencyTexts"},
    {"Classes/map/MapCalloutLayer.cpp", "titles[i]", "Classes/map/MapCalloutLayer.cpp", "titles"},
    {"Classes/AnemometerSDK/SampleHistoryUtils.cpp",
     "kShareUnitWords[static_cast<std::size_t>(speedSetting)]",
     "Classes/AnemometerSDK/SampleHistoryUtils.cpp", "kShareUnitWords"},
    {"Classes/AnemometerSDK/SettingsViewBuilder.cpp", "item", "Classes/AnemometerSDK/SettingsViewBuilder.cpp",
     "choices"},
    {"Classes/AnemometerSDK/SettingsViewBuilder.cpp", "choice.title",
     "Classes/AnemometerSDK/SettingsViewBuilder.cpp", "choices"},
    {"Classes/map/MapLegendLayer.cpp", "first.text", "Classes/map/MapLegendLayer.cpp", R"(kLegend\w*Text)"},
    {"Classes/map/MapLegendLayer.cpp", "second.text", "Classes/map/MapLegendLayer.cpp", R"(kLegend\w*Text)"},
    {"Classes/map/MapLegendLayer.cpp", "third.text", "Classes/map/MapLegendLayer.cpp", R"(kLegend\w*Text)"},
    {"Classes/settings/KRActivitySelectionViewController.cpp",
     "activityStringArray_[static_cast<std::size_t>(row)]",
     "Classes/settings/KRActivitySelectionViewController.cpp", "activityStringArray_"},
    {"Classes/settings/KRSettingsWizardViewController.cpp", "activityStringArray_[index].c_str()",
     "Classes/settings/KRSettingsWizardViewController.cpp", "activityStringArray_"},
    // The stored primary activity is one of the activity list's names.
    {"Classes/settings/KRSettingsViewController.cpp", "*activity",
     "Classes/settings/KRActivitySelectionViewController.cpp", "activityStringArray_"},
};

// Lookups of a text that is no key: the alert form's warnings compose their
// message from texts it looked up already, and the warning's own lookup
// then shows the message as it stands.
const std::pair<const char*, const char*> kComposedTexts[] = {
    {"Classes/alerts/KRAlertViewController.cpp", "message"},
};

// Binary mode leaves line endings untouched. A file that cannot be opened reads as empty text; for
// the string table, the JSON parser then throws.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Comments become blanks (lines stay where they were); strings stay.
std::string withoutComments(const std::string& source) {
    std::string out = source;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        // Literals are stepped over first, so that "a//b" is not cut off as a comment. An escaped
        // character is skipped together with its backslash, which keeps \" from ending the literal
        // early.
        if (c == '"' || c == '\'') {
            for (++i; i < out.size() && out[i] != c; ++i) {
                i += out[i] == '\\' ? 1 : 0;
            }
        } else if (out.compare(i, 2, "//") == 0) {
            for (; i < out.size() && out[i] != '\n'; ++i) {
                out[i] = ' ';
            }
        } else if (out.compare(i, 2, "/*") == 0) {
            // For a comment that never closes, find() gives npos, the minimum picks size - 2, and
            // the end becomes the end of the text.
            const size_t end = std::min(out.find("*/", i + 2), out.size() - 2) + 2;
            for (; i < end; ++i) {
                // Newlines survive because lookedUpKeys() counts them to report line numbers.
                out[i] = out[i] == '\n' ? '\n' : ' ';
            }
        }
    }
    return out;
}

// The index just past the bracket that closes the one at `open`; npos when
// it does not close.
size_t pastClosing(const std::string& text, size_t open) {
    // The character at `open` must be an opening bracket. Only that kind is counted, and brackets
    // inside literals are ignored: for "(a, (b))" with open 0, the depth goes 1, 2, 1, 0 and the
    // result is 8.
    const char opening = text[open];
    const char closing = opening == '(' ? ')' : opening == '{' ? '}' : ']';
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != c; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
        } else if (c == opening) {
            ++depth;
        } else if (c == closing && --depth == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n");
    const size_t last = text.find_last_not_of(" \t\n");
    // Blank text has no first character to keep, so it must be caught before the subtraction.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The arguments of a call, split at the commas outside brackets and strings.
std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A literal is copied whole, quotes included, so its commas and brackets neither split the
        // arguments nor change the depth.
        if (c == '"' || c == '\'') {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i) {
                i += text[i] == '\\' ? 1 : 0;
            }
            current += text.substr(start, i - start + 1);
            continue;
        }
        depth += (c == '(' || c == '{' || c == '[') ? 1 : (c == ')' || c == '}' || c == ']') ? -1 : 0;
        // Splits at depth 0 only: a, {1, 2}, "x,y" gives three arguments, the braces staying
        // together.
        if (c == ',' && depth == 0) {
            arguments.push_back(trimmed(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // Text left after the last comma is added only if it is not blank, so an empty call gives no
    // arguments and a trailing comma adds none.
    if (!trimmed(current).empty()) {
        arguments.push_back(trimmed(current));
    }
    return arguments;
}

// A C++ string literal's text (without its quotes), escapes resolved.
std::string unescaped(const std::string& body) {
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (body[i] != '\\' || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const char code = body[++i];
        if (code == 'n') {
            text += '\n';
        } else if (code == 't') {
            text += '\t';
        } else if (code == 'u') {
            const auto point = static_cast<unsigned>(std::stoul(body.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (point < 0x80) {
                text += static_cast<char>(point);
            } else if (point < 0x800) {
                text += static_cast<char>(0xC0 | (point >> 6));
                text += static_cast<char>(0x80 | (point & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | (point >> 12));
                text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (point & 0x3F));
            }
        } else if (code == 'x') {
            size_t used = 0;
            // Reads at most two hex digits; `used` says how many there were, so the index moves
            // past just those.
            text += static_cast<char>(std::stoi(body.substr(i + 1, 2), &used, 16));
            i += used;
        } else {
            // Other escapes stand for the character itself, as with \" and \\.
            text += code;
        }
    }
    return text;
}

// The texts of the string literals in `text`, adjacent ones joined.
std::vector<std::string> literalsIn(const std::string& text) {
    // The first pattern takes a whole run of neighbouring literals, the second picks the run
    // apart. "Wind " "speed" therefore gives one text, as the language joins them, while "a", "b"
    // gives two because of the comma.
    static const std::regex literal(R"("((?:[^"\\]|\\.)*)\"(\s*"((?:[^"\\]|\\.)*)\")*)");
    static const std::regex piece(R"("((?:[^"\\]|\\.)*)\")");
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
         ++it) {
        std::string joined;
        const std::string whole = it->str();
        for (auto p = std::sregex_iterator(whole.begin(), whole.end(), piece); p != std::sregex_iterator();
             ++p) {
            const std::string quoted = p->str();
            joined += unescaped(quoted.substr(1, quoted.size() - 2));
        }
        texts.push_back(joined);
    }
    return texts;
}

// One scanned source: its path relative to the source root, with forward slashes, and its text
// with the comments already blanked.
struct SourceFile {
    std::string path;
    std::string text;
};

// Holds the scanned sources and the steps of the scan. Its data is static, so reading the tree
// happens once for the suite, and the helpers treat it as fixed after setup.
class StringTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path root = VELMORA_SOURCE_ROOT;
        for (const char* folder : {"Classes", "SXLibrary", "platform"}) {
            for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
                const auto extension = entry.path().extension();
                if (extension == ".cpp" || extension == ".h") {
                    files().push_back({fs::relative(entry.path(), root).generic_string(),
                                       withoutComments(readFile(entry.path()))});
                }
            }
        }
        // Directory iteration has no defined order; sorting keeps the order of reported problems
        // the same from run to run.
        std::sort(files().begin(), files().end(),
                  [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
        // Has to come after the files are loaded, since it walks files().
        readConstants();
    }

    static std::vector<SourceFile>& files() {
        static std::vector<SourceFile> sources;
        return sources;
    }

    // The pointer leads into the vector of files(), so it stays valid only while no file is added;
    // the adding is finished in setup.
    static const SourceFile* file(const std::string& path) {
        for (const auto& source : files()) {
            if (source.path == path) {
                return &source;
            }
        }
        return nullptr;
    }

    // The texts of "k..." constants, by file.
    static std::map<std::string, std::map<std::string, std::string>>& constants() {
        static std::map<std::string, std::map<std::string, std::string>> byFile;
        return byFile;
    }

    static void readConstants() {
        // Matches a constant whose whole value is text up to the semicolon, such as kTitle = "Wind
        // " "speed"; and stores the joined text. Arrays with braced lists do not match; they are
        // reached through kKeyFeeds.
        static const std::regex definition(R"(\b(k[A-Z]\w*)\s*(?:\[\])?\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)");
        for (const auto& source : files()) {
            // A plain search is much cheaper than the regular expression, so files without a
            // candidate are dropped first.
            if (source.text.find(" k") == std::string::npos) {
                continue;
            }
            for (auto it = std::sregex_iterator(source.text.begin(), source.text.end(), definition);
                 it != std::sregex_iterator(); ++it) {
                const auto texts = literalsIn((*it)[2].str());
                if (!texts.empty()) {
                    // emplace() keeps the first text if a file defines the same name twice.
                    constants()[source.path].emplace((*it)[1].str(), texts.front());
                }
            }
        }
    }

    // A "k..." constant's text: the file's own, its header's, then any file's.
    static std::optional<std::string> constantText(const SourceFile& in, const std::string& name) {
        // The same path with its extension replaced, so Foo.cpp also looks in Foo.h before other
        // files. This order matters when unrelated files use one constant name for different
        // texts.
        const std::string header = fs::path(in.path).replace_extension(".h").generic_string();
        for (const std::string& path : {in.path, header}) {
            if (const auto found = constants().find(path); found != constants().end()) {
                if (const auto text = found->second.find(name); text != found->second.end()) {
                    return text->second;
                }
            }
        }
        for (const auto& [path, texts] : constants()) {
            if (const auto text = texts.find(name); text != texts.end()) {
                return text->second;
            }
        }
        return std::nullopt;
    }

    // The keys an argument spells out: a literal, literals on either side
    // of ?:, a braced list of literals, a "k..." constant; none otherwise.
    static std::optional<std::vector<std::string>> keysOf(const SourceFile& in, const std::string& argument) {
        static const std::regex literals(R"(\s*("(?:[^"\\]|\\.)*"\s*)+)");
        static const std::regex choice(R"([^?]*\?\s*(\S[^:]*?)\s*:\s*(\S.*))");
        static const std::regex constant(R"(k[A-Z]\w*)");
        std::smatch match;
        // Tested first, so that a literal containing a question mark or a colon is not taken for a
        // ?: expression.
        if (std::regex_match(argument, literals)) {
            return literalsIn(argument);
        }
        // Each element is resolved by recursion, so a list may mix literals and constants. One
        // unreadable element makes the whole list unreadable, since a partial answer would hide a
        // key. Empty braces are readable and give no keys.
        if (argument.size() > 1 && argument.front() == '{' && argument.back() == '}') {
            std::vector<std::string> keys;
            for (const auto& element : splitArguments(argument.substr(1, argument.size() - 2))) {
                const auto inner = keysOf(in, element);
                if (!inner) {
                    return std::nullopt;
                }
                keys.insert(keys.end(), inner->begin(), inner->end());
            }
            return keys;
        }
        if (std::regex_match(argument, constant)) {
            if (auto text = constantText(in, argument)) {
                return std::vector<std::string>{*text};
            }
            return std::nullopt;
        }
        // The condition is ignored and both sides must resolve: on ? "Days" : "Frequency" gives
        // two keys. A further ?: on the right-hand side is handled by the recursion, so a ? "x" :
        // b ? "y" : "z" gives three.
        if (std::regex_match(argument, match, choice)) {
            auto first = keysOf(in, trimmed(match[1].str()));
            auto second = keysOf(in, trimmed(match[2].str()));
            if (first && second) {
                first->insert(first->end(), second->begin(), second->end());
                return first;
            }
        }
        // No value means "cannot tell", which sends the caller on to the feeds and forwarded
        // parameters; an empty list would mean the argument was read.
        return std::nullopt;
    }

    // Every text of the definitions whose names match `name`: inside the
    // braces that follow one, or the text a constant is given.
    static std::vector<std::string> definitionTexts(const SourceFile& source, const std::string& name) {
        std::vector<std::string> keys;
        // The name may be followed by [], by () for a function, and by an equals sign. The match
        // ends on the opening brace or quote, and the captured character decides how the end is
        // found.
        const std::regex definition("\\b(?:" + name + R"()\s*(?:\[\]\s*)?(?:\(\)\s*)?(?:=\s*)?(\{|"))");
        for (auto it = std::sregex_iterator(source.text.begin(), source.text.end(), definition);
             it != std::sregex_iterator(); ++it) {
            const size_t open = static_cast<size_t>(it->position() + it->length() - 1);
            // A braced definition runs to its matching brace, a text constant to the next
            // semicolon. If no end is found, the definition contributes nothing.
            const size_t end = (*it)[1] == "{" ? pastClosing(source.text, open) : source.text.find(';', open);
            if (end != std::string::npos) {
                const auto texts = literalsIn(source.text.substr(open, end - open));
                keys.insert(keys.end(), texts.begin(), texts.end());
            }
        }
        return keys;
    }

    // A function name to search for and the zero-based position of its key argument.
    struct Lookup {
        std::string name;
        size_t argument;
    };

    // The lookups a file may call: the table itself, the one-line wrappers
    // and list wrappers defined in the file, and the helpers that reach it.
    static std::vector<Lookup> lookupsIn(const SourceFile& source) {
        // Recognises a function or captureless lambda whose body starts by returning the lookup of
        // its own parameter. The back reference \2 demands that this same parameter is passed, so
        // a function that alters the text first is not treated as a plain wrapper.
        static const std::regex wrapper(
            R"((\w+)\s*(?:=\s*\[\]\s*)?\(\s*(?:std::string_view|const\s+char\s*\*|const\s+std::string\s*&)\s*(\w+)\s*\)\s*(?:->\s*std::string\s*)?\{\s*return\s+fnd::LocalizedStrings::localizedString\(\s*\2\s*\)\s*;)");
        // A function taking a list of C strings counts as a lookup whatever its body does, with
        // the key list as its first argument.
        static const std::regex listWrapper(
            R"((\w+)\s*(?:=\s*\[\]\s*)?\(\s*std::initializer_list<const\s+char\s*\*>\s*\w+\s*\))");
        std::vector<Lookup> lookups{{"localizedString", 0}};
        for (const auto* pattern : {&wrapper, &listWrapper}) {
            // The word each pattern cannot match without; files lacking it skip the slow search.
            const char* mark = pattern == &wrapper ? "localizedString" : "initializer_list";
            if (source.text.find(mark) == std::string::npos) {
                continue;
            }
            for (auto it = std::sregex_iterator(source.text.begin(), source.text.end(), *pattern);
                 it != std::sregex_iterator(); ++it) {
                lookups.push_back({(*it)[1].str(), 0});
            }
        }
        for (const KeyHelper& helper : kKeyHelpers) {
            if (!helper.file || source.path == helper.file) {
                // A name may be listed here and also found as a wrapper above. Its calls are then
                // visited twice, but the places are kept in a set, so each is recorded once per
                // key.
                lookups.push_back({helper.name, helper.argument});
            }
        }
        return lookups;
    }

    // A function's or block's head: its name, what stands in its
    // parentheses, and where its body lies.
    struct Head {
        // For a block this is the keyword, such as "for", and the parameters are then the text of
        // its header.
        std::string name;
        std::string parameters;
        size_t bodyStart;
        // Just past the closing brace, or npos for a body that does not close, which then counts
        // as reaching the end of the file.
        size_t bodyEnd;
    };

    static std::vector<Head> headsIn(const SourceFile& source) {
        // Allows one level of brackets inside the parentheses and takes a named lambda by the name
        // of its variable. A match stops at the opening brace, so the search goes on inside the
        // body and finds nested heads too.
        static const std::regex head(
            R"((\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(((?:[^()]|\([^()]*\))*)\)\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{)");
        std::vector<Head> heads;
        for (auto it = std::sregex_iterator(source.text.begin(), source.text.end(), head);
             it != std::sregex_iterator(); ++it) {
            const size_t open = static_cast<size_t>(it->position() + it->length() - 1);
            heads.push_back({(*it)[1].str(), (*it)[2].str(), open, pastClosing(source.text, open)});
        }
        return heads;
    }

    // Whether `argument` is a text parameter of the function around
    // `position` (or a loop's name for each of such a parameter's texts),
    // and that function is itself a lookup: its callers name the keys.
    static bool forwardsParameter(const std::vector<Head>& heads, size_t position, std::string argument,
                                  const std::vector<Lookup>& lookups) {
        static const std::regex identifier(R"(\w+)");
        static const std::regex rangeLoop(R"(.*\b(\w+)\s*:\s*(\w+)\s*)");
        // A bare identifier is required; an expression such as item.title cannot be a parameter
        // passed straight on. It also makes the name fit to be inserted into the pattern below.
        if (!std::regex_match(argument, identifier)) {
            return false;
        }
        // Heads are stored in order of their start, so going backwards over those that enclose the
        // position visits the innermost first.
        for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
            if (it->bodyStart > position || it->bodyEnd < position) {
                continue;
            }
            std::smatch loop;
            if (it->name == "for" && std::regex_match(it->parameters, loop, rangeLoop) &&
                loop[1] == argument) {
                // In for (const char* key : keys), the question about key becomes one about keys,
                // and the walk goes on outwards with that name. This is why the argument is taken
                // by value.
                argument = loop[2].str();
                continue;
            }
            // Other control blocks declare no parameters, so the search passes through them to the
            // function around them.
            if (it->name == "for" || it->name == "if" || it->name == "while" || it->name == "switch") {
                continue;
            }
            const std::regex parameter(
                R"((?:const\s+char\s*\*|std::string_view|const\s+std::string\s*&|std::initializer_list<const\s+char\s*\*>)\s*)" +
                argument + R"(\b)");
            // The first enclosing function decides. Having the text parameter is not enough: the
            // function must also be a known lookup, or its callers would never be checked and
            // their keys would go unnoticed.
            return std::regex_search(it->parameters, parameter) &&
                   std::any_of(lookups.begin(), lookups.end(),
                               [&](const Lookup& lookup) { return lookup.name == it->name; });
        }
        return false;
    }

    const KeyFeed* feedFor(const SourceFile& source, const std::string& argument) const {
        for (const KeyFeed& feed : kKeyFeeds) {
            // Both the file and the argument's exact spelling must agree, so a common name such as
            // `text` is accepted only in the file listed for it.
            if (source.path == feed.file && argument == feed.argument) {
                return &feed;
            }
        }
        return nullptr;
    }

    // Where calls of `name` open their parentheses (not members of other
    // objects: "x.name(" and "x->name(" are other functions).
    static std::vector<size_t> callsOf(const SourceFile& source, const std::string& name) {
        std::vector<size_t> opens;
        const std::string& text = source.text;
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const char before = at == 0 ? ' ' : text[at - 1];
            // A letter, digit or underscore in front means the match is the tail of a longer name.
            // A colon is allowed, so fnd::LocalizedStrings::localizedString( is found.
            if (std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == '.' ||
                before == '>') {
                continue;
            }
            size_t open = at + name.size();
            // Blanks may stand between name and parenthesis. Any other character there, as in a
            // longer name or a plain mention, means it is not a call.
            while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) {
                ++open;
            }
            if (open < text.size() && text[open] == '(') {
                opens.push_back(open);
            }
        }
        return opens;
    }

    // Key to the places that look it up; `problems` gets the lookups whose
    // keys the test cannot read.
    std::map<std::string, std::set<std::string>> lookedUpKeys(std::vector<std::string>& problems) const {
        std::map<std::string, std::set<std::string>> keys;
        for (const auto& source : files()) {
            const auto lookups = lookupsIn(source);
            // Filled only when an argument gets as far as the forwarding check, and then reused
            // for the rest of the file, because finding the heads is costly.
            std::optional<std::vector<Head>> heads;
            for (const Lookup& lookup : lookups) {
                for (const size_t open : callsOf(source, lookup.name)) {
                    const size_t end = pastClosing(source.text, open);
                    if (end == std::string::npos) {
                        continue;
                    }
                    // A definition, not a call.
                    static const std::regex body(R"(\s*(?:const\s*)?(?:->\s*[\w:<>]+\s*)?\{)");
                    // The pattern must match from the first character after the closing
                    // parenthesis, and the opening brace has to fall within these 60 characters.
                    const std::string after = source.text.substr(end, 60);
                    if (std::regex_search(after, body, std::regex_constants::match_continuous)) {
                        continue;
                    }
                    // `end` lies one past the closing parenthesis, hence the 2: with open 4 and
                    // end 10, the four characters from 5 to 8 are the arguments.
                    const auto arguments = splitArguments(source.text.substr(open + 1, end - open - 2));
                    if (lookup.argument >= arguments.size()) {
                        continue;
                    }
                    const std::string& argument = arguments[lookup.argument];
                    // A declaration ("const char* title"), or no key at all.
                    static const std::regex declaration(R"((?:const\s+)?[\w:]+(?:<[^>]*>)?\s*[*&]*\s*\w+)");
                    // The pattern alone would also match a single word, by splitting it in two, so
                    // a blank is required before the text counts as a type followed by a name. A
                    // bare variable goes on to the checks below.
                    if (argument == "nullptr" || (std::regex_match(argument, declaration) &&
                                                  argument.find(' ') != std::string::npos)) {
                        continue;
                    }
                    const std::string where =
                        source.path + ":" +
                        std::to_string(std::count(source.text.begin(), source.text.begin() + open, '\n') + 1);
                    // The order runs from the most certain reading to the least: keys spelled at
                    // the call, then a listed feed, then the two excuses for an unreadable
                    // argument.
                    if (const auto spelled = keysOf(source, argument)) {
                        for (const auto& key : *spelled) {
                            // An empty text is no key: it reads as itself.
                            if (!key.empty()) {
                                keys[key].insert(where);
                            }
                        }
                    } else if (const KeyFeed* feed = feedFor(source, argument)) {
                        const SourceFile* from = file(feed->source);
                        const auto texts =
                            from ? definitionTexts(*from, feed->definition) : std::vector<std::string>{};
                        // Without this report, a feed whose source file or definition has gone
                        // would quietly stop checking its keys.
                        if (texts.empty()) {
                            problems.push_back(where + ": no texts in " + feed->definition + " of " +
                                               feed->source);
                        }
                        for (const auto& key : texts) {
                            keys[key].insert(where);
                        }
                    } else if (std::none_of(std::begin(kComposedTexts), std::end(kComposedTexts),
                                            [&](const auto& composed) {
                                                return source.path == composed.first &&
                                                       argument == composed.second;
                                            }) &&
                               !forwardsParameter(heads ? *heads : heads.emplace(headsIn(source)), open,
                                                  argument, lookups)) {
                        problems.push_back(where + ": " + lookup.name + "(" + argument + ")");
                    }
                }
            }
        }
        return keys;
    }
};

TEST_F(StringTableTest, EveryKeyTheCodeLooksUpHasItsEnglishText) {
    // An empty or misplaced source tree would yield no keys and let the loop below pass without
    // checking anything.
    ASSERT_GT(files().size(), 100u) << "the application's sources were not found";
    const auto table =
        nlohmann::json::parse(readFile(fs::path(VELMORA_SOURCE_ROOT) / "Resources/strings/en.json"));
    std::vector<std::string> problems;
    // Fills `problems` as it goes, so the check on that list has to follow this call.
    const auto keys = lookedUpKeys(problems);
    EXPECT_TRUE(problems.empty()) << "lookups whose keys the test cannot read (spell the key at the call, or "
                                     "name where it comes from in kKeyHelpers or kKeyFeeds):\n"
                                  << ::testing::PrintToString(problems);
    // Keys that screens once showed as they stand.
    for (const char* key : {"PRESSURE", "WAVE_HEIGHT", "PRIMARY_ACTIVITY", "SHOW_ADS", "Days", "Frequency"}) {
        // These known keys also guard the scanner: if a pattern stops matching, their absence
        // shows it even though the remaining keys still pass.
        EXPECT_TRUE(keys.contains(key)) << key << " is looked up but the scan did not find it";
    }
    for (const auto& [key, places] : keys) {
        SCOPED_TRACE(key + " (" + *places.begin() + ")");
        // A missing key is recorded and the loop moves on, so one run lists the missing keys
        // together. Skipping is needed as well, because operator[] on a const JSON object must not
        // be given an absent key.
        if (!table.contains(key)) {
            ADD_FAILURE() << "no English text for the key";
            continue;
        }
        const auto& text = table[key];
        // Ends the test on a value that is not a string, since reading it as one below would
        // throw.
        ASSERT_TRUE(text.is_string());
        // A symbolic key ("WAVE_HEIGHT") is never shown as it stands.
        const bool symbolic = key.find('_') != std::string::npos &&
                              std::none_of(key.begin(), key.end(), [](char c) { return std::islower(c); });
        // Symbolic means an underscore and no lower-case letter. "WAVE_HEIGHT" must therefore have
        // a different text, while "Days" or "PRESSURE" may serve as their own.
        EXPECT_FALSE(symbolic && text.get<std::string>() == key) << "the text is the key itself";
        EXPECT_FALSE(text.get<std::string>().empty());
    }
}

} // namespace string_table_test
