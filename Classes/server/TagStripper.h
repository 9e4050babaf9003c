#pragma once

#include <string>
#include <string_view>

// Removes HTML tags from server texts the way NSString::flattenHTML defines
// it: the tags are the pieces from the first "<" after each ">" up to the
// next ">", taken from the text as given, and one after the other, each
// removes every occurrence of itself from what the earlier ones left, so a
// removal that joins two pieces into a later tag removes that too.
//
// Done one tag at a time, that costs a pass over the whole text per tag,
// which a server text with thousands of distinct tags turns into seconds.
// This gives the same result in time close to the length of the text: every
// occurrence ends at a ">" and holds no other, so each ">" is matched, from
// the right, against all tags at once (a trie of the reversed tags), and a
// ">" is rechecked only when a removal in front of it lengthens the text it
// ends.
class TagStripper {
public:
    static std::string strip(std::string_view text);
};
