#include "app/ScriptParser.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "app/InstanceMessage.h"
#include "platform/foundation/AtomicFile.h"

namespace host {

namespace {

struct ScriptToken {
    std::string text;
    bool quoted = false;
};

// Throws std::invalid_argument with the reason; the parser turns it into a
// line's error.
std::vector<ScriptToken> tokenizeScriptLine(std::string_view line) {
    std::vector<ScriptToken> tokens;
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            break;
        }
        ScriptToken token;
        if (line[i] == '\'') {
            const size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                throw std::invalid_argument("a quote ' is not closed");
            }
            token.text = line.substr(i + 1, end - i - 1);
            token.quoted = true;
            i = end + 1;
        } else if (line[i] == '"') {
            token.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                const char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c != '\\') {
                    token.text += c;
                    continue;
                }
                if (++i >= line.size()) {
                    break;
                }
                switch (line[i]) {
                case 'n':
                    token.text += '\n';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                case '"':
                    token.text += '"';
                    break;
                case '\\':
                    token.text += '\\';
                    break;
                default:
                    throw std::invalid_argument(std::string("unknown escape \\") + line[i]);
                }
            }
            if (!closed) {
                throw std::invalid_argument("a quote \" is not closed");
            }
        } else {
            while (i < line.size() && !blank(line[i])) {
                token.text += line[i++];
            }
        }
        if (i < line.size() && !blank(line[i])) {
            throw std::invalid_argument("a quoted word must be followed by a blank");
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

double numberArgument(const ScriptToken& token, std::string_view what) {
    double number = 0;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (token.quoted || error != std::errc() || stop != end || !std::isfinite(number)) {
        throw std::invalid_argument(std::string(what) + " must be a number, not \"" + token.text + "\"");
    }
    return number;
}

double positiveSeconds(const ScriptToken& token, std::string_view what) {
    const double seconds = numberArgument(token, what);
    if (seconds <= 0) {
        throw std::invalid_argument(std::string(what) + " must be above 0, not " + token.text);
    }
    return seconds;
}

bool isKeyword(const ScriptToken& token, std::string_view word) {
    return !token.quoted && token.text == word;
}

void expectCount(const std::vector<ScriptToken>& tokens, size_t least, size_t most, std::string_view form) {
    const size_t given = tokens.size() - 1;
    if (given < least || given > most) {
        throw std::invalid_argument("expected: " + std::string(form));
    }
}

// wait TEXT [SECONDS] | wait label LABEL [SECONDS]; tap TEXT | tap label LABEL | tap at X Y
void parseTarget(ScriptStep& step, const std::vector<ScriptToken>& tokens, bool withLimit) {
    const std::string name = tokens[0].text;
    if (tokens.size() > 1 && isKeyword(tokens[1], "at") && !withLimit) {
        expectCount(tokens, 3, 3, "tap at X Y");
        step.target = ScriptStep::Target::Point;
        step.point = {numberArgument(tokens[2], "X"), numberArgument(tokens[3], "Y")};
        return;
    }
    size_t textIndex = 1;
    if (tokens.size() > 1 && isKeyword(tokens[1], "label")) {
        step.target = ScriptStep::Target::AccessibilityLabel;
        textIndex = 2;
    }
    const std::string form =
        name + (textIndex == 2 ? " label LABEL" : " TEXT") + (withLimit ? " [SECONDS]" : "");
    expectCount(tokens, textIndex, textIndex + (withLimit ? 1 : 0), form);
    step.text = tokens[textIndex].text;
    if (step.text.empty()) {
        throw std::invalid_argument("expected: " + form + " with a text that is not empty");
    }
    if (withLimit && tokens.size() > textIndex + 1) {
        step.seconds = positiveSeconds(tokens[textIndex + 1], "the time limit");
    }
}

std::string_view trimmedScriptText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// push takes the rest of the line as its JSON, which has quotes and
// perhaps blanks of its own; quoted as a whole, it is the quoted text.
ScriptStep parsePushStep(std::string_view rest) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Push;
    std::string json(rest);
    if (!rest.empty() && (rest.front() == '\'' || rest.front() == '"')) {
        const auto tokens = tokenizeScriptLine(rest);
        if (tokens.size() != 1) {
            throw std::invalid_argument("expected: push JSON");
        }
        json = tokens[0].text;
    }
    if (json.empty()) {
        throw std::invalid_argument("expected: push JSON");
    }
    std::string problem;
    auto payload = InstanceMessage::parsePayload(json, &problem);
    if (!payload) {
        throw std::invalid_argument(problem);
    }
    step.payload = std::move(*payload);
    return step;
}

