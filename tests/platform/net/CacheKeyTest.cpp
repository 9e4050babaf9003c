/*
 * Checks, one table row at a time, that CacheKey::forUrl leaves the tl_token and tl_apikey fields
 * out of a URL's query and keeps the other fields, their order and the fragment. A field goes by
 * its whole name, compared after percent-decoding and without regard to case, and never by its
 * value.
 */
#include "platform/net/CacheKey.h"

#include <string>

#include <gtest/gtest.h>

namespace cache_key_test {

TEST(CacheKeyTest, CredentialFieldsLeaveTheKeyWhereverAndHoweverTheyAreWritten) {
    struct Case {
        const char* name;
        std::string url;
        std::string key;
    };
    const Case cases[] = {
        {"no query", "http://h/a", "http://h/a"},
        {"between others", "http://h/a?x=1&tl_token=T&y=2", "http://h/a?x=1&y=2"},
        {"first and last", "http://h/a?tl_apikey=K&x=1&tl_token=T", "http://h/a?x=1"},
        {"the only field", "http://h/a?tl_token=T", "http://h/a?"},
        {"any letter case", "http://h/a?TL_Token=T&x=1", "http://h/a?x=1"},
        {"an escaped name", "http://h/a?tl%5Ftoken=T&x=1", "http://h/a?x=1"},
        {"without a value", "http://h/a?tl_token&x=1", "http://h/a?x=1"},
        {"before a fragment", "http://h/a?x=1&tl_token=T#top", "http://h/a?x=1#top"},
        {"names that only start alike stay", "http://h/a?tl_tokens=1&tl_apikeyx=2",
         "http://h/a?tl_tokens=1&tl_apikeyx=2"},
        {"a value that looks like a field stays", "http://h/a?q=tl_token%3DT", "http://h/a?q=tl_token%3DT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::CacheKey::forUrl(c.url), c.key);
    }
}

} // namespace cache_key_test
