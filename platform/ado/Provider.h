#pragma once

#include "platform/ado/ConnectionString.h"
#include "platform/ado/SqlLexer.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ado {

// How a connection string reaches a database: which QtSql driver, with what.
struct DriverSetup
{
    enum class Backend
    {
        SQLite,
        Odbc
    };
    Backend backend = Backend::SQLite;
    QString provider;    // the provider family: "SQLite", "MSDASQL", "SQLOLEDB", ...
    QString database;    // SQLite: the file as an SQLite URI; ODBC: the driver manager's string
    QString options;     // QSqlDatabase connect options
    QString file;        // SQLite and Jet: the database file
    QString fileLabel;   // how a message about the file names its provider or driver
    QString dbmsName;    // set when the provider decides the DBMS name ("MS Jet", "SQLite")
    QString userName;    // the user name given, for "User Name" when the driver has none
    QStringList secrets; // texts that must never appear in a message
    bool readOnly = false;
    SqlDialect dialect = SqlDialect::Generic; // what the string tells of the database's SQL
};

// The provider family of a Provider value: "SQLite", "MSDASQL", "SQLOLEDB",
// "Microsoft.Jet.OLEDB" or "MSDAORA"; empty for a provider we do not know. An empty
// value gives "MSDASQL" when the string names an ODBC data source or driver and the
// embedded "SQLite" otherwise.
QString providerFamily(const QString& provider, const ConnectionString& cs = {});

// Maps a connection string to a driver. `userId` and `password` given to Open win over
// the ones in the string (a null QString means not given). Raises 3706 for an unknown
// provider and a provider error for a missing file, a driver named by a library path,
// a driver that is not registered with the ODBC driver manager, no Oracle driver
// configured, or an ODBC string the driver manager or the driver would read otherwise
// than the program does, or that asks them to load code or to write or read a file
// (composeOdbcString). Messages never contain the password. A relative database file (SQLite,
// Jet) is looked up in `fileFolder` when one is given, then in the current folder. The
// Oracle provider goes through `oracleDriver`, or without one through the driver the
// settings name.
DriverSetup resolveProvider(const ConnectionString& cs, const QString& userId,
                            const QString& password, int connectionTimeout,
                            const QString& fileFolder = QString(),
                            const std::optional<QString>& oracleDriver = std::nullopt);

// The drivers registered with the ODBC driver manager (unixODBC's odbcinst.ini).
QStringList registeredOdbcDrivers();

// The data sources configured with the ODBC driver manager (unixODBC's odbc.ini, the
// user's and the system's), in the order it lists them; empty when it cannot say.
QStringList configuredOdbcDataSources();

// What a database file that cannot be read says: "<label>: the database file "<path>"
// cannot be read (<why>)."; empty when it can be read.
QString unreadableFileText(const QString& label, const QString& path);

// The ODBC driver that serves the Oracle provider, from the settings
// ("Data/OracleOdbcDriver" of the designer's settings).
QString oracleOdbcDriver();

// `text` with its secrets replaced by "********": the value of every password key of a
// connection string quoted in it, and each secret where it stands as a whole token (a
// password "e" is not masked inside "database").
QString scrubSecrets(QString text, const QStringList& secrets);

} // namespace ado
