#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlQuery;

// Calls into the SQLite and ODBC libraries below QtSql, through the handles QtSql
// exposes, for what QtSql does not tell: declared column types, describing a
// statement without running it, DBMS information and the tables rowset.
namespace ado::native {

struct ColumnDesc
{
    QString name;
    QString declType;        // SQLite: the declared type text ("VARCHAR(40)"), may be empty
    int odbcType = 0;        // ODBC: the SQL type code
    qint64 size = 0;         // ODBC: column size
    int digits = 0;          // ODBC: decimal digits
    int nullable = 2;        // 0 no, 1 yes, 2 unknown
    int sqliteValueType = 0; // SQLite: storage class of the current row's value, 0 none
};

struct TableRow
{
    QString catalog;
    QString schema;
    QString name;
    QString type;
    QString remarks;
};

// SQLite: the columns of a prepared (possibly executed) statement.
bool sqliteDescribe(const QSqlQuery& query, QList<ColumnDesc>* columns);
// SQLite: the columns of the statement `sql`, prepared as it is and never run; false
// with `*error` set when it cannot be prepared (false alone: no SQLite handle).
bool sqliteDescribeText(const QSqlDatabase& db, const QString& sql, QList<ColumnDesc>* columns,
                        QString* error);
// SQLite: while alive, interrupts a statement of the connection that runs past the
// given number of seconds.
class SqliteDeadline
{
public:
    SqliteDeadline(const QSqlDatabase& db, int seconds);
    ~SqliteDeadline();
    SqliteDeadline(const SqliteDeadline&) = delete;
    SqliteDeadline& operator=(const SqliteDeadline&) = delete;
    bool expired() const { return m_deadline.hasExpired(); }

private:
    void* m_db = nullptr;
    QDeadlineTimer m_deadline;
};

// SQLite: keeps the connection's statements to the database file it opened. ATTACH
// and DETACH (and so VACUUM, which attaches its copy) and loading extensions are
// refused while statements are prepared; `*refusal`, which must live as long as the
// connection, then says what was refused, for the error the driver reports.
void sqliteConfine(const QSqlDatabase& db, QString* refusal);

// ODBC: the columns of an executed statement.
bool odbcDescribe(const QSqlQuery& query, QList<ColumnDesc>* columns, QString* error);
// ODBC: the columns of the statement `sql`, prepared as it is on a statement of its
// own and never executed; false with `*error` set when the driver refuses it.
bool odbcDescribeText(const QSqlDatabase& db, const QString& sql, int timeout,
                      QList<ColumnDesc>* columns, QString* error);
// ODBC: closes the statement's cursor and pending results.
void odbcCloseCursor(const QSqlQuery& query);
// ODBC: the query time-out (0: none) of the statements the connection makes from now.
void odbcSetQueryTimeout(const QSqlDatabase& db, int seconds);

// A statement of the connection of its own, kept to cancel what the connection runs from
// another thread (odbcCancel); null when none can be made. Freed by odbcFreeStatement.
void* odbcSpareStatement(const QSqlDatabase& db);
void odbcFreeStatement(void* statement);
// SQLCancel on it, which a driver may take from any thread while another statement of
// its connection runs: the SQLite driver interrupts the database the connection holds.
void odbcCancel(void* statement);

// ODBC: SQLGetInfo text (SQL_DBMS_NAME, SQL_DBMS_VER, SQL_USER_NAME).
enum class Info
{
    DbmsName,
    DbmsVersion,
    UserName
};
QString odbcInfo(const QSqlDatabase& db, Info info);

// ODBC: SQLTables with the given restrictions (an empty text is no restriction).
bool odbcTables(const QSqlDatabase& db, const QString& catalog, const QString& schema,
                const QString& table, const QString& type, QList<TableRow>* rows, QString* error);

// The drivers registered with the driver manager.
QStringList odbcDrivers();
// The data sources configured with the ODBC driver manager (the user's and the
// system's odbc.ini), by name; empty when the driver manager cannot say.
QStringList odbcDataSources();
// The library file of the registered driver `driver` (its "Driver64" entry, else its
// "Driver" entry, as a 64-bit program's driver manager takes them), as the driver
// manager has it; empty when the driver is not registered.
QString odbcDriverFile(const QString& driver);
// The driver a configured data source is of; empty when no such data source is
// configured.
QString odbcDataSourceDriver(const QString& dataSource);

} // namespace ado::native
