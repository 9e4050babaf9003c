/*
 * Wraps a server-drawn picture and moves it in and out of a keyed archive. Encoding stores one
 * dictionary with the PNG bytes and the scale; decoding rebuilds the image from it and marks the
 * graph with `reload`.
 */
#include "Classes/server/KRGraph.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/graphics/Image.h"

namespace {
constexpr const char* kGraphImageKey = "Archiv_KRGraph_Image";
constexpr const char* kGraphImageBytesKey = "png";
constexpr const char* kGraphImageScaleKey = "scale";
} // namespace

std::shared_ptr<KRGraph> KRGraph::initWithImage(std::shared_ptr<gfx::Image> image) {
    auto graph = std::make_shared<KRGraph>();
    graph->image_ = std::move(image);
    return graph;
}

void KRGraph::encodeWithCoder(fnd::KeyedArchiver& coder) const {
    // Nothing is written for a graph without an image, so initWithCoder() finds no bytes and
    // returns null instead of an empty graph.
    if (!image_) {
        return;
    }
    coder.encodeValue(fnd::Value{{kGraphImageBytesKey, fnd::bytesValue(image_->pngData())},
                                 {kGraphImageScaleKey, image_->scale()}},
                      kGraphImageKey);
}

std::shared_ptr<KRGraph> KRGraph::initWithCoder(fnd::KeyedUnarchiver& coder) {
    const fnd::Value stored = coder.decodeValue(kGraphImageKey);
    const fnd::Value* bytes = fnd::member(stored, kGraphImageBytesKey);
    const auto png = bytes != nullptr ? fnd::bytesOf(*bytes) : std::nullopt;
    if (!png) {
        return nullptr;
    }
    double scale = fnd::doubleForKey(stored, kGraphImageScaleKey, 1.0);
    // Written as a negated comparison so that NaN fails it too. A scale that is not above 0 or is
    // over 16 becomes 1, which keeps the picture rather than losing it.
    if (!(scale > 0.0) || scale > 16.0) {
        scale = 1.0;
    }
    auto image = gfx::Image::fromData(*png, scale);
    if (!image) {
        return nullptr;
    }
    auto graph = initWithImage(std::move(image));
    graph->reload_ = true;
    return graph;
}
