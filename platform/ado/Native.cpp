/*
 * Reaches under Qt's SQL drivers to the raw SQLite and ODBC handles for what QSqlQuery does not
 * offer. That covers describing result columns without running a statement, bounding and confining
 * SQLite work, ODBC time-outs and cancelling, connection information, table lists, and the driver
 * manager's lists of drivers and data sources. Each entry point first gets its handle through
 * handleOf(), which gives null for a connection or query of another driver; the function then
 * returns false or empty, or does nothing. Statements allocated here are freed here, except the
 * one from odbcSpareStatement(), which the caller returns through odbcFreeStatement().
 */
#include "platform/ado/Native.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <functional>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sqlucode.h>

namespace ado::native {

namespace {

// QODBC hands out its SQLHANDLEs as plain void*; QSQLITE names its types.
template <typename T> T handleOf(const QVariant& v, const char* typeName, bool orVoid = false)
{
    // The handle is read only when the variant's type name matches; otherwise the result is null.
    // A handle named "sqlite3*" asked for as "SQLHANDLE" therefore gives null.
    if (!v.isValid() ||
        (qstrcmp(v.typeName(), typeName) != 0 && !(orVoid && qstrcmp(v.typeName(), "void*") == 0)))
        return nullptr;
    return *static_cast<T const*>(v.constData());
}

sqlite3_stmt* sqliteStatement(const QSqlQuery& query)
{
    return handleOf<sqlite3_stmt*>(query.result() ? query.result()->handle() : QVariant(),
                                   "sqlite3_stmt*");
}

SQLHANDLE odbcStatement(const QSqlQuery& query)
{
    return handleOf<SQLHANDLE>(query.result() ? query.result()->handle() : QVariant(), "SQLHANDLE",
                               true);
}

SQLHANDLE odbcConnection(const QSqlDatabase& db)
{
    return db.driver() ? handleOf<SQLHANDLE>(db.driver()->handle(), "SQLHANDLE", true) : nullptr;
}

QString fromWide(const SQLWCHAR* text, qsizetype chars)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), chars);
}

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList texts;
    // At most nine records are read, stopping at the first index the driver has no record for, and
    // their texts are joined with spaces.
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(handleType, handle, i, state, &native, message,
                                           SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(r))
            break;
        // Some drivers (FreeTDS) report the same record twice.
        const QString text = fromWide(message, qMin<qsizetype>(length, std::size(message) - 1));
        if (!texts.contains(text))
            texts << text;
    }
    return texts.join(QLatin1Char(' '));
}

QString getWideText(SQLHANDLE stmt, SQLUSMALLINT column, bool* isNull)
{
    QString out;
    *isNull = false;
    SQLWCHAR buffer[512];
    // Long values arrive in pieces: each call fills at most 511 characters and returns
    // SQL_SUCCESS_WITH_INFO while more remain. A 1300-character value reports 2600 bytes (511
    // taken), then 1578 bytes (511 taken), then 556 bytes (278 taken, with SQL_SUCCESS), which
    // ends the loop at 1300.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r =
            SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
        if (r == SQL_NO_DATA)
            break;
        // A failed call ends the loop with what was read so far, and *isNull stays false.
        if (!SQL_SUCCEEDED(r))
            break;
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            break;
        }
        const qsizetype capacity = qsizetype(std::size(buffer)) - 1;
        qsizetype chars = capacity;
        // The indicator counts the bytes still left; when that is unknown or more than fits, the
        // buffer holds a full 511 characters.
        if (indicator != SQL_NO_TOTAL && indicator / qsizetype(sizeof(SQLWCHAR)) < capacity)
            chars = indicator / qsizetype(sizeof(SQLWCHAR));
        out += fromWide(buffer, chars);
        if (r == SQL_SUCCESS)
            break;
    }
    return out;
}

} // namespace

namespace {

void describeSqliteStatement(sqlite3_stmt* stmt, QList<ColumnDesc>* columns)
{
    columns->clear();
    sqlite3* db = sqlite3_db_handle(stmt);
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        ColumnDesc c;
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        c.declType = QString::fromUtf8(sqlite3_column_decltype(stmt, i));
        const char* dbName = sqlite3_column_database_name(stmt, i);
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        // Expressions and other columns without a source table leave nullable at the value
        // ColumnDesc gives it.
        if (table && origin) {
            int notNull = 0;
            int primaryKey = 0;
            if (sqlite3_table_column_metadata(db, dbName, table, origin, nullptr, nullptr, &notNull,
                                              &primaryKey, nullptr) == SQLITE_OK)
                c.nullable = notNull ? 0 : 1;
        }
        // A column has a value type only while the statement stands on a row; a statement that was
        // only prepared has none.
        if (sqlite3_data_count(stmt) > 0)
            c.sqliteValueType = sqlite3_column_type(stmt, i);
        columns->append(c);
    }
}

} // namespace

