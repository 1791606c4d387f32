#include "platform/ado/Ado.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/Logging.h"
#include "report/RecordSource.h"
#include "report/ReportRuntime.h"
#include "report/Vorbook.h"

#include <QFileInfo>

QString Vorbook::ConnectionFolder() const
{
    // A database file named relative to the report is found from any folder.
    return p_FileName.isEmpty() ? QString() : QFileInfo(p_FileName).absolutePath();
}

void Vorbook::setConnectionString(const QString& spConnectionString)
{
    const QString text = vb::trimBlanks(spConnectionString);
    if (vb::equalsText(text, sConnectionString))
        return;
    sConnectionString = text;
    OpenConnection(false);
}

void Vorbook::OpenConnection(bool fpOnDemand)
{
    sConnectionString = vb::trimBlanks(sConnectionString);
    std::shared_ptr<ado::Connection> connection;
    if (!sConnectionString.isEmpty()) {
        connection = std::make_shared<ado::Connection>();
        iConnectionTimeout = ado::boundedTimeout(iConnectionTimeout);
        iCommandTimeout = ado::boundedTimeout(iCommandTimeout);
        connection->setConnectionTimeout(iConnectionTimeout);
        connection->setCommandTimeout(iCommandTimeout);
        connection->setFileFolder(ConnectionFolder());
        try {
            connection->open(sConnectionString);
        } catch (const vb::Error&) {
            // A failed reconnect must not leave later queries on the old database.
            if (m_connection) {
                std::shared_ptr<ado::Connection> old = std::move(m_connection);
                try {
                    old->close();
                } catch (const vb::Error& e) {
                    // It is dropped either way; the open's own error is the one to raise.
                    qCDebug(lcModel) << "closing the old connection failed:" << e.what();
                }
            }
            throw;
        }
    }
    if (m_connection) {
        try {
            m_connection->close();
        } catch (const vb::Error& e) {
            // The new connection replaces it either way.
            qCDebug(lcModel) << "closing the old connection failed:" << e.what();
        }
    }
    m_connection = std::move(connection);
    if (!m_connection)
        return;
    m_connectFailure.reset();

    const QString detected = DetectDbType(m_connection.get());
    if (detected != p_DBType) {
        p_DBType = detected;
        if (!m_dirty)
            setIsDirty(true);
    }
    Q_EMIT ConnectionEstablished(fpOnDemand);
    if (!m_addins)
        return;
    for (int i = 1; i <= m_addins->count(); ++i) {
        try {
            const vb::Variant object = m_addins->item(i)->Item(QStringLiteral("OBJECT"))->Value();
            if (!object.isObject() || !object.object().get())
                continue;
            vb::Variant args[] = {vb::Variant(sConnectionString)};
            object.object().get()->invoke(QStringLiteral("Connect"), vb::CallType::Method, args);
        } catch (const std::exception& e) {
            // The connection is open all the same; the other add-ins are still told.
            qCWarning(lcModel).noquote() << "add-in Connect failed:" << addinErrorText(*this, e);
        }
    }
}

ado::Connection* Vorbook::dbData(bool fpEstablishIfNothing)
{
    if (m_connection && m_connection->isDead()) {
        // A bound on a wait cut the connection: it counts as none, so the next query (of
        // this run, or of the next: a refresh, another automation run) connects again.
        std::shared_ptr<ado::Connection> dead = std::move(m_connection);
        try {
            dead->close();
        } catch (const vb::Error& e) {
            // It is dropped either way.
            qCDebug(lcModel) << "closing the cut connection failed:" << e.what();
        }
    }
    if (!m_connection && (fpEstablishIfNothing || !sXmlDataSource.isEmpty())) {
        try {
            OpenConnection(true);
            m_connectFailure.reset();
        } catch (const vb::Error& e) {
            // Kept so that the query that needed the connection can tell why.
            m_connectFailure = e;
        }
    }
    return m_connection.get();
}

