#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Classes/server/KRAPIRequest.h"

class KRAPIGraphGetGraphRequest;
class KRSpot;

class KRAPIGraphGetGraphRequestDelegate {
public:
    virtual ~KRAPIGraphGetGraphRequestDelegate() = default;
    // The user information holds "graph" (a KRGraph with a decoded image)
    // and "spotID" (std::uint64_t).
    virtual void graphRequestSucceeded([[maybe_unused]] KRAPIGraphGetGraphRequest& request) {}
    // No picture: no reply, an error reply, or bytes that are not an image.
    virtual void graphRequestFailed() {}
};

// Fetches the server-drawn wind graph of a spot and hands it over as a
// KRGraph. The picture's address is unique (it carries the time), so it is
// never stored in the download cache.
class KRAPIGraphGetGraphRequest : public KRAPIRequest {
public:
    // The server gets a canvas enlarged by 1/scale and a scale that brings it
    // back to the wanted pixel size (width times the screen's scale). A size
    // or scale of 0 or below is refused with an assertion report: the
    // request then sends nothing and ends in graphRequestFailed.
    static std::shared_ptr<KRAPIGraphGetGraphRequest>
    requestWithSpot(const KRSpot& spot, std::uint64_t width, std::uint64_t height, float scale,
                    bool windDirectionArrows, std::string_view backgroundColor,
                    const std::shared_ptr<KRAPIGraphGetGraphRequestDelegate>& delegate, std::uint64_t type);
    // As requestWithSpot, with the caller's event word instead of "ignore".
    static std::shared_ptr<KRAPIGraphGetGraphRequest>
    requestWithSpotAndEvent(const KRSpot& spot, std::uint64_t width, std::uint64_t height, float scale,
                            bool windDirectionArrows, std::string_view backgroundColor,
                            const std::shared_ptr<KRAPIGraphGetGraphRequestDelegate>& delegate,
                            std::string event, std::uint64_t type);

    explicit KRAPIGraphGetGraphRequest(fnd::Passkey key);

    std::string copySpeedUnitKestalAbbreviationString(std::uint64_t index) const;

    std::uint64_t spotID() const { return spotID_; }
    void setSpotID(std::uint64_t id) { spotID_ = id; }
    std::uint64_t favSpotID() const { return favSpotID_; }
    void setFavSpotID(std::uint64_t id) { favSpotID_ = id; }
    std::uint64_t spotType() const { return spotType_; }
    void setSpotType(std::uint64_t type) { spotType_ = type; }
    std::uint64_t width() const { return width_; }
    void setWidth(std::uint64_t width) { width_ = width; }
    std::uint64_t height() const { return height_; }
    void setHeight(std::uint64_t height) { height_ = height; }
    float scale() const { return scale_; }
    void setScale(float scale) { scale_ = scale; }
    bool showWindDirectionArrows() const { return showWindDirectionArrows_; }
    void setShowWindDirectionArrows(bool show) { showWindDirectionArrows_ = show; }
    std::uint64_t speedUnit() const { return speedUnit_; }
    void setSpeedUnit(std::uint64_t unit) { speedUnit_ = unit; }
    const std::string& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::string color) { backgroundColor_ = std::move(color); }
    const std::string& axisColor() const { return axisColor_; }
    void setAxisColor(std::string color) { axisColor_ = std::move(color); }
    bool loadExtendedGraph() const { return loadExtendedGraph_; }
    void setLoadExtendedGraph(bool load) { loadExtendedGraph_ = load; }
    const std::string& event() const { return event_; }
    void setEvent(std::string event) { event_ = std::move(event); }
    std::uint64_t type() const { return type_; }
    void setType(std::uint64_t type) { type_ = type; }

protected:
    void main() override;
    void requestFinished() override;

private:
    std::uint64_t spotID_ = 0;
    std::uint64_t favSpotID_ = 0;
    std::uint64_t spotType_ = 0;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    float scale_ = 1.0f;
    bool showWindDirectionArrows_ = false;
    std::uint64_t speedUnit_ = 0;
    std::string backgroundColor_;
    std::string axisColor_;
    bool loadExtendedGraph_ = false;
    std::string event_;
    std::uint64_t type_ = 1;
};
