/*
 * Sends messages through encode() and decode() and compares them field by field, then feeds
 * decode() texts it has to refuse. encode() gives the line without its newline and decode()
 * accepts it with one. A refusal comes back as an empty result, with the reason written through
 * the second argument.
 */
#include <gtest/gtest.h>

#include "app/InstanceMessage.h"

namespace instance_message_test {

using host::InstanceMessage;

TEST(InstanceMessageTest, MessagesSurviveTheWire) {
    const InstanceMessage messages[] = {
        InstanceMessage::openUrl("velmora:tlwindmeter/%7B%22obs_avg%22%3A5.5%7D"),
        InstanceMessage::openUrl("velmora:spot/Zürich"),
        InstanceMessage::push({{"aps", {{"badge", 4}, {"alert", "Wind \"25\" kn\nnow"}}}}),
    };
    for (const auto& message : messages) {
        const std::string wire = message.encode();
        SCOPED_TRACE(wire);
        // The third message has a newline in its alert text; it must leave encode() as an escape,
        // or one message would read as two lines.
        EXPECT_EQ(wire.find('\n'), std::string::npos) << "one line";
        std::string problem;
        const auto decoded = InstanceMessage::decode(wire + "\n", &problem);
        // The checks below dereference the optional, so the test has to stop here when decoding
        // failed.
        ASSERT_TRUE(decoded) << problem;
        EXPECT_EQ(decoded->kind, message.kind);
        EXPECT_EQ(decoded->url, message.url);
        EXPECT_EQ(decoded->payload, message.payload);
    }
}

TEST(InstanceMessageTest, RefusesAnythingButOneWellFormedMessage) {
    // Each reason is a fragment looked up in the full problem text. The last case is a valid
    // message followed by kMaximumBytes blanks, which shows that trailing blanks count towards the
    // limit.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {"open velmora:spot/1", "not JSON"},
        {"{\"open-url\": \"velmora:spot/1\"", "not JSON"},
        {"{\"open-url\": \"\xff\xfe\"}", "not JSON"},
        {"[\"open-url\", \"velmora:spot/1\"]", "exactly one of"},
        {"{}", "exactly one of"},
        {R"({"open-url": "velmora:spot/1", "push": {}})", "exactly one of"},
        {R"({"open-file": "/etc/passwd"})", "unknown message \"open-file\""},
        {R"({"open-url": 12})", "the address is not text"},
        {R"({"open-url": ""})", "the address is empty"},
        {R"({"open-url": "velmora:spot/1\u0000x"})", "control characters"},
        {R"({"open-url": ")" + std::string(InstanceMessage::kMaximumUrlBytes + 1, 'a') + "\"}",
         "longer than 8192"},
        {R"({"push": "badge 3"})", "not a JSON dictionary"},
        {R"({"push": {"aps": {"badge": 3}}})" + std::string(InstanceMessage::kMaximumBytes, ' '),
         "longer than 65536"},
    };
    for (const auto& c : cases) {
        // The last case runs past 65536 characters, so the trace is cut to 60.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string problem;
        EXPECT_FALSE(InstanceMessage::decode(c.text, &problem));
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
}

} // namespace instance_message_test
