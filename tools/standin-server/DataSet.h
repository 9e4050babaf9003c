#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>

namespace standin {

// The folder of JSON files the services answer from, one or more per service.
class DataSet {
public:
    explicit DataSet(std::filesystem::path directory = defaultDirectory());

    // The sample data set in the source tree.
    static std::filesystem::path defaultDirectory();

    const std::filesystem::path& directory() const { return directory_; }

    // The parsed file `name` ("session.json"), or null with a console line
    // when the file is missing or is not JSON; the service then falls back to
    // its own defaults.
    nlohmann::json load(const std::string& name) const;

private:
    std::filesystem::path directory_;
};

} // namespace standin
