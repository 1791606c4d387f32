#pragma once

#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlLexer.h"
#include "platform/automation/MemberTable.h"
#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace ado {

class Recordset;
class Session;

// A link to a database, opened from an OLE DB connection string (see Provider.h for
// how providers reach drivers). Reached by scripts and callers through invoke() by
// member name (members() lists them), and from C++ through the typed members below.
class Connection : public automation::Dispatch<Connection>
{
public:
    Connection();
    ~Connection() override;

    static const automation::MemberTable& members();

    QString connectionString() const { return m_connectionString; }
    // Only while closed (3705 otherwise).
    void setConnectionString(const QString& text);
    // Seconds each wait on the database is bounded by: connecting, and each call once
    // connected. A value below 1 is taken as 30 (boundedTimeout), as everywhere a time-out
    // is set; the getters give the bound in use.
    int connectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int seconds);
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds);
    // Where a relative database file (SQLite, Access) is looked for before the current
    // folder; empty for the current folder only.
    void setFileFolder(const QString& folder) { m_fileFolder = folder; }
    // The ODBC driver that serves the Oracle provider; until one is given, the one the
    // settings name (oracleOdbcDriver()).
    void setOracleOdbcDriver(const QString& name) { m_oracleDriver = name; }
    // The Provider value of the string; when it names none, the family it resolves to.
    QString provider() const;
    void setProvider(const QString& provider);
    int state() const;
    // Whether a bound cut the open connection (Session::QueryBound): it answers nothing any
    // more, and a new one must be opened.
    bool isDead() const;

    // Opens with the given string (or the stored one); a user id or password given
    // here (not empty) wins over the string's. Errors rise as vb::Error and are kept
    // in errors().
    void open(const QString& connectionString = QString(), const QString& userId = QString(),
              const QString& password = QString());
    void close();

    // Properties("DBMS Name"), ("DBMS Version"), ("User Name"), ("Data Source"),
    // ("Provider Name"); 3265 for other names.
    vb::Variant property(const QString& name) const;
    QStringList propertyNames() const;

    // How the database reads SQL text: learnt from the database while open, told by
    // the connection string while closed.
    SqlSyntax sqlSyntax() const;

    // OpenSchema(adSchemaTables, [catalog, schema, table, type]): a static recordset of
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE and DESCRIPTION.
    std::shared_ptr<Recordset> openSchema(int schema, const QStringList& restrictions = {});

    // The errors of the last failed operation (ADO's Errors collection).
    const QList<vb::Error>& errors() const { return m_errors; }
    void recordError(const vb::Error& e);
    void clearErrors() { m_errors.clear(); }

    // For recordsets opened on this connection; null while closed.
    std::shared_ptr<Session> session() const { return m_session; }

private:
    QString m_connectionString;
    int m_connectionTimeout = 15;
    int m_commandTimeout = 30;
    QString m_fileFolder;
    std::optional<QString> m_oracleDriver;
    std::shared_ptr<Session> m_session;
    QList<vb::Error> m_errors;
};

} // namespace ado
