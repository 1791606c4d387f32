// Every wait on a database server ends at its bound, whatever the driver does: the
// watchdog ends a wait on any kind of socket wait while the driver's cancel blocks, and
// against the PostgreSQL server of the test run, with the server process of the
// connection stopped (SIGSTOP, so that it answers nothing, not even a cancel), each call
// that waits on it ends with "Query timeout expired", the connection is dead, and a new
// connection answers. The driver manager pools connections here (as an odbcinst.ini may
// ask), so a connection may get a socket opened long before.
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/QueryWatchdog.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "tests/support/HeldProcess.h"
#include "tests/support/TestPostgres.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ado;

namespace {

// The server process that serves the connection.
qint64 backendPid(Connection& c)
{
    Recordset rs;
    rs.open(QStringLiteral("SELECT pg_backend_pid()"), c, adOpenStatic);
    return vb::toLong(rs.value(0));
}

// The description of the error the call raises; empty when it raises none.
QString failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.description();
    }
    return {};
}

// A wait of one kind on a socket, as a driver waits for its server.
using Wait = std::function<void(int fd)>;

struct WaitKind
{
    const char* name;
    Wait wait;
};

const WaitKind WaitKinds[] = {
    {"poll",
     [](int fd) {
         pollfd p{fd, POLLIN, 0};
         ::poll(&p, 1, -1);
     }},
    {"ppoll",
     [](int fd) {
         pollfd p{fd, POLLIN, 0};
         ::ppoll(&p, 1, nullptr, nullptr);
     }},
    {"select",
     [](int fd) {
         fd_set read;
         FD_ZERO(&read);
         FD_SET(fd, &read);
         ::select(fd + 1, &read, nullptr, nullptr, nullptr);
     }},
    {"epoll_wait",
     [](int fd) {
         const int ep = ::epoll_create1(EPOLL_CLOEXEC);
         epoll_event e{};
         e.events = EPOLLIN;
         e.data.fd = fd;
         ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &e);
         epoll_event got{};
         ::epoll_wait(ep, &got, 1, -1);
         ::close(ep);
     }},
    {"recv",
     [](int fd) {
         char c = 0;
         ::recv(fd, &c, 1, 0);
     }},
    {"read",
     [](int fd) {
         char c = 0;
         [[maybe_unused]] const ssize_t n = ::read(fd, &c, 1);
     }},
};

// A cancel that blocks until the test lets it go, as a driver's may.
class BlockingCancel
{
public:
    void operator()()
    {
        std::unique_lock lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_letGo; });
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    bool started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    bool blocked()
    {
        std::lock_guard lock(m_mutex);
        return m_started && !m_letGo;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_letGo = false;
};

// One bounded wait on a socket pair made before its watchdog: nothing told the watchdog
// of the socket, as with a pooled connection.
struct BoundedWait
{
    QString name;
    int pair[2] = {-1, -1};
    std::unique_ptr<QueryWatchdog> watchdog = std::make_unique<QueryWatchdog>();
    std::thread thread;
    std::atomic<bool> returned{false};
    std::atomic<bool> fired{false};

    ~BoundedWait()
    {
        // A wait the watchdog did not end ends here, with its peer.
        if (pair[1] >= 0)
            ::shutdown(pair[1], SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        watchdog.reset();
        for (const int fd : pair) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    void start(const Wait& wait)
    {
        thread = std::thread([this, wait] {
            bool nested = false;
            const quint64 ticket = watchdog->arm(1, &nested);
            wait(pair[0]);
            fired = watchdog->fired(ticket);
            watchdog->disarm(ticket);
            returned = true;
        });
    }
};

} // namespace

using Call = std::function<void(Connection&)>;
Q_DECLARE_METATYPE(Call)

class TestQueryBound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void everyKindOfWaitEndsThoughTheCancelBlocks();
    void cancelWaitingOnItsServerEndsToo();
    void stoppedServerEndsEveryWait_data();
    void stoppedServerEndsEveryWait();
    void pooledConnectionIsCut();
    void connectEndsAtItsBound();

private:
    QTemporaryDir m_odbc;
};

