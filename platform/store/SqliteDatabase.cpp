/*
 * Wraps the SQLite C interface. SqliteDatabase owns one connection handle and Statement owns one
 * prepared statement; both are move-only and release what they hold in their destructors. exec
 * with parameters and select both run prepare, then bindAll, then a step loop. Every failure goes
 * through fail, which records the message in lastError_ and returns false. open checks that the
 * file is a database by reading its schema, and prepare refuses text that holds more than one
 * statement.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>
#include <utility>

// ---- Statement ----

SqliteDatabase::Statement::~Statement() {
    // A moved-from or invalid statement holds null and has nothing to finalize.
    if (stmt_) sqlite3_finalize(stmt_);
}

SqliteDatabase::Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

SqliteDatabase::Statement& SqliteDatabase::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before the other one is taken, so assigning over
        // a live statement does not leak it.
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

bool SqliteDatabase::Statement::bind(int index, const QString& text) {
    if (!stmt_) return false;
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `utf8` is freed on return. The length
    // is in UTF-8 bytes, not QChars: "é" is one QChar but two bytes.
    return sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteDatabase::Statement::bindAll(const QStringList& texts) {
    if (!stmt_) return false;
    // A placeholder left unbound would silently read as NULL.
    if (sqlite3_bind_parameter_count(stmt_) != texts.size()) return false;
    // Placeholders are 1-based, so texts[0] goes to index 1.
    for (int i = 0; i < texts.size(); ++i)
        if (!bind(i + 1, texts[i])) return false;
    return true;
}

SqliteDatabase::Statement::Step SqliteDatabase::Statement::step() {
    if (!stmt_) return Step::Error;
    // Every other result code, busy included, becomes Error; the caller reads the message from the
    // connection.
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Error;
    }
}

SqliteDatabase::Row SqliteDatabase::Statement::row() const {
    Row row;
    if (!stmt_) return row;
    const int columns = sqlite3_column_count(stmt_);
    for (int i = 0; i < columns; ++i) {
        // The text is fetched before the byte count so that the count describes this UTF-8 form. A
        // NULL column gives a null pointer and becomes an empty QString. With duplicate column
        // names, the later column overwrites the earlier one in the map.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const int bytes = sqlite3_column_bytes(stmt_, i);
        row.insert(QString::fromUtf8(sqlite3_column_name(stmt_, i)),
                   text ? QString::fromUtf8(text, bytes) : QString());
    }
    return row;
}

bool SqliteDatabase::Statement::reset() {
    return stmt_ && sqlite3_reset(stmt_) == SQLITE_OK;
}

// ---- SqliteDatabase ----

SqliteDatabase::SqliteDatabase(const QString& path, Access access) {
    // The result of open is dropped here; callers check isOpen or lastError.
    open(path, access);
}

SqliteDatabase::~SqliteDatabase() {
    close();
}

// The moved-from object keeps a null handle, so its destructor's close does nothing.
SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)),
      lastError_(std::move(other.lastError_)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        // The connection held so far is released before the other one is taken.
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

// Returns false so that callers can write "return fail(...)".
bool SqliteDatabase::fail(const QString& message) {
    lastError_ = message;
    return false;
}

bool SqliteDatabase::open(const QString& path, Access access) {
    close();
    // path_ is set even when opening fails, so path() names the file that was tried.
    path_ = path;
    if (path.isEmpty()) return fail(QStringLiteral("no database path"));

    const int flags =
        access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* handle = nullptr;
    // The temporary UTF-8 bytes live until the end of this full expression, which covers the call.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(handle); // a failed open still hands back a handle to release
        return fail(message);
    }
    // SQLite reads the file lazily: a file that is not a database would only show at the
    // first statement. Read the schema now so such a file never counts as open; a read
    // leaves the file untouched.
    if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return fail(message);
    }
    handle_ = handle;
    lastError_.clear();
    return true;
}

void SqliteDatabase::close() {
    if (handle_) {
        // Statements are owned by their callers and finalized before; close_v2 still
        // defers the close safely should one outlive the database.
        sqlite3_close_v2(handle_);
        // The handle is cleared so that a second close, and the one in the destructor, do nothing.
        handle_ = nullptr;
    }
}

bool SqliteDatabase::setBusyTimeout(int milliseconds) {
    if (!handle_) return fail(QStringLiteral("database is not open"));
    // If SQLite rejects the timeout, this returns false but leaves lastError_ unchanged.
    return sqlite3_busy_timeout(handle_, milliseconds) == SQLITE_OK;
}

bool SqliteDatabase::exec(const QString& sql) {
    if (!handle_) return fail(QStringLiteral("database is not open"));
    char* error = nullptr;
    // A message SQLite allocates must be freed with sqlite3_free. Freeing null does nothing, which
    // covers the case where only sqlite3_errmsg had a message.
    if (sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(handle_));
        sqlite3_free(error);
        return fail(message);
    }
    return true;
}

SqliteDatabase::Statement SqliteDatabase::prepare(const QString& sql) {
    if (!handle_) {
        fail(QStringLiteral("database is not open"));
        return Statement();
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // `tail` is set to the first byte after the first statement and is checked below.
    if (sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        fail(QString::fromUtf8(sqlite3_errmsg(handle_)));
        return Statement();
    }
    // The statement is wrapped at once so that every early return below finalizes it.
    Statement statement(stmt);
    // SQLite reports success with no statement when the text holds only whitespace or comments.
    if (!stmt) {
        fail(QStringLiteral("empty statement"));
        return Statement();
    }
    // Only the first statement would run; refuse the rest rather than drop it silently.
    const QByteArray rest = QByteArray(tail, int(utf8.constData() + utf8.size() - tail)).replace(';', ' ');
    if (!rest.trimmed().isEmpty()) {
        fail(QStringLiteral("more than one statement"));
        return Statement();
    }
    return statement;
}

bool SqliteDatabase::exec(const QString& sql, const QStringList& params) {
    Statement statement = prepare(sql);
    if (!statement.isValid()) return false;
    if (!statement.bindAll(params)) return fail(QStringLiteral("parameters do not match the placeholders"));
    for (;;) {
        switch (statement.step()) {
        case Statement::Step::Row:
            // Rows are skipped, but stepping continues to the end so that the whole statement
            // runs.
            continue;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return fail(QString::fromUtf8(sqlite3_errmsg(handle_)));
        }
    }
}

QList<SqliteDatabase::Row> SqliteDatabase::select(const QString& sql, const QStringList& params) {
    QList<Row> rows;
    Statement statement = prepare(sql);
    // prepare has already recorded why it failed.
    if (!statement.isValid()) return rows;
    if (!statement.bindAll(params)) {
        fail(QStringLiteral("parameters do not match the placeholders"));
        return rows;
    }
    for (;;) {
        switch (statement.step()) {
        case Statement::Step::Row:
            rows.append(statement.row());
            continue;
        case Statement::Step::Done:
            return rows;
        case Statement::Step::Error:
            // A half-read answer is no answer.
            fail(QString::fromUtf8(sqlite3_errmsg(handle_)));
            return {};
        }
    }
}
