#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

// An SQLite database file, open for as long as the object lives (or until `close`).
// Every operation on a database that is not open does nothing and reports failure, so a
// store whose file could not be opened simply stays empty.
class SqliteDatabase {
public:
    // A result row: column name -> value as text (NULL reads as an empty text).
    using Row = QMap<QString, QString>;

    enum class Access {
        ReadWriteCreate, // the file is created when missing
        ReadOnly,        // the file must exist; nothing is ever written to it
    };

    // One compiled statement. Texts are bound to its "?" placeholders, then it is stepped
    // row by row.
    class Statement {
    public:
        enum class Step { Row, Done, Error };

        Statement() = default;
        ~Statement();
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&& other) noexcept;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        bool isValid() const { return stmt_ != nullptr; }
        // Binds `texts` to the placeholders in order; their number must match.
        bool bindAll(const QStringList& texts);
        // Binds one text to placeholder `index` (1-based).
        bool bind(int index, const QString& text);
        Step step();
        // The current row, valid after `step` returned Row.
        Row row() const;
        // Back to before the first row, bindings kept.
        bool reset();

    private:
        friend class SqliteDatabase;
        explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
        sqlite3_stmt* stmt_ = nullptr;
    };

    SqliteDatabase() = default;
    explicit SqliteDatabase(const QString& path, Access access = Access::ReadWriteCreate);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file at `path`, closing whatever was open. A file that exists but is not
    // a database does not count as open and is left as it is. An empty path never opens
    // (SQLite would take it for a private temporary database).
    bool open(const QString& path, Access access = Access::ReadWriteCreate);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    QString path() const { return path_; }
    // The message of the last failure, for diagnostics.
    QString lastError() const { return lastError_; }

    // Runs `sql`, which may hold several statements without parameters.
    bool exec(const QString& sql);
    // Runs one statement with `params` bound to its placeholders, to its end.
    bool exec(const QString& sql, const QStringList& params);
    // Runs one query and collects its rows in the order returned. Empty on failure.
    QList<Row> select(const QString& sql, const QStringList& params = {});
    // Compiles one statement; an invalid statement on failure.
    Statement prepare(const QString& sql);

    // How long a statement waits for another connection's lock before it fails.
    bool setBusyTimeout(int milliseconds);

    // The raw handle, for what this wrapper does not offer.
    sqlite3* handle() const { return handle_; }

private:
    bool fail(const QString& message);
    sqlite3* handle_ = nullptr;
    QString path_;
    QString lastError_;
};
