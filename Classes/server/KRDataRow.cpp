/*
 * Finds a field by name in either a JSON dictionary or a list of values read through a column
 * index. indexColumns() builds the index, which many rows can share, and find() chooses the form
 * by the pointers the constructor set. Results point into the caller's data, so they are valid
 * only as long as it is.
 */
#include "Classes/server/KRDataRow.h"

#include <nlohmann/json.hpp>

KRDataRow::ColumnIndex KRDataRow::indexColumns(const fnd::Value& dataNames) {
    ColumnIndex index;
    if (!dataNames.is_array()) {
        return index;
    }
    index.reserve(dataNames.size());
    for (std::size_t position = 0; position < dataNames.size(); ++position) {
        const fnd::Value& name = dataNames[position];
        if (name.is_string()) {
            // For the names ["id", 7, "id"] the index holds only "id" at 2; the skipped 7 still
            // takes up position 1, so later columns stay aligned with their values.
            index.insert_or_assign(name.get_ref<const std::string&>(), position);
        }
    }
    return index;
}

KRDataRow::KRDataRow(const fnd::Value& dictionary) : dictionary_(&dictionary) {}

KRDataRow::KRDataRow(const ColumnIndex& columns, const fnd::Value& values)
    : columns_(&columns), values_(&values) {}

const fnd::Value* KRDataRow::find(std::string_view key) const {
    if (dictionary_ != nullptr) {
        return fnd::member(*dictionary_, key);
    }
    if (columns_ == nullptr || values_ == nullptr || !values_->is_array()) {
        return nullptr;
    }
    const auto column = columns_->find(key);
    if (column == columns_->end() || column->second >= values_->size()) {
        return nullptr;
    }
    return &(*values_)[column->second];
}
