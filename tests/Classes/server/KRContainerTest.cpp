/*
 * Pins down how KRContainer reads fields out of a KRDataRow and what happens when it can't.
 * readData finds the raw value, or gives null and reports the failure if the field was required.
 * The typed readers convert a value that was found, fall back to the caller's default or to no
 * value for one that is absent or null, and throw a KRException for a list or dictionary. The last
 * test covers the row itself, which wraps either one dictionary or a column index together with a
 * list of values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/server/KRContainer.h"
#include "Classes/server/KRDataRow.h"
#include "Classes/server/KRException.h"
#include "support/app/ReportRecorder.h"

namespace {

// The base readers need an object to name in reports.
class NamedTestContainer : public KRContainer {
public:
    std::optional<std::string> reportDescription() const override { return "NamedTestContainer"; }
};

TEST(KRContainerReadTest, EachFailedReadIsReportedWithItsExactText) {
    const NamedTestContainer container;
    const fnd::Value dictionary = {{"present", 5}, {"nothing", nullptr}};
    const KRDataRow row(dictionary);
    struct Case {
        const KRDataRow* row;
        std::optional<std::string_view> field;
        bool required;
        // Empty means that the read has to fail without a report, as it does for a field that
        // isn't required.
        std::string report;
    };
    const Case cases[] = {
        {nullptr, "spot_id", true, "Invalid data \"spot_id\" dictionary in NamedTestContainer."},
        {&row, std::nullopt, true, "Invalid data \"(null)\" field in NamedTestContainer."},
        {&row, "missing", true, "Required data field \"missing\" was not found in NamedTestContainer."},
        {&row, "nothing", true, "Required data field \"nothing\" was not found in NamedTestContainer."},
        {&row, "missing", false, ""},
        {&row, "nothing", false, ""},
    };
    for (const auto& c : cases) {
        // A fresh recorder for each case keeps the counts apart, so that exactly one report can be
        // asked for.
        velmora::test::ReportRecorder recorder;
        EXPECT_EQ(container.readData(c.row, c.field, c.required), nullptr);
        if (c.report.empty()) {
            EXPECT_EQ(recorder.count(), 0u) << c.field.value_or("(none)");
            continue;
        }
        // Ends the test if nothing was recorded, because reports()[0] below needs an entry.
        ASSERT_EQ(recorder.count(), 1u) << c.report;
        const auto report = recorder.reports()[0];
        EXPECT_NE(report.title.find(" Error"), std::string::npos);
        // The line breaks are part of the search, so the sentence has to fill a line of its own
        // and can't be a piece of a longer one.
        EXPECT_NE(report.report.find("\n" + c.report + "\n"), std::string::npos) << report.report;
    }
    velmora::test::ReportRecorder recorder;
    const fnd::Value* present = container.readData(&row, "present", true);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(*present, 5);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST(KRContainerReadTest, TypedReadersConvertWhatIsSentAndFallBackToTheirDefault) {
    const NamedTestContainer container;
    const fnd::Value dictionary = {{"whole", 42},
                                   {"decimal", 2.75},
                                   {"text", "12"},
                                   {"negative", -1},
                                   {"flag", true},
                                   {"word", "calm"},
                                   {"huge", 18446744073709551615ull},
                                   {"nothing", nullptr}};
    const KRDataRow row(dictionary);

    EXPECT_EQ(container.readUnsignedInteger(&row, "whole", true, 7), 42u);
    // The fraction is cut off and not rounded: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(container.readUnsignedInteger(&row, "decimal", true, 7), 2u);
    EXPECT_EQ(container.readUnsignedInteger(&row, "text", true, 7), 12u);
    // The largest 64-bit value has to arrive digit for digit. A detour through double would round
    // it up to 2^64, which no longer fits.
    EXPECT_EQ(container.readUnsignedInteger(&row, "huge", true, 7), 18446744073709551615ull);
    // A negative whole number taken as unsigned wraps, as it always has.
    EXPECT_EQ(container.readUnsignedInteger(&row, "negative", true, 7), 18446744073709551615ull);
    EXPECT_EQ(container.readUnsignedInteger(&row, "nothing", false, 7), 7u);
    EXPECT_EQ(container.readUnsignedInteger(&row, "missing", false, 7), 7u);

    EXPECT_FLOAT_EQ(container.readFloat(&row, "decimal", true, -1), 2.75f);
    EXPECT_FLOAT_EQ(container.readFloat(&row, "text", true, -1), 12.0f);
    // A word has no number in it and reads as 0, not as the default of -1. The default stands in
    // for a missing value, not for one that doesn't convert.
    EXPECT_FLOAT_EQ(container.readFloat(&row, "word", true, -1), 0.0f);
    EXPECT_FLOAT_EQ(container.readFloat(&row, "missing", false, -1), -1.0f);

    EXPECT_EQ(container.readInteger(&row, "negative", true, 3), -1);
    EXPECT_TRUE(container.readFlag(&row, "flag", true, false));
    EXPECT_TRUE(container.readFlag(&row, "whole", true, false));
    EXPECT_TRUE(container.readFlag(&row, "nothing", false, true));
    EXPECT_EQ(container.readText(&row, "word", true), "calm");
    EXPECT_EQ(container.readText(&row, "whole", true), "42");
    EXPECT_EQ(container.readText(&row, "nothing", false), std::nullopt);
    EXPECT_EQ(container.readNumber(&row, "whole", true), 42.0);
    EXPECT_EQ(container.readNumber(&row, "decimal", true), 2.75);
}

TEST(KRContainerReadTest, ListsAndDictionariesWhereAScalarIsWantedCannotBeRead) {
    const NamedTestContainer container;
    const fnd::Value dictionary = {{"list", {1, 2}}, {"object", {{"a", 1}}}};
    const KRDataRow row(dictionary);
    // Both fields are present, so what fails here is the kind of value and not the lookup. A
    // default passed along doesn't prevent the exception.
    for (const char* field : {"list", "object"}) {
        EXPECT_THROW(container.readUnsignedInteger(&row, field, true, 0), KRException) << field;
        EXPECT_THROW(container.readFloat(&row, field, true, 0), KRException) << field;
        EXPECT_THROW(container.readText(&row, field, true), KRException) << field;
        EXPECT_THROW(container.readFlag(&row, field, true, false), KRException) << field;
    }
    try {
        container.readInteger(&row, "list", true, 0);
        FAIL() << "no exception";
    } catch (const KRException& failure) {
        EXPECT_EQ(failure.name(), "InvalidValue");
        // The message has to name the field in quotes, so that the bad entry can be found from the
        // exception alone.
        EXPECT_NE(std::string(failure.what()).find("\"list\""), std::string::npos) << failure.what();
    }
    // The value as sent is still available to whoever wants the list itself.
    EXPECT_TRUE(container.readData(&row, "list", true)->is_array());
}

TEST(KRDataRowTest, TableRowsReadLikeTheDictionaryTheirNamesAndValuesWouldMake) {
    // The 3 at index 2 is no name but still takes up a place. If it were skipped, avg would move
    // from index 3 to 2 and pick up "ignored" instead of null.
    const fnd::Value names = {"spot_id", "name", 3, "avg", "name"};
    const auto columns = KRDataRow::indexColumns(names);

    const fnd::Value values = {17, "first", "ignored", nullptr, "second"};
    const KRDataRow row(columns, values);
    EXPECT_EQ(*row.find("spot_id"), 17);
    // A repeated name stands for its last value, as zipping would leave it.
    EXPECT_EQ(*row.find("name"), "second");
    // A null in the list is still a value that was found: avg gives a pointer to a null value,
    // whereas gust, which is no column, gives a null pointer.
    ASSERT_NE(row.find("avg"), nullptr);
    EXPECT_TRUE(row.find("avg")->is_null());
    EXPECT_EQ(row.find("gust"), nullptr);

    const fnd::Value shortValues = {17};
    // There is one value for five names. avg sits at index 3, past the end of the list, and counts
    // as absent.
    EXPECT_EQ(KRDataRow(columns, shortValues).find("avg"), nullptr);
    // Input of the wrong shape finds nothing and doesn't throw, be it text in place of the values,
    // a list in place of the dictionary or text in place of the names.
    const fnd::Value notAList = "row";
    EXPECT_EQ(KRDataRow(columns, notAList).find("spot_id"), nullptr);
    EXPECT_EQ(KRDataRow(fnd::Value::array()).find("spot_id"), nullptr);
    EXPECT_TRUE(KRDataRow::indexColumns(fnd::Value("names")).empty());
}

} // namespace
