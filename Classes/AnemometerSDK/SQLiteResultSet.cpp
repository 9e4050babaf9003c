/*
 * Steps a prepared statement row by row and reads its columns by name. The constructor maps column
 * names to indexes once; next() then steps the statement and notes in onRow_ whether a row is
 * there. Each read goes through columnIndex(), which gives no index without a current row, so a
 * read before the first next(), after the last row or after close() yields null, 0 or no text.
 * Each step's result is also recorded on the connection, whose last error therefore changes as
 * rows are read.
 */
#include "Classes/AnemometerSDK/SQLiteResultSet.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "Classes/AnemometerSDK/SQLiteDatabase.h"
#include "platform/foundation/Log.h"

SQLiteResultSet::SQLiteResultSet(SQLiteDatabase& database, sqlite3_stmt* statement)
    : database_(database), statement_(statement) {
    const int count = sqlite3_column_count(statement_);
    for (int index = 0; index < count; ++index) {
        if (const char* name = sqlite3_column_name(statement_, index)) {
            // The first of two equal names wins, as a reader by name expects.
            columns_.emplace(name, index);
        }
    }
}

SQLiteResultSet::~SQLiteResultSet() {
    close();
}

bool SQLiteResultSet::next() {
    if (statement_ == nullptr) {
        return false;
    }
    const int result = sqlite3_step(statement_);
    database_.recordResult(result);
    onRow_ = result == SQLITE_ROW;
    if (!onRow_ && result != SQLITE_DONE) {
        fnd::Log::warning(std::string("database: a query stopped: ") + database_.lastErrorMessage());
    }
    return onRow_;
}

void SQLiteResultSet::close() {
    if (statement_ != nullptr) {
        sqlite3_finalize(statement_);
        // Cleared so that the destructor's close() does not finalize the statement a second time.
        statement_ = nullptr;
    }
    onRow_ = false;
}

std::optional<int> SQLiteResultSet::columnIndex(std::string_view column) const {
    if (!onRow_) {
        return std::nullopt;
    }
    const auto found = columns_.find(column);
    if (found == columns_.end()) {
        fnd::Log::warning("database: the query has no column \"" + std::string(column) + "\"");
        return std::nullopt;
    }
    return found->second;
}

bool SQLiteResultSet::columnIsNull(std::string_view column) const {
    const auto index = columnIndex(column);
    return !index || sqlite3_column_type(statement_, *index) == SQLITE_NULL;
}

std::int64_t SQLiteResultSet::intForColumn(std::string_view column) const {
    const auto index = columnIndex(column);
    return index ? sqlite3_column_int64(statement_, *index) : 0;
}

double SQLiteResultSet::doubleForColumn(std::string_view column) const {
    const auto index = columnIndex(column);
    return index ? sqlite3_column_double(statement_, *index) : 0.0;
}

std::optional<std::string> SQLiteResultSet::stringForColumn(std::string_view column) const {
    const auto index = columnIndex(column);
    if (!index || sqlite3_column_type(statement_, *index) == SQLITE_NULL) {
        return std::nullopt;
    }
    // The text is fetched before its size: this call may convert the value to UTF-8, and the size
    // must be that of the converted bytes.
    const auto* text = sqlite3_column_text(statement_, *index);
    const int size = sqlite3_column_bytes(statement_, *index);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

fnd::Value SQLiteResultSet::objectForColumn(std::string_view column) const {
    const auto index = columnIndex(column);
    if (!index) {
        return nullptr;
    }
    switch (sqlite3_column_type(statement_, *index)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement_, *index);
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, *index);
    case SQLITE_TEXT:
        return *stringForColumn(column);
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, *index));
        const int size = sqlite3_column_bytes(statement_, *index);
        // SQLite gives a null pointer for a blob of no length; it becomes empty bytes here, which
        // keeps it apart from NULL.
        return fnd::bytesValue(
            std::string_view(bytes != nullptr ? bytes : "", static_cast<std::size_t>(size)));
    }
    default:
        return nullptr;
    }
}
