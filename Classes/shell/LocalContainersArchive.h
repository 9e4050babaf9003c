#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Archivable.h"
#include <nlohmann/json.hpp>

#include "platform/foundation/Value.h"

namespace fnd {
class KeyedUnarchiver;
}

// The root of "localContainers.cache": a guest's saved map views in their
// stored form, a list of dictionaries.
class LocalContainersArchive : public fnd::Archivable {
public:
    static constexpr const char* kFileName = "localContainers.cache";
    static constexpr const char* kListKey = "localContainersRaw";

    static void registerArchiveClass();
    // None when the stored value is not a list.
    static std::shared_ptr<LocalContainersArchive> initWithCoder(fnd::KeyedUnarchiver& coder);

    fnd::Value localContainersRaw = fnd::Value::array();

    std::string archiveClassName() const override { return "AppDelegateLocalContainers"; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
};
