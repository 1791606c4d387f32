/*
 * Runs the script-facing Connection. A non-null m_session is what "open" means: State reports it,
 * and ConnectionString, ConnectionTimeout, Provider and Open refuse with 3705 while it exists.
 * open parses the stored string, resolves a driver setup and creates the Session. Failures inside
 * it replace m_errors with the failing error and are rethrown, and the Errors collection copies
 * that list. openSchema produces the tables rowset, from SQLite's catalog or from the ODBC table
 * listing, then filters, sorts and loads it into an in-memory Recordset. The adapters at the end
 * convert script variants for the member table.
 */
#include "platform/ado/Connection.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Collections.h"
#include "platform/ado/Native.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/vb/Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace ado {

namespace {

FieldInfo schemaField(const char* name)
{
    // Every column of the tables rowset is nullable wide text with a defined size of 128, finished
    // by completeField.
    FieldInfo f;
    f.name = QLatin1String(name);
    f.type = adVarWChar;
    f.definedSize = 128;
    f.attributes = adFldIsNullable | adFldMayBeNull;
    return completeField(f);
}

vb::Variant textOrNull(const QString& s)
{
    // Empty text becomes Null, so a catalog, schema or description the source did not give reads
    // as Null rather than "".
    return s.isEmpty() ? vb::Variant::null() : vb::Variant(s);
}

} // namespace

Connection::Connection() = default;

Connection::~Connection() = default;

void Connection::setConnectionString(const QString& text)
{
    if (m_session)
        throw error(err::ObjectOpen, QStringLiteral("Connection.ConnectionString"));
    m_connectionString = text;
}

void Connection::setConnectionTimeout(int seconds)
{
    if (m_session)
        throw error(err::ObjectOpen, QStringLiteral("Connection.ConnectionTimeout"));
    // A value below 1 becomes DefaultTimeout, so setting 0 or -5 stores 30, and 45 stays 45.
    m_connectionTimeout = boundedTimeout(seconds);
}

void Connection::setCommandTimeout(int seconds)
{
    // Unlike the connection time-out, this may change while open; openSchema reads it at each
    // call.
    m_commandTimeout = boundedTimeout(seconds);
}

bool Connection::isDead() const
{
    // A closed connection is never dead; only an existing session can report that.
    return m_session && m_session->isDead();
}

QString Connection::provider() const
{
    // An explicit Provider key wins. Without one, providerFamily is asked with an empty name and
    // works from the rest of the string.
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    QString p = cs.value(QStringLiteral("Provider"));
    if (!p.isEmpty())
        return p;
    return providerFamily(QString(), cs);
}

void Connection::setProvider(const QString& provider)
{
    if (m_session)
        throw error(err::ObjectOpen, QStringLiteral("Connection.Provider"));
    // The stored string is rebuilt from the parsed keys, so reading ConnectionString afterwards
    // returns cs.toString()'s form with Provider set.
    ConnectionString cs = ConnectionString::parse(m_connectionString);
    cs.setValue(QStringLiteral("Provider"), provider);
    m_connectionString = cs.toString();
}

int Connection::state() const
{
    return m_session ? adStateOpen : adStateClosed;
}

void Connection::recordError(const vb::Error& e)
{
    // The whole list is replaced, so Errors only ever shows the latest recorded failure.
    m_errors = {e};
}

void Connection::open(const QString& connectionString, const QString& userId,
                      const QString& password)
{
    const QString source = QStringLiteral("Connection.Open");
    // This refusal is thrown outside the try block, so it leaves m_errors as it was.
    if (m_session)
        throw error(err::ObjectOpen, source);
    try {
        // An empty argument keeps the stored string; a non-empty one replaces it before parsing,
        // and stays even if opening then fails.
        if (!connectionString.isEmpty())
            m_connectionString = connectionString;
        QString problem;
        const ConnectionString cs = ConnectionString::parse(m_connectionString, &problem);
        if (!problem.isEmpty())
            throw error(err::BadInitString, source);
        // Empty login arguments count as not given: callers pass "" and keep the
        // login of the string.
        DriverSetup setup = resolveProvider(cs, userId.isEmpty() ? QString() : userId,
                                            password.isEmpty() ? QString() : password,
                                            m_connectionTimeout, m_fileFolder, m_oracleDriver);
        // The session gets the connection time-out; the error list is cleared only after a
        // successful open.
        m_session = std::make_shared<Session>(std::move(setup), m_connectionTimeout);
        m_errors.clear();
    } catch (const vb::Error& e) {
        recordError(e);
        throw;
    }
}

void Connection::close()
{
    if (!m_session)
        throw error(err::ObjectClosed, QStringLiteral("Connection.Close"));
    // Closing when already closed raises 3704; otherwise only this connection's reference to the
    // session is dropped.
    m_session.reset();
}

QStringList Connection::propertyNames() const
{
    // This order is the order of the Properties collection that scripts enumerate.
    return {QStringLiteral("DBMS Name"), QStringLiteral("DBMS Version"),
            QStringLiteral("User Name"), QStringLiteral("Data Source"),
            QStringLiteral("Provider Name")};
}

