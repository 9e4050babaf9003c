/*
 * Reads a named JSON file from one folder and answers an unreadable or malformed one with a logged
 * line and a JSON null, so a caller tests the result instead of catching.
 */
#include "tools/standin-server/DataSet.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace standin {

DataSet::DataSet(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::filesystem::path DataSet::defaultDirectory() {
    return VELMORA_STANDIN_DATA_DIR;
}

nlohmann::json DataSet::load(const std::string& name) const {
    std::filesystem::path path = directory_ / name;
    auto text = fnd::AtomicFile::read(path);
    if (!text) {
        fnd::Log::error("standin: cannot read the data file " + path.string());
        return nullptr;
    }
    // With exceptions off, bad text yields a discarded value.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        fnd::Log::error("standin: the data file " + path.string() + " is not JSON");
        return nullptr;
    }
    return parsed;
}

} // namespace standin
