/*
 * Writes levelled lines to standard error with secrets blanked out. write() drops lines below the
 * minimum level and passes the rest through redact(), which first blanks the values that follow
 * secret keys and then every registered secret value. The redacted text alone reaches the console
 * and the capture buffer. Secrets and console state have separate locks, and redact() lets go of
 * the first before write() takes the second. A secret added later does not change lines already
 * captured.
 */
#include "platform/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "platform/foundation/UrlEscape.h"

namespace fnd {

namespace {

constexpr std::string_view kRedacted = "(redacted)";
// Counted in bytes. Blanking a value of one or two characters would garble ordinary words in every
// line.
constexpr std::size_t kMinimumSecretValueLength = 4;
constexpr std::size_t kCapturedLineLimit = 2000;

// Changes ASCII letters only, so the result does not depend on the C locale.
std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

// A key name with an optional star at either end, compared without regard to ASCII case.
// "*password*" has the core "password" and matches "old_password_hash", while "tl_user" has no
// star and does not match "tl_user_id". A lone "*" leaves an empty core and matches every key.
class KeyPattern {
public:
    explicit KeyPattern(std::string_view pattern) {
        anyPrefix_ = !pattern.empty() && pattern.front() == '*';
        if (anyPrefix_) {
            pattern.remove_prefix(1);
        }
        anySuffix_ = !pattern.empty() && pattern.back() == '*';
        if (anySuffix_) {
            pattern.remove_suffix(1);
        }
        core_ = lowercased(pattern);
    }

    // The key must already be in lower case, as isSecretKey makes it, because core_ is.
    bool matches(const std::string& lowercasedKey) const {
        if (anyPrefix_ && anySuffix_) {
            return lowercasedKey.find(core_) != std::string::npos;
        }
        if (anyPrefix_) {
            return lowercasedKey.ends_with(core_);
        }
        if (anySuffix_) {
            return lowercasedKey.starts_with(core_);
        }
        return lowercasedKey == core_;
    }

