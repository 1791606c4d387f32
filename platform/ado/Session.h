#pragma once

#include "platform/ado/Provider.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace ado {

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

private:
    void learnSqlSyntax();
    // The message of a failed open: as errorText, or for an Access file the driver
    // would not open, what is wrong with the file.
    QString openErrorText(const QSqlError& error) const;

    DriverSetup m_setup;
    QString m_name;
    QString m_refusal; // what SQLite last refused (see native::sqliteConfine)
    SqlSyntax m_syntax;
};

} // namespace ado
