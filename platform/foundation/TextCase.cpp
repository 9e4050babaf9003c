/*
 * Changes and compares letter case one byte at a time, without a locale. Bytes from 0x80 up fall
 * outside the tested ranges, so multi-byte UTF-8 characters pass through whole and a text keeps
 * its length. The comparisons fold both sides to lower case as they go and copy neither text.
 */
#include "platform/foundation/TextCase.h"

#include <algorithm>

namespace fnd {

namespace {

bool isAsciiSpace(unsigned char byte) {
    // The range from tab to carriage return, 9 to 13, also takes in line feed, vertical tab and
    // form feed.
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

std::string TextCase::lower(std::string text) {
    for (char& c : text) {
        c = asciiLower(static_cast<unsigned char>(c));
    }
    return text;
}

bool TextCase::equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return asciiLower(static_cast<unsigned char>(x)) == asciiLower(static_cast<unsigned char>(y));
    });
}

bool TextCase::lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        return static_cast<unsigned char>(asciiLower(static_cast<unsigned char>(x))) <
               static_cast<unsigned char>(asciiLower(static_cast<unsigned char>(y)));
    });
}

std::string TextCase::capitalizedWords(std::string text) {
    bool wordStart = true;
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiSpace(byte)) {
            wordStart = true;
            continue;
        }
        // Only white space starts a word, so "well-KNOWN fact" becomes "Well-known Fact".
        c = wordStart ? asciiUpper(byte) : asciiLower(byte);
        wordStart = false;
    }
    return text;
}

} // namespace fnd
