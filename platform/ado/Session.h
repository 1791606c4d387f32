#pragma once

#include "platform/ado/Provider.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <chrono>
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
    // Every wait on the server as it connects (the driver's connect, the questions asked
    // of the new connection) is bounded by `connectionTimeout` seconds together; past it
    // the open fails with connectionTimeoutText().
    Session(DriverSetup setup, int connectionTimeout);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QSqlDatabase database() const;
    const DriverSetup& setup() const { return m_setup; }
    bool isSQLite() const { return m_setup.backend == DriverSetup::Backend::SQLite; }
    // Whether a bound cut the connection (see QueryBound): it answers nothing any more.
    bool isDead() const;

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

    // Bounds a call that waits on an ODBC connection's server (a statement, the reading of
    // its rows, a table list, a question about the database) by `seconds` (none for 0, or
    // on SQLite, which has a deadline of its own), where the driver's own query timeout
    // does not end it: a driver without one (the SQLite ODBC driver), a call the driver
    // gives none (a table list), or a server that no longer answers at all (a frozen
    // server process, which takes no cancel request either). At the bound the session's
    // QueryWatchdog asks the driver to cancel (SQLCancel on a spare statement of the
    // connection) and a second later shuts down the sockets the call waits on, which ends
    // any wait for the server; the call then returns failed and the connection is dead.
    class QueryBound
    {
    public:
        QueryBound(const Session& session, int seconds);
        ~QueryBound();
        QueryBound(const QueryBound&) = delete;
        QueryBound& operator=(const QueryBound&) = delete;
        // Whether the call reached its bound: the watchdog fired, or the call lasted past
        // it (a server's own statement timeout, which counts from later, ended it first).
        bool expired() const;

    private:
        QueryWatchdog* m_watchdog = nullptr;
        quint64 m_ticket = 0;
        bool m_nested = false; // inside a bound of the same thread, which covers it
        std::chrono::steady_clock::time_point m_deadline;
    };

private:
    // The connection and its spare statement let go, each wait bounded.
    void release();
    void learnSqlSyntax();
    // The message of a failed open: as errorText, or for a database file (SQLite, Jet)
    // the driver would not open, what is wrong with the file, by its name.
    QString openErrorText(const QSqlError& error) const;

    DriverSetup m_setup;
    int m_connectionTimeout = 0;
    QString m_name;
    void* m_spareStatement = nullptr;          // ODBC: what a bound cancels
    std::unique_ptr<QueryWatchdog> m_watchdog; // ODBC: ends waits past their bound
    QString m_refusal; // what SQLite last refused (see native::sqliteConfine)
    SqlSyntax m_syntax;
};

} // namespace ado