vb::Variant Connection::property(const QString& name) const
{
    const QString source = QStringLiteral("Connection.Properties");
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    // Data Source and Provider Name come from the string alone, so they answer while closed.
    // Provider Name passes the Provider key, which may be empty, to providerFamily.
    if (vb::equalsText(name, QStringLiteral("Data Source")))
        return cs.value(QStringLiteral("Data Source"));
    if (vb::equalsText(name, QStringLiteral("Provider Name")))
        return providerFamily(cs.value(QStringLiteral("Provider")), cs);
    const bool known = vb::equalsText(name, QStringLiteral("DBMS Name")) ||
                       vb::equalsText(name, QStringLiteral("DBMS Version")) ||
                       vb::equalsText(name, QStringLiteral("User Name"));
    // An unknown name raises 3265 whether open or closed, before the closed check.
    if (!known)
        throw error(err::ItemNotFound, source);
    // These come from the open database; empty while closed.
    if (!m_session)
        return QString();
    if (vb::equalsText(name, QStringLiteral("DBMS Name")))
        return m_session->dbmsName();
    if (vb::equalsText(name, QStringLiteral("DBMS Version")))
        return m_session->dbmsVersion();
    return m_session->userName();
}

SqlSyntax Connection::sqlSyntax() const
{
    // While closed, the syntax follows the dialect named by the connection string.
    if (m_session)
        return m_session->sqlSyntax();
    return SqlSyntax::of(sqlDialectOfConnectionString(m_connectionString));
}

std::shared_ptr<Recordset> Connection::openSchema(int schema, const QStringList& restrictions)
{
    const QString source = QStringLiteral("Connection.OpenSchema");
    // Checks run in order: closed gives 3704, a dead session 3709, and any schema but tables 3251.
    // None of these is recorded in m_errors.
    if (!m_session)
        throw error(err::ObjectClosed, source);
    if (m_session->isDead())
        throw error(err::ConnectionInvalid, source);
    if (schema != adSchemaTables)
        throw error(err::NotCapable, source);
    // Restrictions are positional: catalog, schema, table name, table type. value() gives empty
    // text past the end, so a shorter list leaves the rest unrestricted.
    const QString catalog = restrictions.value(0);
    const QString schemaName = restrictions.value(1);
    const QString tableName = restrictions.value(2);
    const QString tableType = restrictions.value(3);

    QList<native::TableRow> rows;
    // A non-empty schema restriction skips the query and yields an empty rowset. sqlite_master is
    // added by hand as a system table because it does not list itself.
    if (m_session->isSQLite()) {
        // SQLite has no schemas; its own tables (sqlite_...) are system tables.
        if (schemaName.isEmpty()) {
            QSqlQuery q(m_session->database());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT name, type FROM sqlite_master "
                                       "WHERE type IN ('table', 'view')"))) {
                const vb::Error e =
                    error(err::ProviderError, source, m_session->errorText(q.lastError()));
                recordError(e);
                throw e;
            }
            rows.append({QString(), QString(), QStringLiteral("sqlite_master"),
                         QStringLiteral("SYSTEM TABLE"), QString()});
            while (q.next()) {
                native::TableRow r;
                r.name = q.value(0).toString();
                // A name starting with sqlite_, in any case, is a system table whatever its stored
                // type.
                if (r.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                    r.type = QStringLiteral("SYSTEM TABLE");
                else
                    r.type = q.value(1).toString() == QLatin1String("view")
                                 ? QStringLiteral("VIEW")
                                 : QStringLiteral("TABLE");
                rows.append(r);
            }
        }
        // A catalog other than main removes every row. Names match without regard to case, but the
        // type must match exactly, so a restriction of "table" in lowercase matches nothing.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const native::TableRow& r) {
                                      return (!catalog.isEmpty() &&
                                              !vb::equalsText(catalog, QStringLiteral("main"))) ||
                                             (!tableName.isEmpty() &&
                                              !vb::equalsText(r.name, tableName)) ||
                                             (!tableType.isEmpty() && r.type != tableType);
                                  }),
                   rows.end());
    } else {
        QString problem;
        // The drivers give a table list no time-out of their own.
        const Session::QueryBound bound(*m_session, m_commandTimeout);
        // The table list runs under a bound set from m_commandTimeout.
        if (!native::odbcTables(m_session->database(), catalog, schemaName, tableName, tableType,
                                &rows, &problem)) {
            // The bound having expired takes precedence and gives the query time-out text. No
            // problem text means the driver cannot list tables (3251); otherwise the scrubbed
            // driver text is raised as a provider error.
            const vb::Error e =
                bound.expired()     ? error(err::ProviderError, source, queryTimeoutText())
                : problem.isEmpty() ? error(err::NotCapable, source)
                                    : error(err::ProviderError, source, m_session->scrub(problem));
            recordError(e);
            throw e;
        }
    }
    // Ordered by type, catalog, schema and name, as the tables rowset is.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const native::TableRow& a, const native::TableRow& b) {
                         if (a.type != b.type)
                             return a.type < b.type;
                         if (a.catalog != b.catalog)
                             return a.catalog < b.catalog;
                         if (a.schema != b.schema)
                             return a.schema < b.schema;
                         return a.name < b.name;
                     });

    std::vector<FieldInfo> fields = {schemaField("TABLE_CATALOG"), schemaField("TABLE_SCHEMA"),
                                     schemaField("TABLE_NAME"), schemaField("TABLE_TYPE"),
                                     schemaField("DESCRIPTION")};
    std::vector<vb::Variant> cells;
    // Cells are stored row by row, five per table, in the same order as the fields above.
    cells.reserve(std::size_t(rows.size()) * fields.size());
    for (const native::TableRow& r : rows) {
        cells.push_back(textOrNull(r.catalog));
        cells.push_back(textOrNull(r.schema));
        // Name and type are always text, never Null.
        cells.push_back(vb::Variant(r.name));
        cells.push_back(vb::Variant(r.type));
        cells.push_back(textOrNull(r.remarks));
    }
    auto rs = std::make_shared<Recordset>();
    rs->openRows(fields, std::move(cells));
    return rs;
}