ScriptStep parseStep(const std::vector<ScriptToken>& tokens) {
    using Kind = ScriptStep::Kind;
    ScriptStep step;
    const ScriptToken& name = tokens[0];
    const std::string& word = name.text;
    auto noArguments = [&](Kind kind) {
        expectCount(tokens, 0, 0, word);
        step.kind = kind;
    };
    if (name.quoted) {
        throw std::invalid_argument("a line starts with the step's name, not \"" + word + "\"");
    }
    if (word == "wait") {
        step.kind = Kind::Wait;
        parseTarget(step, tokens, true);
    } else if (word == "tap") {
        step.kind = Kind::Tap;
        parseTarget(step, tokens, false);
    } else if (word == "type") {
        expectCount(tokens, 1, 1, "type TEXT");
        step.kind = Kind::Type;
        step.text = tokens[1].text;
    } else if (word == "scroll") {
        expectCount(tokens, 2, 2, "scroll DX DY");
        step.kind = Kind::Scroll;
        step.point = {numberArgument(tokens[1], "DX"), numberArgument(tokens[2], "DY")};
    } else if (word == "open-url") {
        expectCount(tokens, 1, 1, "open-url ADDRESS");
        step.kind = Kind::OpenUrl;
        step.text = tokens[1].text;
        std::string problem;
        if (!InstanceMessage::isAcceptableUrl(step.text, &problem)) {
            throw std::invalid_argument(problem);
        }
    } else if (word == "advance") {
        expectCount(tokens, 1, 1, "advance SECONDS");
        step.kind = Kind::Advance;
        step.seconds = numberArgument(tokens[1], "SECONDS");
        if (*step.seconds < 0) {
            throw std::invalid_argument("the clock does not go back: " + tokens[1].text);
        }
    } else if (word == "settle") {
        expectCount(tokens, 0, 1, "settle [SECONDS]");
        step.kind = Kind::Settle;
        if (tokens.size() == 2) {
            step.seconds = positiveSeconds(tokens[1], "the time limit");
        }
    } else if (word == "screenshot") {
        expectCount(tokens, 1, 1, "screenshot PATH");
        step.kind = Kind::Screenshot;
        step.text = tokens[1].text;
        if (step.text.empty()) {
            throw std::invalid_argument("expected: screenshot PATH");
        }
    } else if (word == "back") {
        noArguments(Kind::Back);
    } else if (word == "resign") {
        noArguments(Kind::Resign);
    } else if (word == "activate") {
        noArguments(Kind::Activate);
    } else if (word == "dump") {
        noArguments(Kind::Dump);
    } else if (word == "check-layout") {
        noArguments(Kind::CheckLayout);
    } else {
        throw std::invalid_argument("unknown step \"" + word + "\"");
    }
    return step;
}

} // namespace

ParsedScript ScriptParser::parse(std::string_view text) {
    ParsedScript script;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        try {
            const std::string_view trimmed = trimmedScriptText(line);
            ScriptStep step;
            if (trimmed == "push" || trimmed.starts_with("push ") || trimmed.starts_with("push\t")) {
                step = parsePushStep(trimmedScriptText(trimmed.substr(4)));
            } else {
                const auto tokens = tokenizeScriptLine(trimmed);
                if (tokens.empty()) {
                    continue;
                }
                step = parseStep(tokens);
            }
            step.line = number;
            step.source = std::string(line);
            script.steps.push_back(std::move(step));
        } catch (const std::invalid_argument& error) {
            script.errors.push_back("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return script;
}

ParsedScript ScriptParser::parseFile(const std::filesystem::path& file) {
    const auto text = fnd::AtomicFile::read(file);
    if (!text) {
        ParsedScript script;
        script.errors.push_back("cannot read the script " + file.string());
        return script;
    }
    return parse(*text);
}

} // namespace host
