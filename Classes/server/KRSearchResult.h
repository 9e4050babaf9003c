#pragma once

#include <cstdint>
#include <memory>

#include "Classes/server/KRSpotContainer.h"
#include "platform/foundation/Archivable.h"

namespace fnd {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace fnd

// The spots found for a search, with where and how far the server searched.
// The search fields are set when it is built; only the count and the zoom
// flag change later, on the main thread.
class KRSearchResult : public KRSpotContainer, public fnd::Archivable {
public:
    // The search meta-data of a reply of the search family; the spots are
    // given afterwards.
    static std::shared_ptr<KRSearchResult> initWithSearchResultData(const KRDataRow& data);
    static std::shared_ptr<KRSearchResult> initWithNoResults();
    static std::shared_ptr<KRSearchResult> initWithCoder(fnd::KeyedUnarchiver& coder);

    maps::Coordinate center() const { return center_; }
    std::uint64_t distanceInKM() const { return distanceInKM_; }
    std::uint64_t spotCount() const { return spotCount_; }
    void setSpotCount(std::uint64_t count) { spotCount_ = count; }
    std::uint64_t accuracy() const { return accuracy_; }
    bool adjustZoomLevelAfterSearch() const { return adjustZoomLevelAfterSearch_; }
    void setAdjustZoomLevelAfterSearch(bool adjust) { adjustZoomLevelAfterSearch_ = adjust; }

    std::optional<std::string> reportDescription() const override;
    std::string archiveClassName() const override { return "KRSearchResult"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    KRSearchResult() = default;

private:
    maps::Coordinate center_;
    std::uint64_t distanceInKM_ = 0;
    std::uint64_t spotCount_ = 0;
    std::uint64_t accuracy_ = 0;
    bool adjustZoomLevelAfterSearch_ = true;
};
