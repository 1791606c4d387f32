#include "platform/ado/Connection.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Args.h"
#include "platform/ado/Native.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/vb/Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace ado {

using namespace args;

namespace {

class PropertiesObject : public vb::Object
{
public:
    explicit PropertiesObject(QList<std::pair<QString, vb::Variant>> items)
        : m_items(std::move(items))
    {}
    QString typeName() const override { return QStringLiteral("Properties"); }
    vb::Variant invoke(const QString& name, vb::CallType type, std::span<vb::Variant> a) override
    {
        if (is(name, "Count"))
            return vb::Variant::fromLong(qint32(m_items.size()));
        if (name.isEmpty() || is(name, "Item")) {
            if (a.empty())
                throw vb::Error::runtime(vb::err::WrongArgumentCount);
            return vb::Variant::fromObject(item(a[0]));
        }
        (void)type;
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }
    QVector<vb::Variant> enumerate() override
    {
        QVector<vb::Variant> out;
        for (const auto& [n, v] : m_items)
            out << vb::Variant::fromObject(std::make_shared<NamedValue>(n, v));
        return out;
    }
    std::shared_ptr<NamedValue> item(const vb::Variant& index) const
    {
        if (index.isNumber()) {
            const int i = vb::toLong(index);
            if (i >= 0 && i < m_items.size())
                return std::make_shared<NamedValue>(m_items[i].first, m_items[i].second);
        } else {
            const QString key = vb::toText(index);
            for (const auto& [n, v] : m_items) {
                if (vb::equalsText(n, key))
                    return std::make_shared<NamedValue>(n, v);
            }
        }
        throw error(err::ItemNotFound, QStringLiteral("Properties.Item"));
    }

private:
    QList<std::pair<QString, vb::Variant>> m_items;
};

class ErrorObject : public vb::Object
{
public:
    explicit ErrorObject(vb::Error e) : m_error(std::move(e)) {}
    QString typeName() const override { return QStringLiteral("Error"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant>) override
    {
        if (name.isEmpty() || is(name, "Description"))
            return m_error.description();
        if (is(name, "Number"))
            return vb::Variant::fromLong(m_error.number());
        if (is(name, "Source"))
            return m_error.source();
        if (is(name, "NativeError"))
            return vb::Variant::fromLong(0);
        if (is(name, "SQLState"))
            return QString();
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }

private:
    vb::Error m_error;
};

class ErrorsObject : public vb::Object
{
public:
    explicit ErrorsObject(Connection* c)
        : m_errors(c->errors()), m_connection(vb::ObjectRef::borrowed(c))
    {}
    QString typeName() const override { return QStringLiteral("Errors"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> a) override
    {
        if (is(name, "Count"))
            return vb::Variant::fromLong(qint32(m_errors.size()));
        if (is(name, "Clear")) {
            m_errors.clear();
            if (auto* c = static_cast<Connection*>(m_connection.get()))
                c->clearErrors();
            return {};
        }
        if (name.isEmpty() || is(name, "Item")) {
            const int i = a.empty() ? -1 : vb::toLong(a[0]);
            if (i < 0 || i >= m_errors.size())
                throw error(err::ItemNotFound, QStringLiteral("Errors.Item"));
            return vb::Variant::fromObject(std::make_shared<ErrorObject>(m_errors[i]));
        }
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }
    QVector<vb::Variant> enumerate() override
    {
        QVector<vb::Variant> out;
        for (const vb::Error& e : m_errors)
            out << vb::Variant::fromObject(std::make_shared<ErrorObject>(e));
        return out;
    }

private:
    QList<vb::Error> m_errors;
    vb::ObjectRef m_connection;
};

FieldInfo schemaField(const char* name)
{
    FieldInfo f;
    f.name = QLatin1String(name);
    f.type = adVarWChar;
    f.definedSize = 128;
    f.attributes = adFldIsNullable | adFldMayBeNull;
    return completeField(f);
}

vb::Variant textOrNull(const QString& s)
{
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
    if (seconds < 0)
        throw error(err::ArgumentsWrong, QStringLiteral("Connection.ConnectionTimeout"));
    m_connectionTimeout = seconds;
}

void Connection::setCommandTimeout(int seconds)
{
    if (seconds < 0)
        throw error(err::ArgumentsWrong, QStringLiteral("Connection.CommandTimeout"));
    m_commandTimeout = seconds;
}

QString Connection::provider() const
{
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    const QString p = cs.value(QStringLiteral("Provider"));
    if (!p.isEmpty())
        return p;
    return providerFamily(QString(), cs);
}

void Connection::setProvider(const QString& provider)
{
    if (m_session)
        throw error(err::ObjectOpen, QStringLiteral("Connection.Provider"));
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
    m_errors = {e};
}

void Connection::open(const QString& connectionString, const QString& userId,
                      const QString& password)
{
    const QString source = QStringLiteral("Connection.Open");
    if (m_session)
        throw error(err::ObjectOpen, source);
    try {
        if (!connectionString.isEmpty())
            m_connectionString = connectionString;
        QString problem;
        const ConnectionString cs = ConnectionString::parse(m_connectionString, &problem);
        if (!problem.isEmpty())
            throw error(err::BadInitString, source);
        // Empty login arguments count as not given: callers pass "" and keep the
        // login of the string.
        DriverSetup setup =
            resolveProvider(cs, userId.isEmpty() ? QString() : userId,
                            password.isEmpty() ? QString() : password, m_connectionTimeout,
                            m_fileFolder);
        m_session = std::make_shared<Session>(std::move(setup));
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
    m_session.reset();
}

QStringList Connection::propertyNames() const
{
    return {QStringLiteral("DBMS Name"), QStringLiteral("DBMS Version"),
            QStringLiteral("User Name"), QStringLiteral("Data Source"),
            QStringLiteral("Provider Name")};
}

vb::Variant Connection::property(const QString& name) const
{
    const QString source = QStringLiteral("Connection.Properties");
    const ConnectionString cs = ConnectionString::parse(m_connectionString);
    if (vb::equalsText(name, QStringLiteral("Data Source")))
        return cs.value(QStringLiteral("Data Source"));
    if (vb::equalsText(name, QStringLiteral("Provider Name")))
        return providerFamily(cs.value(QStringLiteral("Provider")), cs);
    const bool known = vb::equalsText(name, QStringLiteral("DBMS Name")) ||
                       vb::equalsText(name, QStringLiteral("DBMS Version")) ||
                       vb::equalsText(name, QStringLiteral("User Name"));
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

std::shared_ptr<Recordset> Connection::openSchema(int schema, const QStringList& restrictions)
{
    const QString source = QStringLiteral("Connection.OpenSchema");
    if (!m_session)
        throw error(err::ObjectClosed, source);
    if (schema != adSchemaTables)
        throw error(err::NotCapable, source);
    const QString catalog = restrictions.value(0);
    const QString schemaName = restrictions.value(1);
    const QString tableName = restrictions.value(2);
    const QString tableType = restrictions.value(3);

    QList<native::TableRow> rows;
    if (m_session->isSQLite()) {
        // SQLite has no schemas; its own tables (sqlite_...) are system tables.
        if (schemaName.isEmpty()) {
            QSqlQuery q(m_session->database());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT name, type FROM sqlite_master "
                                       "WHERE type IN ('table', 'view')"))) {
                const vb::Error e =
                    error(err::ProviderError, source, m_session->scrub(q.lastError().text()));
                recordError(e);
                throw e;
            }
            rows.append({QString(), QString(), QStringLiteral("sqlite_master"),
                         QStringLiteral("SYSTEM TABLE"), QString()});
            while (q.next()) {
                native::TableRow r;
                r.name = q.value(0).toString();
                if (r.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                    r.type = QStringLiteral("SYSTEM TABLE");
                else
                    r.type = q.value(1).toString() == QLatin1String("view")
                                 ? QStringLiteral("VIEW")
                                 : QStringLiteral("TABLE");
                rows.append(r);
            }
        }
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
        if (!native::odbcTables(m_session->database(), catalog, schemaName, tableName, tableType,
                                &rows, &problem)) {
            const vb::Error e = problem.isEmpty()
                                    ? error(err::NotCapable, source)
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
    cells.reserve(std::size_t(rows.size()) * fields.size());
    for (const native::TableRow& r : rows) {
        cells.push_back(textOrNull(r.catalog));
        cells.push_back(textOrNull(r.schema));
        cells.push_back(vb::Variant(r.name));
        cells.push_back(vb::Variant(r.type));
        cells.push_back(textOrNull(r.remarks));
    }
    auto rs = std::make_shared<Recordset>();
    rs->openRows(fields, std::move(cells));
    return rs;
}

vb::Variant Connection::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> a)
{
    if (is(name, "ConnectionString")) {
        if (isLet(type)) {
            setConnectionString(vb::toText(assigned(a, name)));
            return {};
        }
        return m_connectionString;
    }
    if (is(name, "ConnectionTimeout")) {
        if (isLet(type)) {
            setConnectionTimeout(vb::toLong(assigned(a, name)));
            return {};
        }
        return vb::Variant::fromLong(m_connectionTimeout);
    }
    if (is(name, "CommandTimeout")) {
        if (isLet(type)) {
            setCommandTimeout(vb::toLong(assigned(a, name)));
            return {};
        }
        return vb::Variant::fromLong(m_commandTimeout);
    }
    if (is(name, "Provider")) {
        if (isLet(type)) {
            setProvider(vb::toText(assigned(a, name)));
            return {};
        }
        return provider();
    }
    if (is(name, "State"))
        return vb::Variant::fromLong(state());
    if (is(name, "Open")) {
        open(text(a, 0), missing(a, 1) ? QString() : vb::toText(a[1]),
             missing(a, 2) ? QString() : vb::toText(a[2]));
        return {};
    }
    if (is(name, "Close")) {
        close();
        return {};
    }
    if (is(name, "Properties")) {
        if (!missing(a, 0)) {
            const vb::Variant& key = a[0];
            const QString n =
                key.isNumber() ? propertyNames().value(vb::toLong(key)) : vb::toText(key);
            if (n.isEmpty())
                throw error(err::ItemNotFound, QStringLiteral("Connection.Properties"));
            return vb::Variant::fromObject(std::make_shared<NamedValue>(n, property(n)));
        }
        QList<std::pair<QString, vb::Variant>> items;
        for (const QString& n : propertyNames())
            items.append({n, property(n)});
        return vb::Variant::fromObject(std::make_shared<PropertiesObject>(std::move(items)));
    }
    if (is(name, "OpenSchema")) {
        const int schema = number(a, 0, -1);
        QStringList restrictions;
        if (!missing(a, 1)) {
            const vb::Variant& r = a[1];
            if (r.isArray() && r.array()) {
                for (const vb::Variant& v : r.array()->data)
                    restrictions << vb::toText(v);
            } else if (!r.isEmpty() && !r.isNull()) {
                throw error(err::ArgumentsWrong, QStringLiteral("Connection.OpenSchema"));
            }
        }
        return vb::Variant::fromObject(openSchema(schema, restrictions));
    }
    if (is(name, "Errors"))
        return vb::Variant::fromObject(std::make_shared<ErrorsObject>(this));
    return vb::Object::invoke(name, type, a);
}

} // namespace ado
