#pragma once

#include <memory>

#include "Classes/server/KRContainer.h"
#include "platform/foundation/Archivable.h"

namespace fnd {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd
namespace gfx {
class Image;
}

// A picture the server drew for a spot: its wind graph or its wind gauge.
//
// The image is set when the graph is made and never changes, so any thread
// may read it; `reload` is a plain flag for the main thread.
class KRGraph : public KRContainer, public fnd::Archivable {
public:
    // A graph without an image is allowed: the callers test the image.
    static std::shared_ptr<KRGraph> initWithImage(std::shared_ptr<gfx::Image> image);
    // Null when the archive holds no image, or bytes that are not one.
    static std::shared_ptr<KRGraph> initWithCoder(fnd::KeyedUnarchiver& coder);

    const std::shared_ptr<gfx::Image>& image() const { return image_; }
    // NO for a graph just fetched, YES for one read back from an archive.
    bool reload() const { return reload_; }
    void setReload(bool reload) { reload_ = reload; }

    std::string archiveClassName() const override { return "KRGraph"; }
    // Only the image is archived, as PNG bytes with its scale.
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    KRGraph() = default;

private:
    std::shared_ptr<gfx::Image> image_;
    bool reload_ = false;
};
