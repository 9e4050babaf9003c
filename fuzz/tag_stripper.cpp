// The tag stripping of server messages against its definition: each tag of
// the text, in turn, removed everywhere from what the earlier ones left. The
// definition takes a pass over the text per tag, so only short inputs are
// checked against it (longer ones are only stripped, within the time-out).
#include <string>
#include <string_view>

#include "Classes/server/NSString.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

constexpr std::size_t kLongestCheckedText = 4096;

std::string withoutEvery(const std::string& text, std::string_view piece) {
    std::string result;
    std::size_t position = 0;
    for (std::size_t found = text.find(piece); found != std::string::npos;
         found = text.find(piece, position)) {
        result.append(text, position, found - position);
        position = found + piece.size();
    }
    result.append(text, position);
    return result;
}

std::string strippedByDefinition(std::string_view text) {
    std::string result(text);
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find('<', position);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('>', open);
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view tag = text.substr(open, close - open + 1);
        if (result.find(tag) != std::string::npos) {
            result = withoutEvery(result, tag);
        }
        position = close;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = velmora::fuzz::textOf(data, size);
    const std::string stripped = NSString::flattenHTML(text);
    if (text.size() <= kLongestCheckedText && stripped != strippedByDefinition(text)) {
        velmora::fuzz::fail("tag stripping differs from its definition");
    }
    velmora::fuzz::finishInput();
    return 0;
}
