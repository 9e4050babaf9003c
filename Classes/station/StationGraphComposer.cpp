/*
 * Turns downloaded bytes into a graph and cuts its picture into two images, a plot without its
 * axis and a strip with the axis alone. The functions are static and keep nothing between calls.
 */
#include "Classes/station/StationGraphComposer.h"

#include "Classes/server/KRGraph.h"
#include "Classes/server/UIDevice.h"
#include "Classes/server/UIImage.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

std::shared_ptr<KRGraph> StationGraphComposer::graphFromData(std::string_view bytes) {
    auto image = UIImage::imageWithScaledData(bytes);
    // A picture without area is refused here, before a canvas is made from its size.
    if (!image || image->size().width <= 0 || image->size().height <= 0) {
        return nullptr;
    }
    return KRGraph::initWithImage(std::move(image));
}

std::shared_ptr<gfx::Image> StationGraphComposer::plotImage(const gfx::Image& graph) {
    const gfx::Size size = graph.size();
    gfx::ImageContext canvas(size, UIDevice::mainScreenScale());
    canvas.context().drawImage(graph, gfx::Rect(0, 0, size.width, size.height));
    canvas.context().clearRect({0, kHeadHeight, kAxisWidth, size.height - kHeadHeight});
    return canvas.makeImage();
}

std::shared_ptr<gfx::Image> StationGraphComposer::axisStripImage(const gfx::Image* graph) {
    gfx::ImageContext canvas({kAxisWidth, kStripHeight}, UIDevice::mainScreenScale());
    auto& context = canvas.context();
    const gfx::Gradient gradient({gfx::Color::withWhite(50 / 255.0, 1), gfx::Color::withWhite(32 / 255.0, 1)},
                                 {0, 1});
    context.drawLinearGradient(gradient, {0, 0}, {0, kStripHeight});
    if (graph) {
        // Drawn unscaled at the origin, the picture is cropped to its axis by the narrow canvas.
        // The clearing that follows also removes the gradient from the top 30 points, so whatever
        // lies behind the strip shows there.
        context.drawImage(*graph, gfx::Point{0, 0});
        context.clearRect({0, 0, kAxisWidth, kHeadHeight});
    }
    return canvas.makeImage();
}