void TestQueryBound::initTestCase()
{
    // Before anything of this process uses the driver manager, which reads its settings
    // once: the PostgreSQL driver as the machine registers it, its connections pooled.
    QByteArray driver = "psqlodbcw.so";
    QFile system(QStringLiteral("/etc/odbcinst.ini"));
    if (system.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLocal8Bit(system.readAll());
        static const QRegularExpression section(
            QStringLiteral(R"(\[PostgreSQL Unicode\][^\[]*?^\s*Driver\s*=\s*(\S+))"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = section.match(text);
        if (m.hasMatch())
            driver = m.captured(1).toLocal8Bit();
    }
    QFile ini(m_odbc.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[ODBC]\nPooling=Yes\n\n[PostgreSQL Unicode]\nDriver=" + driver +
              "\nCPTimeout=120\n");
    ini.close();
    qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
}

// Each kind of wait a driver may block in, on a socket its watchdog was never told of,
// ends at the bound, while the cancel the bound asks for first never returns: the cancel
// holds up neither the cut nor the wait's end.
void TestQueryBound::everyKindOfWaitEndsThoughTheCancelBlocks()
{
    BlockingCancel cancel;
    std::vector<std::unique_ptr<BoundedWait>> waits;
    // The cancel is let go whichever way the test ends, before the waits go.
    const auto letGo = qScopeGuard([&] { cancel.letGo(); });
    for (const WaitKind& kind : WaitKinds) {
        auto w = std::make_unique<BoundedWait>();
        w->name = QLatin1String(kind.name);
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, w->pair) == 0);
        w->watchdog->setCancel([&cancel] { cancel(); });
        w->start(kind.wait);
        waits.push_back(std::move(w));
    }
    for (const auto& w : waits) {
        QTRY_VERIFY2_WITH_TIMEOUT(w->returned, qPrintable(w->name + QLatin1String(" went on")),
                                  60000);
        QVERIFY2(w->fired, qPrintable(w->name));
        QVERIFY2(w->watchdog->cut(), qPrintable(w->name));
    }
    QVERIFY(cancel.blocked());
}

// A cancel that itself waits on a server that does not answer (a driver sends its cancel
// request over a connection of its own) is cut with the wait, and the watchdog goes.
void TestQueryBound::cancelWaitingOnItsServerEndsToo()
{
    int cancelPair[2] = {-1, -1};
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, cancelPair) == 0);
    std::atomic<bool> cancelReturned{false};
    {
        BoundedWait w;
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, w.pair) == 0);
        w.watchdog->setCancel([&] {
            char c = 0;
            ::recv(cancelPair[0], &c, 1, 0);
            cancelReturned = true;
        });
        w.start(WaitKinds[0].wait);
        const auto unblock = qScopeGuard([&] { ::shutdown(cancelPair[1], SHUT_RDWR); });
        QTRY_VERIFY_WITH_TIMEOUT(w.returned, 60000);
        QVERIFY(w.fired);
        QTRY_VERIFY_WITH_TIMEOUT(cancelReturned, 60000);
    }
    ::close(cancelPair[0]);
    ::close(cancelPair[1]);
}

void TestQueryBound::stoppedServerEndsEveryWait_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<Call>("call");
    QTest::newRow("statement") << QString() << Call([](Connection& c) {
        Recordset rs;
        rs.open(QStringLiteral("SELECT 1"), c, adOpenStatic);
    });
    QTest::newRow("described, not run") << QString() << Call([](Connection& c) {
        Recordset rs;
        rs.open(QStringLiteral("SELECT relname FROM pg_class WHERE 1=2"), c, adOpenStatic);
    });
    QTest::newRow("table list") << QString()
                                << Call([](Connection& c) { c.openSchema(adSchemaTables); });
    // A cursor that fetches a row at a time from the server (declared, one row a fetch),
    // opened before the server stops.
    QTest::newRow("next row") << QStringLiteral(";UseDeclareFetch=1;Fetch=1") << Call();
}

