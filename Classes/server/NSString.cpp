#include "Classes/server/NSString.h"

#include "platform/foundation/Md5.h"

namespace {

std::string withoutOccurrences(const std::string& text, std::string_view piece) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    for (std::size_t found = text.find(piece); found != std::string::npos;
         found = text.find(piece, position)) {
        result.append(text, position, found - position);
        position = found + piece.size();
    }
    result.append(text, position);
    return result;
}

} // namespace

std::string NSString::flattenHTML(std::string_view text) {
    // Tags are found in the text as given, and every copy of each one is
    // removed from the result, so a tag repeated later goes in one pass.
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
        std::string tag(text.substr(open, close - open));
        tag.push_back('>');
        result = withoutOccurrences(result, tag);
        position = close;
    }
    return result;
}

std::string NSString::MD5Hash(std::string_view text) {
    return fnd::Md5::hexDigest(text);
}