bool Vorbook::HasConnection() const
{
    return m_connection && !m_connection->isDead();
}

QString Vorbook::DBType() const
{
    if (m_connection)
        return DetectDbType(m_connection.get());
    return p_DBType;
}

ado::SqlSyntax Vorbook::sqlSyntax() const
{
    if (m_connection)
        return m_connection->sqlSyntax();
    return ado::SqlSyntax::of(ado::sqlDialectOfConnectionString(sConnectionString));
}

QString Vorbook::DetectDbType(ado::Connection* connection)
{
    if (!connection)
        return {};
    QString name;
    try {
        name = vb::toText(connection->property(QStringLiteral("DBMS Name")));
    } catch (const vb::Error& e) {
        // A driver that cannot name its database is told by its provider instead.
        qCDebug(lcModel) << "no DBMS name:" << e.what();
    }
    if (name == u"Microsoft SQL Server")
        return QStringLiteral("SQL");
    if (name == u"Oracle")
        return QStringLiteral("ORACLE");
    if (name == u"MS Jet")
        return QStringLiteral("ACCESS");
    if (name == u"SQLite")
        return QStringLiteral("SQLITE");
    if (!name.isEmpty())
        return QStringLiteral("SQL");
    const QString provider = connection->provider();
    if (provider.contains(QStringLiteral("ORA"), Qt::CaseInsensitive))
        return QStringLiteral("ORACLE");
    if (provider.contains(QStringLiteral("SQLOLEDB"), Qt::CaseInsensitive))
        return QStringLiteral("SQL");
    if (provider.contains(QStringLiteral("Jet"), Qt::CaseInsensitive) ||
        provider.contains(QStringLiteral("Access"), Qt::CaseInsensitive))
        return QStringLiteral("ACCESS");
    if (provider.contains(QStringLiteral("SQLite"), Qt::CaseInsensitive))
        return QStringLiteral("SQLITE");
    return QStringLiteral("SQL");
}

std::shared_ptr<ado::Recordset> Vorbook::OpenRS(const QString& spSql, int ipCursorType,
                                                int ipLockType)
{
    return openRecordset(spSql, ipCursorType, ipLockType, false);
}

std::shared_ptr<ado::Recordset> Vorbook::OpenGroupRS(const QString& spSql, bool fpStreamRows)
{
    return openRecordset(spSql, ado::adOpenKeyset, ado::adLockReadOnly, fpStreamRows);
}

std::shared_ptr<ado::Recordset> Vorbook::openRecordset(const QString& spSql, int ipCursorType,
                                                       int ipLockType, bool fpStreamRows)
{
    if (!sXmlDataSource.isEmpty()) {
        // The server behind the source runs what it is sent: one statement, as here.
        ado::singleStatement(spSql, sqlSyntax(), QStringLiteral("OpenXMLSource"));
        // Bounded as a query on the connection is.
        XmlSourceOptions options;
        options.timeoutSeconds = ado::boundedTimeout(iCommandTimeout);
        return OpenXmlSource(sXmlDataSource, sConnectionString, spSql, options);
    }
    auto rs = std::make_shared<ado::Recordset>();
    // What it reads while one of the report's scripts runs (that script's query, or a
    // group's the script opens) counts against the scripts' bound as it reads.
    if (m_runtime->scriptControlLoaded())
        rs->setMemoryBudget(m_runtime->scriptControl().ObjectBudget());
    rs->setCursorLocation(ado::adUseClient);
    rs->setStreamRows(fpStreamRows);
    ado::Connection* connection = dbData(true);
    if (!connection && m_connectFailure)
        throw m_connectFailure->reraisedFrom(QStringLiteral("Vorbook.OpenRS->"));
    if (!connection)
        throw ado::error(ado::err::ConnectionInvalid, QStringLiteral("Vorbook.OpenRS"));
    rs->open(spSql, *connection, ipCursorType, ipLockType, -1);
    return rs;
}
