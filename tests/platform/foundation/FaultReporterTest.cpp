/*
 * Checks how faults are reported, with a handler and without one, and how exceptions are named.
 * The fixture removes the program's handler while it is being built and keeps it until TearDown,
 * so a test sees just what it installs itself. Without a handler the fault goes to the log, which
 * the test captures.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/ExceptionName.h"
#include "platform/foundation/FaultReporter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NamedException.h"

namespace {

// Puts back whatever handler the program had installed.
class FaultReporterTest : public testing::Test {
protected:
    void TearDown() override {
        fnd::FaultReporter::setHandler(std::move(programHandler_));
        fnd::Log::captureForTests(false);
    }

    fnd::FaultReporter::Handler programHandler_ = fnd::FaultReporter::setHandler(nullptr);
};

TEST_F(FaultReporterTest, TheHandlerGetsTheKindThePlaceAndTheFormattedMessage) {
    std::vector<fnd::Fault> faults;
    std::vector<std::string> messages;
    // The handler refers to the test's locals, so nothing may report a fault between the end of
    // the body and TearDown.
    fnd::FaultReporter::setHandler([&](const fnd::Fault& fault) {
        faults.push_back(fault);
        messages.push_back(fault.message);
    });

    const int assertLine = __LINE__ + 1;
    // An empty message must still reach the handler.
    FND_REPORT_ASSERT("");
    const int errorLine = __LINE__ + 1;
    FND_REPORT_ERROR("Caught %@: %@", std::string("Bad"), "reason");

    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].kind, fnd::Fault::Kind::Assertion);
    EXPECT_EQ(faults[0].line, assertLine);
    EXPECT_EQ(messages[0], "");
    EXPECT_EQ(faults[1].kind, fnd::Fault::Kind::Error);
    EXPECT_EQ(faults[1].line, errorLine);
    EXPECT_EQ(messages[1], "Caught Bad: reason");
    // Matched as a part, since the file may come with its folders; the log line below has the bare
    // file name.
    EXPECT_NE(std::string(faults[1].file).find("FaultReporterTest.cpp"), std::string::npos);
}

TEST_F(FaultReporterTest, WithoutAHandlerAFaultIsOneErrorLineWithItsPlace) {
    fnd::Log::captureForTests(true);
    fnd::Log::clearCaptured();

    const int line = __LINE__ + 1;
    FND_REPORT_ASSERT("row %d of %d", 7, 3);

    const auto lines = fnd::Log::capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "assertion at FaultReporterTest.cpp:" + std::to_string(line) + ": row 7 of 3");
}

struct NamedFailure : std::runtime_error, fnd::NamedException {
    NamedFailure() : std::runtime_error("broken reply") {}
    // Returns a reference, so the text has to be a member that lives as long as the exception.
    const std::string& name() const override { return name_; }
    std::string name_ = "KRSpotParseException";
};

namespace inner {
struct PlainFailure : std::exception {};
} // namespace inner

// The name is found through a std::exception that also derives from NamedException; otherwise the
// type is written out with its namespaces.
TEST(ExceptionName, ANamedExceptionGoesByItsNameAnyOtherByItsReadableType) {
    EXPECT_EQ(fnd::ExceptionName::of(NamedFailure()), "KRSpotParseException");
    EXPECT_EQ(fnd::ExceptionName::of(std::out_of_range("x")), "std::out_of_range");
    EXPECT_EQ(fnd::ExceptionName::of(inner::PlainFailure()), "(anonymous namespace)::inner::PlainFailure");
}

} // namespace
