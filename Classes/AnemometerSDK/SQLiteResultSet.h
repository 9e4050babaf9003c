#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

struct sqlite3_stmt;
class SQLiteDatabase;

// The rows of one query, read column by column name. Made by
// SQLiteDatabase::executeQuery; must go before its connection does.
class SQLiteResultSet {
public:
    ~SQLiteResultSet();
    SQLiteResultSet(const SQLiteResultSet&) = delete;
    SQLiteResultSet& operator=(const SQLiteResultSet&) = delete;

    // Moves to the next row: false after the last one or when stepping fails
    // (the connection's last error then says why).
    bool next();
    // Finishes the query early; later reads give NULL.
    void close();

    // Reads of the current row. A NULL column, or a name the query has no
    // column of (reported on the console), reads as 0 or no text.
    bool columnIsNull(std::string_view column) const;
    std::int64_t intForColumn(std::string_view column) const;
    double doubleForColumn(std::string_view column) const;
    // The column's UTF-8 bytes.
    std::optional<std::string> stringForColumn(std::string_view column) const;
    // The stored value as it is: null, integer, real, text or bytes.
    fnd::Value objectForColumn(std::string_view column) const;

private:
    friend class SQLiteDatabase;
    SQLiteResultSet(SQLiteDatabase& database, sqlite3_stmt* statement);

    std::optional<int> columnIndex(std::string_view column) const;

    SQLiteDatabase& database_;
    sqlite3_stmt* statement_;
    bool onRow_ = false;
    std::map<std::string, int, std::less<>> columns_;
};
