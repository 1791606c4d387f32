#pragma once

#include "platform/ado/Provider.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace ado {

class QueryWatchdog;

// One open database link, shared by a Connection and the recordsets opened on it, so
// a recordset stays readable after its Connection is closed or gone. The QtSql
// connection is removed when the last holder lets go.
class Session
{
public:
    // Opens the database; raises a provider error (with secrets scrubbed) on failure.
    explicit Session(DriverSetup setup);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QSqlDatabase database() const;
    const DriverSetup& setup() const { return m_setup; }
    bool isSQLite() const { return m_setup.backend == DriverSetup::Backend::SQLite; }

    QString dbmsName() const;
    // How the database reads SQL text, learnt when it was opened.
    const SqlSyntax& sqlSyntax() const { return m_syntax; }
    QString dbmsVersion() const;
    QString userName() const;

    // A driver's message made safe to show: no password in it.
    QString scrub(const QString& text) const { return scrubSecrets(text, m_setup.secrets); }
    // The message of a failed statement or open, made safe to show; a statement SQLite
    // refused because it reached beyond the database file says so.
    QString errorText(const QSqlError& error) const;
    QString errorText(const QString& databaseText) const;

    // Bounds one query on an ODBC connection (its statement and the reading of its rows)
    // by `seconds` (none for 0, or on SQLite, which has a deadline of its own), where the
    // driver's own query timeout does not end it: a driver without one (the SQLite ODBC
    // driver), or a server that no longer answers at all (a frozen server process, which
    // takes no cancel request either). From a thread of the session's own, at the bound
    // the connection's running statement is cancelled (SQLCancel on a spare statement of
    // the connection), and a second later the sockets the driver opened as it connected
    // are shut down, which ends any wait for the server; the call then returns failed,
    // fired() says why, and the connection is of no more use.
    class QueryBound
    {
    public:
        QueryBound(const Session& session, int seconds);
        ~QueryBound();
        QueryBound(const QueryBound&) = delete;
        QueryBound& operator=(const QueryBound&) = delete;
        // Whether the bound was reached.
        bool fired() const;

    private:
        QueryWatchdog* m_watchdog = nullptr;
        quint64 m_ticket = 0;
    };

private:
    void learnSqlSyntax();
    // The message of a failed open: as errorText, or for a database file (SQLite, Jet)
    // the driver would not open, what is wrong with the file, by its name.
    QString openErrorText(const QSqlError& error) const;

    DriverSetup m_setup;
    QString m_name;
    void* m_spareStatement = nullptr;                  // ODBC: what a bound cancels
    std::vector<std::pair<int, QByteArray>> m_sockets; // opened as the driver connected
    mutable std::unique_ptr<QueryWatchdog> m_watchdog; // made by the first bound
    QString m_refusal; // what SQLite last refused (see native::sqliteConfine)
    SqlSyntax m_syntax;
};

} // namespace ado