bool sqliteDescribe(const QSqlQuery& query, QList<ColumnDesc>* columns)
{
    sqlite3_stmt* stmt = sqliteStatement(query);
    if (!stmt)
        return false;
    describeSqliteStatement(stmt, columns);
    return true;
}

bool sqliteDescribeText(const QSqlDatabase& db, const QString& sql, QList<ColumnDesc>* columns,
                        QString* error)
{
    auto* handle = db.driver() ? handleOf<sqlite3*>(db.driver()->handle(), "sqlite3*") : nullptr;
    if (!handle)
        return false;
    sqlite3_stmt* stmt = nullptr;
    // SQLite takes this length in bytes, not characters.
    const int rc = sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(char16_t)),
                                        &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(handle)));
        sqlite3_finalize(stmt);
        return false;
    }
    // Success with no statement means the text held only blanks or comments, so the result is
    // false with no error.
    if (!stmt)
        return false; // no statement in the text
    describeSqliteStatement(stmt, columns);
    sqlite3_finalize(stmt);
    return true;
}

namespace {
// A non-zero return makes SQLite interrupt the running statement.
int sqliteProgress(void* deadline)
{
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}
} // namespace

SqliteDeadline::SqliteDeadline(const QSqlDatabase& db, int seconds)
    : m_deadline(std::chrono::seconds(seconds))
{
    m_db = db.driver() ? handleOf<sqlite3*>(db.driver()->handle(), "sqlite3*") : nullptr;
    if (m_db)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_db), 1000, sqliteProgress, &m_deadline);
}

SqliteDeadline::~SqliteDeadline()
{
    // Removes the handler before m_deadline goes away.
    if (m_db)
        sqlite3_progress_handler(static_cast<sqlite3*>(m_db), 0, nullptr, nullptr);
}

namespace {
int sqliteAuthorize(void* refusal, int action, const char*, const char* function, const char*,
                    const char*)
{
    QString why;
    // Only attaching, detaching and calls of load_extension are refused; every other action is
    // allowed.
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH)
        why = QStringLiteral("A query cannot attach or detach a database (ATTACH, DETACH, "
                             "VACUUM): it reaches only the database file its connection opened.");
    else if (action == SQLITE_FUNCTION && function &&
             sqlite3_stricmp(function, "load_extension") == 0)
        why = QStringLiteral("A query cannot load extensions: it reaches only the database file "
                             "its connection opened.");
    if (why.isEmpty())
        return SQLITE_OK;
    *static_cast<QString*>(refusal) = why;
    return SQLITE_DENY;
}
} // namespace

void sqliteConfine(const QSqlDatabase& db, QString* refusal)
{
    auto* handle = db.driver() ? handleOf<sqlite3*>(db.driver()->handle(), "sqlite3*") : nullptr;
    if (!handle)
        return;
    // Extension loading is also switched off in the C interface, while the authorizer refuses the
    // SQL function.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // SQLite keeps the refusal pointer, so that string must outlive the connection's use of this
    // authorizer.
    sqlite3_set_authorizer(handle, sqliteAuthorize, refusal);
}

namespace {

// A statement of its own on the connection, for the caller to free; null when there is
// none (with `*error` set when the driver said why).
SQLHANDLE newStatement(const QSqlDatabase& db, QString* error)
{
    SQLHANDLE dbc = odbcConnection(db);
    // A connection of another driver gives null and leaves *error unchanged.
    if (!dbc)
        return nullptr;
    SQLHANDLE stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) {
        *error = diagnostics(SQL_HANDLE_DBC, dbc);
        return nullptr;
    }
    return stmt;
}

bool describeOdbcStatement(SQLHANDLE stmt, QList<ColumnDesc>* columns, QString* error)
{
    columns->clear();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &count))) {
        *error = diagnostics(SQL_HANDLE_STMT, stmt);
        return false;
    }
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength,
                                           &type, &size, &digits, &nullable))) {
            *error = diagnostics(SQL_HANDLE_STMT, stmt);
            return false;
        }
        ColumnDesc c;
        c.name = fromWide(name, qMin<qsizetype>(nameLength, std::size(name) - 1));
        c.odbcType = type;
        c.size = qint64(size);
        c.digits = digits;
        // Maps ODBC's answer to 0 for no nulls, 1 for nullable and 2 for unknown.
        c.nullable = nullable == SQL_NO_NULLS ? 0 : nullable == SQL_NULLABLE ? 1 : 2;
        columns->append(c);
    }
    return true;
}

} // namespace