    bool operator==(const KeyPattern&) const = default;

private:
    std::string core_;
    bool anyPrefix_ = false;
    bool anySuffix_ = false;
};

// The shared mutex lets several threads redact at once, while adding a secret needs it
// exclusively. addSecretValue keeps `values` sorted with the longest first.
struct Secrets {
    std::shared_mutex mutex;
    std::vector<KeyPattern> keys{KeyPattern("tl_token"), KeyPattern("tl_pass"),    KeyPattern("tl_apikey"),
                                 KeyPattern("api_key"),  KeyPattern("*password*"), KeyPattern("iphone_token"),
                                 KeyPattern("tl_user"),  KeyPattern("*username*"), KeyPattern("*email*")};
    std::vector<std::string> values;
};

// Worker threads may still log while the process exits, after static
// destructors have run: the log's state is never destroyed.
Secrets& secrets() {
    static auto* instance = new Secrets;
    return *instance;
}

// The level is atomic so that write() can drop a line without locking. The mutex guards the
// capture fields and keeps lines from different threads from mixing.
struct Console {
    std::mutex mutex;
    std::atomic<LogLevel> minimumLevel{LogLevel::Info};
    bool capturing = false;
    std::deque<std::string> captured;
};

Console& console() {
    static auto* instance = new Console;
    return *instance;
}

// Underscore and hyphen belong to a key, so "api_key" is read as one word and not as "api" and
// "key".
bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Quotes and the backslash end a value too, so an address inside a JSON text does not take the
// closing quote with it.
bool endsQueryValue(char c) {
    return c == '&' || isBlank(c) || c == '"' || c == '\'' || c == '#' || c == '\\' || c == '<' || c == '>';
}

bool endsBareJsonValue(char c) {
    return c == ',' || c == '}' || c == ']' || isBlank(c);
}

std::size_t skipBlanks(std::string_view text, std::size_t position) {
    while (position < text.size() && isBlank(text[position])) {
        ++position;
    }
    return position;
}

// The quote that surrounds a JSON key: '"', or '\"' when the JSON sits inside
// another JSON text. Empty when the key is not quoted.
std::string_view quoteBefore(std::string_view text, std::size_t keyStart) {
    // The escaped form has to be tested first, since its last character is a plain quote as well.
    if (keyStart >= 2 && text.substr(keyStart - 2, 2) == "\\\"") {
        return "\\\"";
    }
    if (keyStart >= 1 && text[keyStart - 1] == '"') {
        return "\"";
    }
    return {};
}

struct Span {
    std::size_t begin;
    std::size_t end;
};

// Finds the value of a quoted key, without its quotes. In `"api_key": "abcd"` the key ends at 8,
// the colon is at 9 and the value's opening quote at 11, so the span is 12 to 16. The quote that
// closes the key and those around a text value must be of the same kind as the one before the key.
std::optional<Span> jsonValueAfter(std::string_view text, std::size_t keyEnd, std::string_view quote) {
    if (quote.empty() || text.substr(keyEnd, quote.size()) != quote) {
        return std::nullopt;
    }
    std::size_t position = skipBlanks(text, keyEnd + quote.size());
    if (position >= text.size() || text[position] != ':') {
        return std::nullopt;
    }
    position = skipBlanks(text, position + 1);
    if (text.substr(position, quote.size()) == quote) {
        const std::size_t begin = position + quote.size();
        std::size_t end = begin;
        if (quote.size() == 1) {
            while (end < text.size() && text[end] != '"') {
                // A backslash skips the character after it, so an escaped quote does not end the
                // value. That step can land one past the end, hence the clamp below; an unclosed
                // value runs to the end of the text.
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end, text.size());
        } else {
            end = std::min(text.find(quote, begin), text.size());
        }
        return Span{begin, end};
    }
    // An object or a list (the account's record, say) is no value to blank
    // whole: its own members are looked at in turn.
    if (position < text.size() && (text[position] == '{' || text[position] == '[')) {
        return std::nullopt;
    }
    // A bare value, such as a number, ends before the comma, bracket or blank, so the punctuation
    // around it survives.
    std::size_t end = position;
    while (end < text.size() && !endsBareJsonValue(text[end]) && text.substr(end, 2) != "\\\"") {
        ++end;
    }
    return Span{position, end};
}

// Handles the key=value form. In "tl_token=abc&x=1" the equals sign is at 8, so the span is 9 to
// 12 and stops before the "&".
std::optional<Span> queryValueAfter(std::string_view text, std::size_t keyEnd) {
    if (keyEnd >= text.size() || text[keyEnd] != '=') {
        return std::nullopt;
    }
    std::size_t end = keyEnd + 1;
    while (end < text.size() && !endsQueryValue(text[end])) {
        ++end;
    }
    return Span{keyEnd + 1, end};
}

bool isSecretKey(std::string_view key, const std::vector<KeyPattern>& patterns) {
    const std::string lowered = lowercased(key);
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const KeyPattern& pattern) { return pattern.matches(lowered); });
}

// Walks the text once, copying everything except the values of secret keys. A key is a whole run
// of key characters, so matching never starts in the middle of a word.
std::string withSecretKeyValuesRedacted(std::string_view text, const std::vector<KeyPattern>& patterns) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const bool keyStarts =
            isKeyCharacter(text[position]) && (position == 0 || !isKeyCharacter(text[position - 1]));
        if (!keyStarts) {
            result += text[position++];
            continue;
        }
        const std::size_t keyStart = position;
        std::size_t keyEnd = keyStart;
        while (keyEnd < text.size() && isKeyCharacter(text[keyEnd])) {
            ++keyEnd;
        }
        std::optional<Span> value;
        if (isSecretKey(text.substr(keyStart, keyEnd - keyStart), patterns)) {
            value = jsonValueAfter(text, keyEnd, quoteBefore(text, keyStart));
            if (!value) {
                value = queryValueAfter(text, keyEnd);
            }
        }
        // An empty value is left alone, so "tl_token=" still shows that nothing was sent. In this
        // other case only the word itself is passed over, so keys inside its value are still
        // examined.
        if (value && value->end > value->begin) {
            result.append(text.substr(keyStart, value->begin - keyStart));
            result.append(kRedacted);
            position = value->end;
        } else {
            result.append(text.substr(keyStart, keyEnd - keyStart));
            position = keyEnd;
        }
    }
    return result;
}

