#include "platform/ado/Session.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Native.h"
#include "platform/ado/QueryWatchdog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <optional>

namespace ado {

namespace {

// QODBC joins a driver's diagnostic records with a blank, and a driver may report the
// same record twice (FreeTDS does for a server it cannot reach). A record begins with
// its "[vendor][component]" tags; each one is kept once, in order.
QString distinctRecords(const QString& text)
{
    static const QRegularExpression recordStart(QStringLiteral(" (?=\\[[^\\[\\]]*\\]\\[)"));
    QStringList kept;
    const QStringList records = text.split(recordStart, Qt::SkipEmptyParts);
    for (const QString& record : records) {
        const QString r = record.trimmed();
        if (!r.isEmpty() && !kept.contains(r))
            kept << r;
    }
    return kept.join(QLatin1Char(' '));
}

// MDB Tools says why it could not open a file only on its standard error, not through
// the driver manager: the file itself tells whether it can be read and is an Access
// database at all.
QString accessFileProblem(const QString& provider, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Jet and ACE files carry their signature after a four-byte version word.
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(19);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("%1: the database file \"%2\" cannot be read (%3).")
            .arg(provider, shown, file.errorString());
    const QByteArray signature = head.mid(4);
    if (signature != "Standard Jet DB" && signature != "Standard ACE DB")
        return QStringLiteral("%1: \"%2\" is not an Access database file.").arg(provider, shown);
    return QStringLiteral("%1: the database file \"%2\" could not be opened.").arg(provider, shown);
}

} // namespace

Session::QueryBound::QueryBound(const Session& session, int seconds)
{
    if (seconds <= 0 || !session.m_watchdog)
        return;
    m_watchdog = session.m_watchdog.get();
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    m_ticket = m_watchdog->arm(seconds, &m_nested);
}

Session::QueryBound::~QueryBound()
{
    if (m_watchdog && !m_nested)
        m_watchdog->disarm(m_ticket);
}

bool Session::QueryBound::expired() const
{
    return m_watchdog &&
           (m_watchdog->fired(m_ticket) || std::chrono::steady_clock::now() >= m_deadline);
}

Session::Session(DriverSetup setup, int connectionTimeout)
    : m_setup(std::move(setup)), m_connectionTimeout(connectionTimeout)
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("vorlane-ado-%1").arg(++counter);
    const QString source = QStringLiteral("Connection.Open");
    if (!isSQLite())
        m_watchdog = std::make_unique<QueryWatchdog>();
    QString failure;
    {
        const QueryBound bound(*this, m_connectionTimeout);
        QSqlDatabase db = QSqlDatabase::addDatabase(
            isSQLite() ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC"), m_name);
        if (!db.isValid()) {
            failure = QStringLiteral("The database driver for %1 is not installed.")
                          .arg(m_setup.provider);
        } else {
            db.setDatabaseName(m_setup.database);
            db.setConnectOptions(m_setup.options);
            // The sockets the driver opens as it connects are the connection's.
            const std::vector<std::pair<int, QByteArray>> before =
                isSQLite() ? std::vector<std::pair<int, QByteArray>>() : openSockets();
            if (!db.open()) {
                failure = bound.expired() ? connectionTimeoutText() : openErrorText(db.lastError());
            } else if (!isSQLite()) {
                std::vector<std::pair<int, QByteArray>> opened;
                for (auto& socket : openSockets()) {
                    if (std::find(before.begin(), before.end(), socket) == before.end())
                        opened.push_back(std::move(socket));
                }
                m_watchdog->setSockets(std::move(opened));
                m_spareStatement = native::odbcSpareStatement(db);
                if (void* spare = m_spareStatement)
                    m_watchdog->setCancel([spare] { native::odbcCancel(spare); });
            } else {
                native::sqliteConfine(db, &m_refusal);
                // SQLite opens any file lazily; reading its schema tells a database
                // from another kind of file.
                QSqlQuery probe(db);
                if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                    failure = errorText(probe.lastError());
            }
        }
        if (failure.isEmpty()) {
            learnSqlSyntax();
            // A server that stopped answering as it was asked is no use.
            if (bound.expired())
                failure = connectionTimeoutText();
        }
    }
    if (!failure.isEmpty()) {
        release();
        throw error(err::ProviderError, source, scrub(failure));
    }
}

void Session::learnSqlSyntax()
{
    SqlDialect dialect = sqlDialectOfDbms(dbmsName());
    if (dialect == SqlDialect::Generic)
        dialect = m_setup.dialect;
    m_syntax = SqlSyntax::of(dialect);
    if (dialect == SqlDialect::PostgreSQL) {
        // A server that still reads backslashes in plain strings as escapes says so.
        QSqlQuery q(database());
        if (q.exec(QStringLiteral("SHOW standard_conforming_strings")) && q.next())
            m_syntax.backslashEscapes =
                q.value(0).toString().compare(QLatin1String("on"), Qt::CaseInsensitive) != 0;
    }
}

QString Session::openErrorText(const QSqlError& e) const
{
    if (m_setup.provider == QLatin1String("Microsoft.Jet.OLEDB") && !m_setup.file.isEmpty() &&
        e.databaseText().trimmed().isEmpty())
        return scrub(accessFileProblem(m_setup.provider, m_setup.file));
    if (!m_setup.file.isEmpty()) {
        // A database file that cannot be read says so, by its name, whichever way it is
        // opened (the SQLite ODBC driver says only "connect failed").
        const QString unreadable = unreadableFileText(m_setup.fileLabel, m_setup.file);
        if (!unreadable.isEmpty())
            return scrub(unreadable);
        if (!isSQLite())
            return scrub(
                QStringLiteral("%1: the database file \"%2\" could not be opened (%3).")
                    .arg(m_setup.fileLabel, QDir::toNativeSeparators(m_setup.file), errorText(e)));
    }
    return errorText(e);
}

QString Session::errorText(const QSqlError& e) const
{
    QString text = e.databaseText().trimmed();
    // SQLite's text for a call that did not fail: what Qt refused is in its own text.
    if (text.isEmpty() || text == QLatin1String("not an error"))
        text = e.driverText().trimmed();
    return errorText(text);
}

QString Session::errorText(const QString& databaseText) const
{
    QString text = databaseText.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unspecified error");
    // Ours is the only authorizer: an authorization failure is one of its refusals.
    if (isSQLite()) {
        if (!m_refusal.isEmpty() && text.contains(QLatin1String("authoriz")))
            return m_refusal;
    } else {
        text = distinctRecords(text);
    }
    return scrub(text);
}

Session::~Session()
{
    release();
}

void Session::release()
{
    std::optional<QueryBound> bound;
    if (m_watchdog) {
        // The spare statement goes: no cancel may use it any more.
        m_watchdog->dropCancel();
        bound.emplace(*this, m_connectionTimeout);
        native::odbcFreeStatement(m_spareStatement);
        m_spareStatement = nullptr;
        if (m_watchdog->cut() && database().isOpen()) {
            // A cut connection is never handed back to the driver manager: one that pools
            // connections would hand it out again, as alive when its driver does not know
            // better (the PostgreSQL driver does not, once a table list met the cut). Its
            // socket is shut down already; it keeps some memory until the program ends.
            bound.reset();
            m_watchdog.reset();
            return;
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    bound.reset();
    QSqlDatabase::removeDatabase(m_name);
    m_watchdog.reset();
}

bool Session::isDead() const
{
    return m_watchdog && m_watchdog->cut();
}

QSqlDatabase Session::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString Session::dbmsName() const
{
    if (!m_setup.dbmsName.isEmpty())
        return m_setup.dbmsName;
    // Some drivers ask their server.
    const QueryBound bound(*this, m_connectionTimeout);
    return native::odbcInfo(database(), native::Info::DbmsName);
}

QString Session::dbmsVersion() const
{
    if (isSQLite()) {
        QSqlQuery q(database());
        if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next())
            return q.value(0).toString();
        return {};
    }
    const QueryBound bound(*this, m_connectionTimeout);
    return native::odbcInfo(database(), native::Info::DbmsVersion);
}

QString Session::userName() const
{
    QString user;
    if (!isSQLite() && m_setup.dbmsName.isEmpty()) {
        const QueryBound bound(*this, m_connectionTimeout);
        user = native::odbcInfo(database(), native::Info::UserName);
    }
    return user.isEmpty() ? m_setup.userName : user;
}

} // namespace ado