bool odbcDescribe(const QSqlQuery& query, QList<ColumnDesc>* columns, QString* error)
{
    SQLHANDLE stmt = odbcStatement(query);
    if (!stmt)
        return false;
    return describeOdbcStatement(stmt, columns, error);
}

bool odbcDescribeText(const QSqlDatabase& db, const QString& sql, int timeout,
                      QList<ColumnDesc>* columns, QString* error)
{
    SQLHANDLE stmt = newStatement(db, error);
    if (!stmt)
        return false;
    // The time-out applies to this statement alone; under ODBC, 0 means no time-out.
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)),
                   SQL_IS_UINTEGER);
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    const SQLRETURN r =
        SQLPrepareW(stmt, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())),
                    SQLINTEGER(sql.size()));
    bool ok = SQL_SUCCEEDED(r);
    if (!ok)
        *error = diagnostics(SQL_HANDLE_STMT, stmt);
    else
        ok = describeOdbcStatement(stmt, columns, error);
    // Described, never run: the PostgreSQL driver lets go of what it learnt only when
    // the cursor is closed, not when the statement is freed.
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

void odbcCloseCursor(const QSqlQuery& query)
{
    // SQL_CLOSE drops any pending results but keeps the statement usable.
    if (SQLHANDLE stmt = odbcStatement(query))
        SQLFreeStmt(stmt, SQL_CLOSE);
}

void odbcSetQueryTimeout(const QSqlDatabase& db, int seconds)
{
    // A statement attribute given to the connection is where the driver's new
    // statements take theirs from.
    if (SQLHANDLE dbc = odbcConnection(db))
        SQLSetConnectAttr(dbc, SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(seconds, 0))), SQL_IS_UINTEGER);
}

void* odbcSpareStatement(const QSqlDatabase& db)
{
    // Errors are dropped, so null only says no statement could be had; the caller frees a non-null
    // result with odbcFreeStatement().
    QString ignored;
    return newStatement(db, &ignored);
}

void odbcFreeStatement(void* statement)
{
    if (statement)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

void odbcCancel(void* statement)
{
    // SQLCancel asks the driver to stop the work running on this statement.
    if (statement)
        SQLCancel(statement);
}

QString odbcInfo(const QSqlDatabase& db, Info info)
{
    SQLHANDLE dbc = odbcConnection(db);
    if (!dbc)
        return {};
    // Any Info value other than these two gives the DBMS name.
    SQLUSMALLINT code = SQL_DBMS_NAME;
    if (info == Info::DbmsVersion)
        code = SQL_DBMS_VER;
    else if (info == Info::UserName)
        code = SQL_USER_NAME;
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, code, buffer, sizeof(buffer), &length)))
        return {};
    // SQLGetInfoW reports string lengths in bytes, so the length is turned into characters and
    // clamped to the buffer.
    return fromWide(buffer,
                    qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), std::size(buffer) - 1));
}

bool odbcTables(const QSqlDatabase& db, const QString& catalog, const QString& schema,
                const QString& table, const QString& type, QList<TableRow>* rows, QString* error)
{
    SQLHANDLE stmt = newStatement(db, error);
    if (!stmt)
        return false;
    // Restrictions are passed as UTF-16; a null pointer means no restriction.
    auto arg = [](const QString& s) -> SQLWCHAR* {
        return s.isEmpty() ? nullptr
                           : const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(s.utf16()));
    };
    auto len = [](const QString& s) -> SQLSMALLINT {
        return s.isEmpty() ? 0 : SQLSMALLINT(s.size());
    };
    // Rows are appended to *rows, which is not cleared first.
    const SQLRETURN r = SQLTablesW(stmt, arg(catalog), len(catalog), arg(schema), len(schema),
                                   arg(table), len(table), arg(type), len(type));
    bool ok = SQL_SUCCEEDED(r);
    if (!ok)
        *error = diagnostics(SQL_HANDLE_STMT, stmt);
    while (ok) {
        const SQLRETURN f = SQLFetch(stmt);
        if (f == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(f)) {
            *error = diagnostics(SQL_HANDLE_STMT, stmt);
            ok = false;
            break;
        }
        TableRow row;
        bool isNull = false;
        // isNull is not checked, so a null column becomes an empty string.
        row.catalog = getWideText(stmt, 1, &isNull);
        row.schema = getWideText(stmt, 2, &isNull);
        row.name = getWideText(stmt, 3, &isNull);
        row.type = getWideText(stmt, 4, &isNull);
        row.remarks = getWideText(stmt, 5, &isNull);
        rows->append(row);
    }
    // Freed on success and failure alike; rows fetched before a failure stay in *rows.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