// The secret must not be empty, because find would then match at every position.
void replaceAll(std::string& text, std::string_view secret) {
    std::size_t position = 0;
    while ((position = text.find(secret, position)) != std::string::npos) {
        text.replace(position, secret.size(), kRedacted);
        // Goes on after the marker. A secret such as "redacted" would otherwise be found inside
        // its own replacement without end.
        position += kRedacted.size();
    }
}

std::string_view prefixFor(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "[debug] ";
    case LogLevel::Info:
        return "[info] ";
    case LogLevel::Warning:
        return "[warning] ";
    case LogLevel::Error:
        return "[error] ";
    }
    return "";
}

} // namespace

void Log::debug(std::string_view line) {
    write(LogLevel::Debug, line);
}
void Log::info(std::string_view line) {
    write(LogLevel::Info, line);
}
void Log::warning(std::string_view line) {
    write(LogLevel::Warning, line);
}
void Log::error(std::string_view line) {
    write(LogLevel::Error, line);
}

void Log::write(LogLevel level, std::string_view line) {
    Console& state = console();
    // Relies on the LogLevel enumerators rising with severity. A dropped line costs no redaction.
    if (level < state.minimumLevel.load()) {
        return;
    }
    // Redaction and formatting happen before the console lock is taken, so other threads wait only
    // for the output itself.
    std::string text = redact(line);
    std::string output(prefixFor(level));
    output += text;
    output += '\n';
    std::scoped_lock lock(state.mutex);
    std::fwrite(output.data(), 1, output.size(), stderr);
    std::fflush(stderr);
    if (state.capturing) {
        // Captured lines carry neither the level prefix nor the newline. `output` already has its
        // own copy, so the text can be moved.
        state.captured.push_back(std::move(text));
        if (state.captured.size() > kCapturedLineLimit) {
            state.captured.pop_front();
        }
    }
}

void Log::setMinimumLevel(LogLevel level) {
    console().minimumLevel.store(level);
}

LogLevel Log::minimumLevel() {
    return console().minimumLevel.load();
}

// Values are blanked after keys, which also catches a secret that stands in a line without its
// key.
std::string Log::redact(std::string_view text) {
    Secrets& state = secrets();
    std::shared_lock lock(state.mutex);
    std::string result = withSecretKeyValuesRedacted(text, state.keys);
    for (const std::string& value : state.values) {
        replaceAll(result, value);
    }
    return result;
}

void Log::addSecretKey(std::string key) {
    KeyPattern pattern(key);
    Secrets& state = secrets();
    std::scoped_lock lock(state.mutex);
    // Patterns are compared after lower-casing, so "API_KEY" is not added beside "api_key".
    if (std::find(state.keys.begin(), state.keys.end(), pattern) == state.keys.end()) {
        state.keys.push_back(std::move(pattern));
    }
}

// The array's initialisers run from left to right, so `value` is moved only after both escaped
// forms have been made from it.
void Log::addSecretValue(std::string value) {
    if (value.size() < kMinimumSecretValueLength) {
        return;
    }
    // A secret also travels percent-escaped inside addresses and form bodies.
    const std::string forms[] = {UrlEscape::escapeComponent(value), UrlEscape::escapeQueryString(value),
                                 std::move(value)};
    Secrets& state = secrets();
    std::scoped_lock lock(state.mutex);
    for (const std::string& form : forms) {
        // Forms can coincide, for instance when nothing in the value needs escaping; each text is
        // kept once.
        if (std::find(state.values.begin(), state.values.end(), form) == state.values.end()) {
            state.values.push_back(form);
        }
    }
    // Longer first, so that a secret containing another is replaced whole.
    std::stable_sort(state.values.begin(), state.values.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

// Turning capture off keeps the lines collected so far; clearCaptured removes them.
void Log::captureForTests(bool enabled) {
    Console& state = console();
    std::scoped_lock lock(state.mutex);
    state.capturing = enabled;
}

std::vector<std::string> Log::capturedLines() {
    Console& state = console();
    std::scoped_lock lock(state.mutex);
    // Copies the lines under the lock, so the result stays valid while other threads go on
    // logging.
    return {state.captured.begin(), state.captured.end()};
}

void Log::clearCaptured() {
    Console& state = console();
    std::scoped_lock lock(state.mutex);
    state.captured.clear();
}

} // namespace fnd
