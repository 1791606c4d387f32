#include "platform/ado/Session.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Native.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The sockets this process holds: each descriptor with what /proc names it by
// ("socket:[INODE]"), so that a descriptor closed and reused meanwhile is told apart.
std::vector<std::pair<int, QByteArray>> openSockets()
{
    std::vector<std::pair<int, QByteArray>> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        if (!ok)
            continue;
        char target[64] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n).startsWith("socket:"))
            out.emplace_back(fd, QByteArray(target, n));
    }
    ::closedir(dir);
    return out;
}

} // namespace

// The session's thread that ends a query past its bound (see Session::QueryBound). Its
// steps run under its lock, which the query's end takes too: nothing is cancelled or cut
// once the query has ended.
class QueryWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    QueryWatchdog(void* spareStatement, std::vector<std::pair<int, QByteArray>> sockets)
        : m_spare(spareStatement), m_sockets(std::move(sockets)), m_thread([this] { run(); })
    {}
    ~QueryWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    QueryWatchdog(const QueryWatchdog&) = delete;
    QueryWatchdog& operator=(const QueryWatchdog&) = delete;

    quint64 arm(int seconds)
    {
        quint64 ticket = 0;
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            ticket = ++m_ticket;
            m_armed = true;
            m_stage = Stage::Waiting;
            m_deadline = Clock::now() + std::chrono::seconds(seconds);
            // A thread waiting for a later moment wakes then and waits on: a query per
            // row (a cursor's next row) wakes it no more than once per bound.
            wake = m_idle || m_deadline < m_waitingUntil;
        }
        if (wake)
            m_wake.notify_all();
        return ticket;
    }
    void disarm(quint64 ticket)
    {
        std::lock_guard lock(m_mutex);
        if (ticket == m_ticket)
            m_armed = false;
    }
    bool fired(quint64 ticket)
    {
        std::lock_guard lock(m_mutex);
        return ticket == m_ticket && m_stage != Stage::Waiting;
    }

private:
    enum class Stage
    {
        Waiting,
        Cancelled,
        Cut
    };
    // What is left to a cancelled statement before the connection is cut.
    static constexpr std::chrono::seconds CancelGrace{1};

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_armed || m_stage == Stage::Cut) {
                m_idle = true;
                m_wake.wait(lock);
                m_idle = false;
                continue;
            }
            if (Clock::now() < m_deadline) {
                m_waitingUntil = m_deadline;
                m_wake.wait_until(lock, m_waitingUntil);
                continue;
            }
            if (m_stage == Stage::Waiting) {
                m_stage = Stage::Cancelled;
                native::odbcCancel(m_spare);
                m_deadline = Clock::now() + CancelGrace;
                continue;
            }
            // The server does not answer even a cancel: the driver's wait for it ends
            // with its connection.
            m_stage = Stage::Cut;
            for (const auto& [fd, name] : m_sockets) {
                char target[64] = {};
                const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
                const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
                if (n > 0 && QByteArray(target, n) == name)
                    ::shutdown(fd, SHUT_RDWR);
            }
        }
    }

    void* m_spare;
    std::vector<std::pair<int, QByteArray>> m_sockets;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_armed = false;
    bool m_idle = false;
    Clock::time_point m_waitingUntil;
    quint64 m_ticket = 0;
    Stage m_stage = Stage::Waiting;
    Clock::time_point m_deadline;
    std::thread m_thread; // last: it starts once the rest is set up
};

Session::QueryBound::QueryBound(const Session& session, int seconds)
{
    if (seconds <= 0 || session.isSQLite())
        return;
    if (!session.m_watchdog)
        session.m_watchdog =
            std::make_unique<QueryWatchdog>(session.m_spareStatement, session.m_sockets);
    m_watchdog = session.m_watchdog.get();
    m_ticket = m_watchdog->arm(seconds);
}

Session::QueryBound::~QueryBound()
{
    if (m_watchdog)
        m_watchdog->disarm(m_ticket);
}

bool Session::QueryBound::fired() const
{
    return m_watchdog && m_watchdog->fired(m_ticket);
}

Session::Session(DriverSetup setup) : m_setup(std::move(setup))
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("vorlane-ado-%1").arg(++counter);
    const QString source = QStringLiteral("Connection.Open");
    QString failure;
    {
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
                failure = openErrorText(db.lastError());
            } else if (!isSQLite()) {
                for (auto& socket : openSockets()) {
                    if (std::find(before.begin(), before.end(), socket) == before.end())
                        m_sockets.push_back(std::move(socket));
                }
                m_spareStatement = native::odbcSpareStatement(db);
            } else {
                native::sqliteConfine(db, &m_refusal);
                // SQLite opens any file lazily; reading its schema tells a database
                // from another kind of file.
                QSqlQuery probe(db);
                if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                    failure = errorText(probe.lastError());
            }
        }
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(m_name);
        throw error(err::ProviderError, source, scrub(failure));
    }
    learnSqlSyntax();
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
    m_watchdog.reset();
    native::odbcFreeStatement(m_spareStatement);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Session::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString Session::dbmsName() const
{
    if (!m_setup.dbmsName.isEmpty())
        return m_setup.dbmsName;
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
    return native::odbcInfo(database(), native::Info::DbmsVersion);
}

QString Session::userName() const
{
    QString user;
    if (!isSQLite() && m_setup.dbmsName.isEmpty())
        user = native::odbcInfo(database(), native::Info::UserName);
    return user.isEmpty() ? m_setup.userName : user;
}

} // namespace ado
