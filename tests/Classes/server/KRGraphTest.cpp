/*
 * Checks the archive round trip of a KRGraph, whose picture is stored as bytes inside the JSON
 * text of the archive. A restored graph has to ask for a reload, and an archive whose picture is
 * absent or can't be decoded has to give no graph at all. Both tests register the archive classes
 * before they archive or restore anything.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/server/KRContainer.h"
#include "Classes/server/KRGraph.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace graph_archive_test {

TEST(KRGraphTest, AnArchivedGraphComesBackWithItsPictureMarkedForReload) {
    KRContainer::registerArchiveClasses();
    // A width of 10 at scale 2 makes 20 pixels. The checks below would notice a lost scale, as the
    // size would then come back as 20.
    const auto image = gfx::Image::filled({10, 6}, gfx::Color::blueColor(), 2);
    auto graph = KRGraph::initWithImage(image);
    EXPECT_FALSE(graph->reload());

    const auto restored =
        fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRGraph>(fnd::KeyedArchiver::archivedData(graph));
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->reload());
    ASSERT_TRUE(restored->image());
    EXPECT_EQ(restored->image()->pixelWidth(), 20);
    EXPECT_EQ(restored->image()->scale(), 2);
    EXPECT_DOUBLE_EQ(restored->image()->size().width, 10);
    EXPECT_NEAR(restored->image()->colorAtPixel(3, 3).blue(), 1.0, 0.01);
}

TEST(KRGraphTest, AnArchiveWithoutAPictureGivesNoGraph) {
    KRContainer::registerArchiveClasses();
    // A graph whose reply was no image archives nothing to show.
    EXPECT_FALSE(fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRGraph>(
        fnd::KeyedArchiver::archivedData(KRGraph::initWithImage(nullptr))));

    // Bytes that are not a picture: the archive of a picture with its PNG
    // bytes cut short.
    std::string archive = fnd::KeyedArchiver::archivedData(
        KRGraph::initWithImage(gfx::Image::filled({4, 4}, gfx::Color::redColor())));
    auto json = nlohmann::json::parse(archive, nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    bool cut = false;
    // A std::function, so that the lambda can call itself and reach the bytes however deeply they
    // are nested.
    std::function<void(nlohmann::json&)> cutBytes = [&](nlohmann::json& node) {
        if (node.is_object()) {
            for (auto& [key, value] : node.items()) {
                if (key == "$bytes" && value.is_string()) {
                    // The key and the string type stay, so the JSON remains well formed and only
                    // the decoding of the picture can fail.
                    value = value.get<std::string>().substr(0, 12);
                    cut = true;
                } else {
                    cutBytes(value);
                }
            }
        } else if (node.is_array()) {
            for (auto& element : node) {
                cutBytes(element);
            }
        }
    };
    cutBytes(json);
    // Without a cut the graph would be restored and the last check would fail too; this one tells
    // that case apart from a damaged picture being accepted.
    ASSERT_TRUE(cut);
    EXPECT_FALSE(fnd::KeyedUnarchiver::unarchiveObjectOfClass<KRGraph>(json.dump()));
}

} // namespace graph_archive_test
