#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/KRAPISpotSearchRequest.h"

// The spots matching a search text: a place, a post code, a spot's name or
// "lat,lon". The map asks for the one best match; lists ask for a page.
class KRAPISpotGetSpotSetBySearchRequest : public KRAPISpotSearchRequest {
public:
    using KRAPISpotSearchRequest::KRAPISpotSearchRequest;
    // An empty or missing text sends nothing: the delegate hears of a failure.
    static std::shared_ptr<KRAPISpotGetSpotSetBySearchRequest>
    requestWithBySearch(std::optional<std::string> search, bool mapMode,
                        const std::shared_ptr<KRSearchRequestDelegate>& delegate);

    const std::optional<std::string>& search() const { return search_; }
    void setSearch(std::optional<std::string> search) { search_ = std::move(search); }

protected:
    void main() override;

private:
    std::optional<std::string> search_;
};
