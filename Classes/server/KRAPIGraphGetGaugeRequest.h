#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/server/KRAPIRequest.h"

class KRAPIGraphGetGaugeRequest;
class KRSpot;

class KRAPIGraphGetGaugeRequestDelegate {
public:
    virtual ~KRAPIGraphGetGaugeRequestDelegate() = default;
    // The user information holds "gauge" (a KRGraph with a decoded image)
    // and "spotID" (std::uint64_t).
    virtual void gaugeRequestSucceeded([[maybe_unused]] KRAPIGraphGetGaugeRequest& request) {}
    // No picture: no reply, an error reply, or bytes that are not an image.
    virtual void gaugeRequestFailed() {}
};

// Fetches the server-drawn wind gauge of a spot (a dial with its latest
// reading, or a status dot when it does not report) as a KRGraph. Like the
// graph, its address is unique and never stored in the download cache.
class KRAPIGraphGetGaugeRequest : public KRAPIRequest {
public:
    // A size of 0 is refused with an assertion report: the request then
    // sends nothing and ends in gaugeRequestFailed.
    static std::shared_ptr<KRAPIGraphGetGaugeRequest>
    requestWithSpot(const std::shared_ptr<KRSpot>& spot, std::uint64_t width, std::uint64_t height,
                    const std::shared_ptr<KRAPIGraphGetGaugeRequestDelegate>& delegate);

    explicit KRAPIGraphGetGaugeRequest(fnd::Passkey key);

    std::string copySpeedUnitKestalAbbreviationString(std::uint64_t index) const;

    std::uint64_t spotID() const { return spotID_; }
    void setSpotID(std::uint64_t id) { spotID_ = id; }
    std::uint64_t width() const { return width_; }
    void setWidth(std::uint64_t width) { width_ = width; }
    std::uint64_t height() const { return height_; }
    void setHeight(std::uint64_t height) { height_ = height; }
    std::uint64_t speedUnit() const { return speedUnit_; }
    void setSpeedUnit(std::uint64_t unit) { speedUnit_ = unit; }
    const std::string& windSpeed() const { return windSpeed_; }
    void setWindSpeed(std::string speed) { windSpeed_ = std::move(speed); }
    const std::string& windDir() const { return windDir_; }
    void setWindDir(std::string direction) { windDir_ = std::move(direction); }
    const std::string& winDirText() const { return winDirText_; }
    void setWinDirText(std::string text) { winDirText_ = std::move(text); }
    const std::string& arrowColor() const { return arrowColor_; }
    void setArrowColor(std::string color) { arrowColor_ = std::move(color); }
    const std::shared_ptr<KRSpot>& passedSpot() const { return passedSpot_; }
    void setPassedSpot(std::shared_ptr<KRSpot> spot) { passedSpot_ = std::move(spot); }

protected:
    void main() override;
    void requestFinished() override;

private:
    std::uint64_t spotID_ = 0;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
    std::uint64_t speedUnit_ = 0;
    std::string windSpeed_;
    std::string windDir_;
    std::string winDirText_;
    std::string arrowColor_;
    std::shared_ptr<KRSpot> passedSpot_;
};