namespace {

// Walks one of the driver manager's lists (drivers, data sources) and gives the names.
// `fetch` reads the entry in the given direction into the name buffer.
QStringList
driverManagerList(const std::function<SQLRETURN(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name,
                                                SQLSMALLINT size)>& fetch)
{
    QStringList names;
    SQLHENV env = nullptr;
    // Each walk uses an environment of its own, freed at the end, and the ODBC version must be set
    // on it before the driver manager's lists can be read.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The walk stops at SQL_NO_DATA or any failure. Names are read in the local 8-bit encoding,
    // since these are the ANSI functions.
    while (SQL_SUCCEEDED(fetch(env, direction, name, SQLSMALLINT(sizeof(name))))) {
        names << QString::fromLocal8Bit(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

// Each entry's name and the text the driver manager gives with it (a driver's attributes,
// "KEY=value" pairs each ended by a NUL; a data source's driver).
QList<QPair<QString, QByteArray>> driverManagerEntries(
    const std::function<SQLRETURN(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name,
                                  SQLSMALLINT size, SQLCHAR* text, SQLSMALLINT textSize,
                                  SQLSMALLINT* textLength)>& fetch)
{
    QList<QPair<QString, QByteArray>> entries;
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return entries;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512];
    SQLCHAR text[4096];
    SQLSMALLINT textLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(fetch(env, direction, name, SQLSMALLINT(sizeof(name)), text,
                               SQLSMALLINT(sizeof(text)), &textLength))) {
        // On truncation the driver manager reports the full length, so the length is clamped to
        // what the buffer holds; a 5000-byte attribute text keeps 4095 bytes.
        const qsizetype length =
            qBound(qsizetype(0), qsizetype(textLength), qsizetype(sizeof(text)) - 1);
        entries.append(qMakePair(QString::fromLocal8Bit(reinterpret_cast<const char*>(name)),
                                 QByteArray(reinterpret_cast<const char*>(text), length)));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return entries;
}

} // namespace

QString odbcDriverFile(const QString& driver)
{
    const auto entries = driverManagerEntries([](SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name,
                                                 SQLSMALLINT size, SQLCHAR* text,
                                                 SQLSMALLINT textSize, SQLSMALLINT* textLength) {
        SQLSMALLINT nameLength = 0;
        return SQLDrivers(env, direction, name, size, &nameLength, text, textSize, textLength);
    });
    for (const auto& [name, attributes] : entries) {
        // Names are matched without regard to case, and the first match decides.
        if (name.compare(driver, Qt::CaseInsensitive) != 0)
            continue;
        // The driver manager of a 64-bit program loads Driver64 where it is given.
        QString file;
        // A "Driver64=" entry with a non-empty value wins at once; otherwise the last "Driver="
        // value is used. The offsets 9 and 7 are the lengths of those prefixes. "Driver=/a.so"
        // together with "Driver64=/b.so" gives "/b.so", and an entry with neither gives empty.
        for (const QByteArray& pair : attributes.split('\0')) {
            if (pair.startsWith("Driver64=") && !pair.mid(9).trimmed().isEmpty())
                return QString::fromLocal8Bit(pair.mid(9)).trimmed();
            if (pair.startsWith("Driver="))
                file = QString::fromLocal8Bit(pair.mid(7)).trimmed();
        }
        return file;
    }
    return {};
}

QString odbcDataSourceDriver(const QString& dataSource)
{
    const auto entries = driverManagerEntries([](SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name,
                                                 SQLSMALLINT size, SQLCHAR* text,
                                                 SQLSMALLINT textSize, SQLSMALLINT* textLength) {
        SQLSMALLINT nameLength = 0;
        return SQLDataSources(env, direction, name, size, &nameLength, text, textSize, textLength);
    });
    for (const auto& [name, driver] : entries) {
        // Returns the text given with the matching data source, trimmed; an unknown name gives
        // empty.
        if (name.compare(dataSource, Qt::CaseInsensitive) == 0)
            return QString::fromLocal8Bit(driver).trimmed();
    }
    return {};
}

QStringList odbcDrivers()
{
    return driverManagerList(
        [](SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT size) {
            // The attributes are read only because the call needs a buffer for them, and are then
            // dropped; each name fills the caller's buffer.
            SQLCHAR attributes[2048];
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT attrLength = 0;
            return SQLDrivers(env, direction, name, size, &nameLength, attributes,
                              sizeof(attributes), &attrLength);
        });
}

QStringList odbcDataSources()
{
    return driverManagerList(
        [](SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT size) {
            // The description is read only because the call needs a buffer for it, and is then
            // dropped.
            SQLCHAR description[512];
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT descLength = 0;
            return SQLDataSources(env, direction, name, size, &nameLength, description,
                                  sizeof(description), &descLength);
        });
}

} // namespace ado::native