void TestQueryBound::stoppedServerEndsEveryWait()
{
    QFETCH(QString, extra);
    QFETCH(Call, call);
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Connection c;
    c.setCommandTimeout(1);
    c.open(testpg::connectionString(extra));
    const qint64 pid = backendPid(c);
    Recordset cursor;
    if (!call) {
        cursor.open(QStringLiteral("SELECT n FROM generate_series(1, 5) AS n"), c,
                    adOpenForwardOnly);
        QCOMPARE(vb::toLong(cursor.value(0)), 1);
        call = [&cursor](Connection&) { cursor.moveNext(); };
    }
    testsupport::HeldProcess held(pid);
    QVERIFY2(held.held(), "the server process of the connection was not stopped");
    const QString description = failure([&] { call(c); });
    QVERIFY2(!held.letGoAtLimit(), "the call returned only once the server process went on");
    QCOMPARE(description, QStringLiteral("Query timeout expired"));
    QVERIFY(c.isDead());
    // The cut connection answers no more, at once; a new one answers, and the stopped
    // server process serves none of it.
    QCOMPARE(failure([&] {
                 Recordset rs;
                 rs.open(QStringLiteral("SELECT 1"), c);
             }),
             QStringLiteral("The connection cannot be used to perform this operation. It is "
                            "either closed or invalid in this context."));
    Connection next;
    next.open(testpg::connectionString());
    QVERIFY(backendPid(next) != pid);
}

// A connection the driver manager hands out again (its socket opened by an earlier
// connection, long before this one) is cut all the same, and is not handed out again.
void TestQueryBound::pooledConnectionIsCut()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    qint64 first = 0;
    {
        Connection earlier;
        earlier.open(testpg::connectionString());
        first = backendPid(earlier);
    }
    Connection c;
    c.setCommandTimeout(1);
    c.open(testpg::connectionString());
    const qint64 pid = backendPid(c);
    QCOMPARE(pid, first); // pooled: the same server process, over the same socket
    testsupport::HeldProcess held(pid);
    QVERIFY2(held.held(), "the server process of the connection was not stopped");
    const QString description = failure([&] {
        Recordset rs;
        rs.open(QStringLiteral("SELECT 1"), c, adOpenStatic);
    });
    QVERIFY2(!held.letGoAtLimit(), "the call returned only once the server process went on");
    QCOMPARE(description, QStringLiteral("Query timeout expired"));
    QVERIFY(c.isDead());
    c.close();
    Connection next;
    next.open(testpg::connectionString());
    QVERIFY(backendPid(next) != pid);
}

// A connection the driver manager hands out again meets a server process that has
// stopped since: the question a new connection is asked (how the server reads its
// strings) ends at the ConnectionTimeout, the open fails saying so, and the next open
// gets a connection that answers.
void TestQueryBound::connectEndsAtItsBound()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // A string of its own, so that the pool holds one connection for it: this one.
    const QString text = testpg::connectionString(QStringLiteral(";Fetch=99"));
    qint64 pid = 0;
    {
        Connection earlier;
        earlier.open(text);
        pid = backendPid(earlier);
    }
    testsupport::HeldProcess held(pid);
    QVERIFY2(held.held(), "the server process of the connection was not stopped");
    Connection c;
    c.setConnectionTimeout(1);
    const QString description = failure([&] { c.open(text); });
    QVERIFY2(!held.letGoAtLimit(), "the open returned only once the server process went on");
    QCOMPARE(description, QStringLiteral("Connection timeout expired"));
    QCOMPARE(c.state(), int(adStateClosed));
    Connection next;
    next.open(text);
    QVERIFY(backendPid(next) != pid);
}

QTEST_GUILESS_MAIN(TestQueryBound)
#include "tst_querybound.moc"
