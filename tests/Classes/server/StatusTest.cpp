/*
 * Pins which dictionaries Status::initWithDictionary accepts and which code and message it reads
 * from them. A spot_status alone is enough and takes precedence, while the reply form needs both
 * status_code and status_message. Anything else gives a null pointer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/server/KRDataRow.h"
#include "Classes/server/Status.h"

namespace status_test {

// One dictionary as JSON text with the outcome expected of it. When made is false, code and
// message are not compared.
struct StatusCase {
    const char* name;
    const char* dictionary;
    bool made;
    std::int64_t code;
    std::optional<std::string> message;
};

TEST(StatusTest, ReadsTheStationFormTheReplyFormOrNothing) {
    // Codes fall into three groups: numbers, also as text ("6" gives 6), null, which gives -9999,
    // and anything else, which gives -2 so that it can't pass for the success code 0.
    const StatusCase cases[] = {
        {"station status", R"({"spot_status": 4})", true, 4, std::nullopt},
        {"station status wins over a reply status",
         R"({"spot_status": 7, "status_code": 0, "status_message": "OK"})", true, 7, std::nullopt},
        {"station status of null", R"({"spot_status": null})", true, -9999, std::nullopt},
        {"reply status", R"({"status_code": 0, "status_message": "OK"})", true, 0, "OK"},
        {"code as text", R"({"status_code": "6", "status_message": "No data"})", true, 6, "No data"},
        // A code that is no number is no success.
        {"code as a word", R"({"status_code": "error", "status_message": "x"})", true, -2, "x"},
        {"code false", R"({"status_code": false, "status_message": "x"})", true, -2, "x"},
        {"code a list", R"({"status_code": [0], "status_message": "x"})", true, -2, "x"},
        {"code null", R"({"status_code": null, "status_message": "x"})", true, -9999, "x"},
        {"station status as a word", R"({"spot_status": "up"})", true, -2, std::nullopt},
        {"code without message", R"({"status_code": 0})", false, 0, std::nullopt},
        {"message without code", R"({"status_message": "OK"})", false, 0, std::nullopt},
        {"empty", "{}", false, 0, std::nullopt},
        {"not a dictionary", "[0, \"OK\"]", false, 0, std::nullopt},
        {"null", "null", false, 0, std::nullopt},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fnd::Value dictionary = fnd::Value::parse(c.dictionary);
        const auto status = Status::initWithDictionary(dictionary);
        // A wrong outcome ends the whole test here, so the cases after it don't run.
        ASSERT_EQ(status != nullptr, c.made);
        if (status) {
            EXPECT_EQ(status->statusCode(), c.code);
            EXPECT_EQ(status->statusMessage(), c.message);
        }
    }
}

} // namespace status_test