namespace {

// Members whose arguments need more than a conversion: text reads Null as empty, as
// callers of these objects rely on.

void letConnectionString(Connection& c, const vb::Variant& value)
{
    c.setConnectionString(vb::toText(value));
}

void letProvider(Connection& c, const vb::Variant& value)
{
    c.setProvider(vb::toText(value));
}

void openConnection(Connection& c, const vb::Variant& connectionString, const vb::Variant& userId,
                    const vb::Variant& password, qint32 options)
{
    // Empty strings reach open, which treats an empty login as not given.
    Q_UNUSED(options); // asynchronous opening is not offered
    c.open(vb::toText(connectionString), vb::toText(userId), vb::toText(password));
}

// The values as they are now; the collection keeps them while the caller holds it.
std::shared_ptr<Properties> connectionProperties(Connection& c)
{
    QList<std::pair<QString, vb::Variant>> items;
    for (const QString& n : c.propertyNames())
        items.append({n, c.property(n)});
    return std::make_shared<Properties>(std::move(items));
}

std::shared_ptr<Recordset> openSchemaWith(Connection& c, qint32 schema,
                                          const vb::Variant& restrictions,
                                          const vb::Variant& schemaId)
{
    Q_UNUSED(schemaId); // only for provider-specific schemas, which are not offered
    QStringList list;
    // A missing argument, Empty or Null means no restrictions. An array gives each element as
    // text, in order, so Array("", "", "Orders") restricts only the table name. Anything else
    // raises 3001.
    if (!automation::isMissing(restrictions)) {
        if (restrictions.isArray() && restrictions.array()) {
            for (const vb::Variant& v : restrictions.array()->data)
                list << vb::toText(v);
        } else if (!restrictions.isEmpty() && !restrictions.isNull()) {
            throw error(err::ArgumentsWrong, QStringLiteral("Connection.OpenSchema"));
        }
    }
    return c.openSchema(schema, list);
}

std::shared_ptr<Errors> connectionErrors(Connection& c)
{
    // Each read of Errors makes a new collection copied from the connection's list at that moment.
    return std::make_shared<Errors>(&c);
}

} // namespace

const automation::MemberTable& Connection::members()
{
    using M = automation::Members<Connection>;
    using automation::optional;
    using automation::Param;
    // Open's four arguments are all optional and default to empty text or -1. The table names no
    // default member, and memberRules makes too few arguments raise 450.
    static const automation::MemberTable table(
        QStringLiteral("Connection"),
        {
            M::get<&Connection::connectionString>("ConnectionString"),
            M::let<&letConnectionString>("ConnectionString", {Param("value").as("String")}),
            M::get<&Connection::connectionTimeout>("ConnectionTimeout"),
            M::let<&Connection::setConnectionTimeout>("ConnectionTimeout"),
            M::get<&Connection::commandTimeout>("CommandTimeout"),
            M::let<&Connection::setCommandTimeout>("CommandTimeout"),
            M::get<&Connection::provider>("Provider"),
            M::let<&letProvider>("Provider", {Param("value").as("String")}),
            M::get<&Connection::state>("State"),
            M::method<&openConnection>(
                "Open", {optional("ConnectionString", vb::Variant(QString())).as("String"),
                         optional("UserID", vb::Variant(QString())).as("String"),
                         optional("Password", vb::Variant(QString())).as("String"),
                         optional("Options", vb::Variant::fromLong(-1))}),
            M::method<&Connection::close>("Close"),
            M::get<&connectionProperties>("Properties", {}, "Properties"),
            M::method<&openSchemaWith>(
                "OpenSchema",
                {Param("Schema").as("SchemaEnum"), optional("Restrictions"), optional("SchemaID")},
                "Recordset"),
            M::get<&connectionErrors>("Errors", {}, "Errors"),
        },
        QString(), nullptr, memberRules);
    return table;
}

} // namespace ado
