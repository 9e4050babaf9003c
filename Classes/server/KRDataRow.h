#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Value.h"

// One record of server data as the model readers see it: a JSON dictionary,
// or one row of the spot table's "data_values" read through an index of its
// "data_names". A row refers to its data and copies nothing, so that reading
// thousands of table rows costs little more than the lookups themselves; the
// data (and the column index) must outlive the row.
class KRDataRow {
public:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Column name to position in a row.
    using ColumnIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

    // Built once per table. A name given twice stands for its last position,
    // as it would when the names and values were zipped into a dictionary;
    // entries that are not texts name no column.
    static ColumnIndex indexColumns(const fnd::Value& dataNames);

    // Anything but a JSON dictionary holds no fields.
    KRDataRow(const fnd::Value& dictionary);
    // `values` is the row's list; a column beyond its end reads as missing.
    KRDataRow(const ColumnIndex& columns, const fnd::Value& values);

    // The stored value (which may be a JSON null), or nullptr when the row
    // has no such field.
    const fnd::Value* find(std::string_view key) const;

private:
    const fnd::Value* dictionary_ = nullptr;
    const ColumnIndex* columns_ = nullptr;
    const fnd::Value* values_ = nullptr;
};
