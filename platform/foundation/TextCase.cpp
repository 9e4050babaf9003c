#include "platform/foundation/TextCase.h"

namespace fnd {

namespace {

bool isAsciiSpace(unsigned char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

char asciiUpper(unsigned char byte) {
    return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
}

char asciiLower(unsigned char byte) {
    return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
}

} // namespace

std::string TextCase::upper(std::string text) {
    for (char& c : text) {
        c = asciiUpper(static_cast<unsigned char>(c));
    }
    return text;
}

std::string TextCase::capitalizedWords(std::string text) {
    bool wordStart = true;
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiSpace(byte)) {
            wordStart = true;
            continue;
        }
        c = wordStart ? asciiUpper(byte) : asciiLower(byte);
        wordStart = false;
    }
    return text;
}

} // namespace fnd
