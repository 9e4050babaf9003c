#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/KRDataRow.h"

class ModelRun;

// One forecast model and its runs.
class Model {
public:
    // Reads the fields it knows from a dictionary and ignores all other keys;
    // anything but a dictionary gives a record with every field empty.
    static std::shared_ptr<Model> initWithDictionary(const KRDataRow& dictionary);

    const std::optional<std::string>& color() const { return color_; }
    void setColor(std::optional<std::string> color);
    const std::optional<std::string>& group_name() const { return group_name_; }
    void setGroup_name(std::optional<std::string> group_name);
    std::int32_t model_id() const { return model_id_; }
    void setModel_id(std::int32_t model_id) { model_id_ = model_id; }
    const std::optional<std::string>& model_name() const { return model_name_; }
    void setModel_name(std::optional<std::string> model_name);
    const std::vector<std::shared_ptr<ModelRun>>& model_runs() const { return model_runs_; }
    void setModel_runs(std::vector<std::shared_ptr<ModelRun>> model_runs);
    std::int32_t priority() const { return priority_; }
    void setPriority(std::int32_t priority) { priority_ = priority; }

private:
    std::optional<std::string> color_;
    std::optional<std::string> group_name_;
    std::int32_t model_id_ = 0;
    std::optional<std::string> model_name_;
    std::vector<std::shared_ptr<ModelRun>> model_runs_;
    std::int32_t priority_ = 0;
};
