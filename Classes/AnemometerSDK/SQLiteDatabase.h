#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class SQLiteResultSet;

// One connection to an SQLite file: the thin layer the observation store
// uses over the C API. Values reach a statement only as positional bound
// arguments, never inside its text.
//
// One thread at a time: the owner serialises its use. Updates keep their
// prepared statements for the life of the connection, so running the same
// text again costs only the binding and the step.
class SQLiteDatabase {
public:
    // One positional argument. A text is held by view: the statement is done
    // with it before the call that binds it returns (queries copy it).
    class Argument {
    public:
        using Payload = std::variant<std::monostate, std::int64_t, double, std::string_view>;

        Argument(std::nullptr_t) {}
        template <std::integral T> Argument(T number) : payload_(static_cast<std::int64_t>(number)) {}
        template <std::floating_point T> Argument(T number) : payload_(static_cast<double>(number)) {}
        Argument(std::string_view text) : payload_(text) {}
        Argument(const char* text)
            : payload_(text != nullptr ? Payload(std::string_view(text)) : Payload()) {}
        Argument(const std::string& text) : payload_(std::string_view(text)) {}
        // None binds NULL.
        template <typename T>
        Argument(const std::optional<T>& value) : Argument(value ? Argument(*value) : Argument(nullptr)) {}

        const Payload& payload() const { return payload_; }

    private:
        Payload payload_;
    };
    using Arguments = std::initializer_list<Argument>;

    // How long a statement waits for another connection's lock before it
    // fails with "database is locked".
    static constexpr int kBusyTimeoutMilliseconds = 15000;

    explicit SQLiteDatabase(std::filesystem::path path);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    const std::filesystem::path& path() const;

    // Opens the file, creating it when absent. True when open (also when it
    // already was); false with the last error set otherwise.
    bool open();
    bool isOpen() const;
    // Result sets still alive keep the file open until they go.
    void close();

    // Runs one statement to its end. False when it cannot be prepared, when
    // the number of arguments does not match its placeholders, or when it
    // fails; the last error then says why.
    bool executeUpdate(std::string_view sql, Arguments arguments = {});
    // The rows of one statement, stepped by the result set; null when the
    // statement cannot be prepared or bound. The result set must not outlive
    // this connection.
    std::unique_ptr<SQLiteResultSet> executeQuery(std::string_view sql, Arguments arguments = {});
    bool tableExists(std::string_view table);

    // The last failure of this connection ("not an error" after a success)
    // and its SQLite result code (0 after a success).
    std::string lastErrorMessage() const;
    int lastErrorCode() const;
    bool hadError() const;

    // The row id of the last successful insert on this connection.
    std::int64_t lastInsertRowId() const;

    // A write transaction taken at once, so that it never has to upgrade a
    // read lock (which SQLite refuses instead of waiting).
    bool beginImmediateTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const;

private:
    friend class SQLiteResultSet;
    struct State;
    void recordResult(int code);
    std::unique_ptr<State> state_;
};
