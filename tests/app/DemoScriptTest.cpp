/*
 * Runs the demo script through the real program and checks the pictures it leaves. The script is
 * first parsed in the test itself to learn which screenshots to expect, then the program runs the
 * same file, and each expected name is looked for in its output and on disk.
 */
#include <gtest/gtest.h>

#include "app/ChildProcess.h"
#include "app/ScriptParser.h"
#include "platform/graphics/Image.h"
#include "support/StandinServerFixture.h"
#include "support/TempHome.h"

namespace demo_script_test {

// What ./scripts/run does where no display exists: the velmora program runs
// the demo script against the stand-in server with a fresh data home.
class DemoScriptTest : public velmora::test::StandinServerTest {};

TEST_F(DemoScriptTest, TheHeadlessDemoWritesItsScreenshots) {
    const auto script = host::ScriptParser::parseFile(VELMORA_DEMO_SCRIPT);
    ASSERT_TRUE(script.ok()) << script.errors.front();
    std::vector<std::filesystem::path> expected;
    for (const auto& step : script.steps) {
        if (step.kind == host::ScriptStep::Kind::Screenshot) {
            // The names come from the script, so a screenshot step added to the demo is checked
            // without a change here.
            expected.push_back(step.text);
        }
    }
    // With no names the loop below would check nothing and the test would pass.
    ASSERT_FALSE(expected.empty()) << "the demo shows at least one screen";

    const auto folder = velmora::test::TempHome::makeTemporaryFolder("velmora-demo");
    const auto out = folder / "out";
    const auto run = velmora::test::ChildProcess::run(
        VELMORA_HOST_PROGRAM, {"--headless", "--script", VELMORA_DEMO_SCRIPT, "--out", out.string(), "--home",
                               (folder / "home").string(), "--server", server().baseAddress()});
    // A failed run does not end the test here, so the output still shows which screenshots were
    // reached.
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    for (const auto& name : expected) {
        SCOPED_TRACE(name.string());
        const auto path = out / name;
        // The line break in the searched text keeps a longer path that merely begins with this one
        // from matching.
        EXPECT_NE(run.output.find("screenshot: " + path.string() + "\n"), std::string::npos) << run.output;
        const auto image = gfx::Image::fromFile(path);
        // The size checks dereference the image, so the test has to stop here when there is none.
        ASSERT_TRUE(image) << "missing or not a PNG";
        EXPECT_EQ(image->pixelWidth(), 640);
        EXPECT_EQ(image->pixelHeight(), 1136);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace demo_script_test
