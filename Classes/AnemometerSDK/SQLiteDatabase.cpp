#include "Classes/AnemometerSDK/SQLiteDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Classes/AnemometerSDK/SQLiteResultSet.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

namespace {

// Prepared statements of a connection, finalized with it.
class SQLiteStatementCache {
public:
    ~SQLiteStatementCache() { clear(); }

    sqlite3_stmt* find(std::string_view sql) const {
        const auto found = statements_.find(sql);
        return found != statements_.end() ? found->second : nullptr;
    }
    void add(std::string_view sql, sqlite3_stmt* statement) {
        statements_.emplace(std::string(sql), statement);
    }
    void clear() {
        for (auto& [sql, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        statements_.clear();
    }

private:
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

// Binds every argument; `copyTexts` when the statement outlives the call.
int bindSQLiteArguments(sqlite3_stmt* statement, SQLiteDatabase::Arguments arguments, bool copyTexts) {
    const int expected = sqlite3_bind_parameter_count(statement);
    if (static_cast<std::size_t>(expected) != arguments.size()) {
        return SQLITE_RANGE;
    }
    int index = 1;
    for (const auto& argument : arguments) {
        const int result = std::visit(
            [&](const auto& value) {
                using Kind = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Kind, std::monostate>) {
                    return sqlite3_bind_null(statement, index);
                } else if constexpr (std::is_same_v<Kind, std::int64_t>) {
                    return sqlite3_bind_int64(statement, index, value);
                } else if constexpr (std::is_same_v<Kind, double>) {
                    return sqlite3_bind_double(statement, index, value);
                } else {
                    if (value.size() > static_cast<std::size_t>(INT_MAX)) {
                        return SQLITE_TOOBIG;
                    }
                    return sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                                             copyTexts ? SQLITE_TRANSIENT : SQLITE_STATIC);
                }
            },
            argument.payload());
        if (result != SQLITE_OK) {
            return result;
        }
        ++index;
    }
    return SQLITE_OK;
}

// The files SQLite keeps beside a database while it writes: the rollback
// journal, and the write-ahead log with its shared memory.
constexpr std::string_view kSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

// Why a file at the name of one of the database's side files is none that
// SQLite made there (a link, a folder, another user's file); none when each
// is absent or a plain file of this user's. SQLite refuses a link there only
// once a write needs the file, so that every write would fail. Looked at
// without opening them: closing a descriptor of a file drops the locks that
// this process's other connections hold on it.
std::optional<std::string> sideFileProblem(const std::filesystem::path& database) {
    for (const std::string_view suffix : kSideFileSuffixes) {
        std::filesystem::path side = database;
        side += suffix;
        struct stat status {};
        if (::lstat(side.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return side.string() + " cannot be looked at: " + std::strerror(errno);
        }
        if (S_ISLNK(status.st_mode)) {
            return side.string() + " is a link";
        }
        if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            return side.string() + " is not a file of this user's";
        }
    }
    return std::nullopt;
}

} // namespace

struct SQLiteDatabase::State {
    std::filesystem::path path;
    sqlite3* handle = nullptr;
    SQLiteStatementCache updates;
    int lastCode = SQLITE_OK;
    std::string lastMessage;
};

SQLiteDatabase::SQLiteDatabase(std::filesystem::path path) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
}

SQLiteDatabase::~SQLiteDatabase() {
    close();
}

const std::filesystem::path& SQLiteDatabase::path() const {
    return state_->path;
}

bool SQLiteDatabase::open() {
    if (state_->handle != nullptr) {
        return true;
    }
    if (const auto problem = sideFileProblem(state_->path)) {
        state_->lastCode = SQLITE_CANTOPEN;
        state_->lastMessage = *problem;
        fnd::Log::error("database: cannot open " + state_->path.string() + ": " + *problem);
        return false;
    }
    // The file exists, private, before SQLite opens it: its journal and WAL
    // files take the database file's rights. A missing folder is left for
    // SQLite to report.
    std::error_code folderError;
    if (std::filesystem::is_directory(state_->path.parent_path(), folderError) &&
        !fnd::PrivateFiles::prepareFile(state_->path)) {
        fnd::Log::warning("database: cannot make " + state_->path.string() + " private");
    }
    sqlite3* handle = nullptr;
    // A link at the database's name would have SQLite write (and make
    // journals) wherever it points.
    const int result = sqlite3_open_v2(
        state_->path.c_str(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (result != SQLITE_OK) {
        state_->lastCode = result;
        state_->lastMessage = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result);
        sqlite3_close_v2(handle);
        fnd::Log::error("database: cannot open " + state_->path.string() + ": " + state_->lastMessage);
        return false;
    }
    sqlite3_extended_result_codes(handle, 0);
    sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
    state_->handle = handle;
    recordResult(SQLITE_OK);
    return true;
}

bool SQLiteDatabase::isOpen() const {
    return state_->handle != nullptr;
}

void SQLiteDatabase::close() {
    if (state_->handle == nullptr) {
        return;
    }
    state_->updates.clear();
    // Waits for live result sets instead of failing while they hold statements.
    sqlite3_close_v2(state_->handle);
    state_->handle = nullptr;
}

void SQLiteDatabase::recordResult(int code) {
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) {
        state_->lastCode = SQLITE_OK;
        state_->lastMessage.clear();
        return;
    }
    state_->lastCode = code;
    // The connection's message is the detailed one when it belongs to this code.
    if (state_->handle != nullptr && sqlite3_errcode(state_->handle) == code) {
        state_->lastMessage = sqlite3_errmsg(state_->handle);
    } else {
        state_->lastMessage = sqlite3_errstr(code);
    }
}

bool SQLiteDatabase::executeUpdate(std::string_view sql, Arguments arguments) {
    if (!open()) {
        return false;
    }
    sqlite3_stmt* statement = state_->updates.find(sql);
    if (statement == nullptr) {
        const int prepared =
            sqlite3_prepare_v2(state_->handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (prepared != SQLITE_OK || statement == nullptr) {
            recordResult(prepared != SQLITE_OK ? prepared : SQLITE_MISUSE);
            return false;
        }
        state_->updates.add(sql, statement);
    }
    int result = bindSQLiteArguments(statement, arguments, false);
    if (result == SQLITE_OK) {
        do {
            result = sqlite3_step(statement);
        } while (result == SQLITE_ROW);
    }
    // The texts were bound by view, so no binding may outlive this call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    recordResult(result);
    return result == SQLITE_DONE;
}

std::unique_ptr<SQLiteResultSet> SQLiteDatabase::executeQuery(std::string_view sql, Arguments arguments) {
    if (!open()) {
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(state_->handle, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (prepared != SQLITE_OK || statement == nullptr) {
        sqlite3_finalize(statement);
        recordResult(prepared != SQLITE_OK ? prepared : SQLITE_MISUSE);
        return nullptr;
    }
    const int bound = bindSQLiteArguments(statement, arguments, true);
    if (bound != SQLITE_OK) {
        sqlite3_finalize(statement);
        recordResult(bound);
        return nullptr;
    }
    recordResult(SQLITE_OK);
    return std::unique_ptr<SQLiteResultSet>(new SQLiteResultSet(*this, statement));
}

bool SQLiteDatabase::tableExists(std::string_view table) {
    auto rows = executeQuery("select name from sqlite_master where type = 'table' and lower(name) = lower(?)",
                             {table});
    return rows && rows->next();
}

std::string SQLiteDatabase::lastErrorMessage() const {
    return state_->lastCode == SQLITE_OK ? std::string("not an error") : state_->lastMessage;
}

int SQLiteDatabase::lastErrorCode() const {
    return state_->lastCode;
}

bool SQLiteDatabase::hadError() const {
    return state_->lastCode != SQLITE_OK;
}

std::int64_t SQLiteDatabase::lastInsertRowId() const {
    return state_->handle != nullptr ? sqlite3_last_insert_rowid(state_->handle) : 0;
}

bool SQLiteDatabase::beginImmediateTransaction() {
    return executeUpdate("BEGIN IMMEDIATE TRANSACTION");
}

bool SQLiteDatabase::commit() {
    return executeUpdate("COMMIT TRANSACTION");
}

bool SQLiteDatabase::rollback() {
    return executeUpdate("ROLLBACK TRANSACTION");
}

bool SQLiteDatabase::inTransaction() const {
    return state_->handle != nullptr && sqlite3_get_autocommit(state_->handle) == 0;
}
