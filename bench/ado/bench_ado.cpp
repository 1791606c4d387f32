// Reads one million rows of a 5-column SQLite table through a forward-only Recordset
// and through a static one, each beside a bare QSqlQuery loop over the same table,
// and prints rows per second, the ratio to the bare loop and the memory each phase
// took (resident set growth and the peak, VmHWM).
//
//   bench_ado [rows]
//
// Times are processor times of the process (best of five runs); rows/s and ratios
// come from them.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QString>
#include <cstdio>
#include <ctime>

namespace {

// A /proc/self/status value in kB.
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray k = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak so each phase shows its own.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Processor time, which other work on a shared machine disturbs less than wall time.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Phase
{
    const char* name;
    qint64 rows = 0;
    double seconds = 0; // processor time of the process
    double wallSeconds = 0;
    qint64 rssGrowthKb = 0;
    qint64 peakGrowthKb = 0;
};

volatile qint64 g_sink = 0;

template <typename F> Phase measure(const char* name, F&& body)
{
    Phase p;
    p.name = name;
    resetPeak();
    const qint64 rss0 = statusKb("VmRSS");
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    p.rows = body();
    p.seconds = cpuSeconds() - cpu0;
    p.wallSeconds = t.nsecsElapsed() / 1e9;
    p.rssGrowthKb = statusKb("VmRSS") - rss0;
    p.peakGrowthKb = statusKb("VmHWM") - rss0;
    return p;
}

qint64 bareLoop(const QString& connection)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, name, amount, qty, note FROM t"))) {
        std::fputs(qPrintable(QString::asprintf("%s\n", qPrintable(q.lastError().text()))), stderr);
        std::exit(1);
    }
    qint64 rows = 0;
    qint64 sink = 0;
    while (q.next()) {
        for (int c = 0; c < 5; ++c) {
            const QVariant v = q.value(c);
            sink += v.typeId();
        }
        ++rows;
    }
    g_sink = g_sink + sink;
    return rows;
}

qint64 recordsetLoop(ado::Connection& c, int cursorType)
{
    ado::Recordset rs;
    rs.open(QStringLiteral("SELECT id, name, amount, qty, note FROM t"), c, cursorType,
            ado::adLockReadOnly);
    ado::Fields& fields = rs.fields();
    ado::Field* f[5];
    for (int i = 0; i < 5; ++i)
        f[i] = &fields.item(i);
    qint64 rows = 0;
    qint64 sink = 0;
    while (!rs.eof()) {
        for (ado::Field* field : f) {
            const vb::Variant v = field->value();
            sink += int(v.type());
        }
        ++rows;
        rs.moveNext();
    }
    g_sink = g_sink + sink;
    return rows;
}

void print(const Phase& p, const Phase* bare)
{
    const double rate = p.rows / p.seconds;
    std::fputs(qPrintable(QString::asprintf(
                   "%-22s %9lld rows %7.3f s cpu %7.3f s wall %10.0f rows/s", p.name,
                   static_cast<long long>(p.rows), p.seconds, p.wallSeconds, rate)),
               stdout);
    if (bare)
        std::fputs(qPrintable(QString::asprintf("  ratio %.2fx", p.seconds / bare->seconds)),
                   stdout);
    else
        std::fputs(qPrintable(QString::asprintf("              ")), stdout);
    std::fputs(qPrintable(QString::asprintf("  RSS +%7.1f MB  peak +%7.1f MB\n",
                                            p.rssGrowthKb / 1024.0, p.peakGrowthKb / 1024.0)),
               stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(file);
        if (!db.open())
            return 1;
        QSqlQuery q(db);
        q.exec(
            QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(40), amount DOUBLE PRECISION, "
                           "qty INTEGER, note TEXT)"));
        q.exec(QStringLiteral(
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                   "INSERT INTO t SELECT x, 'name ' || x, x * 0.5, x % 100, "
                   "'a note about row ' || x FROM c")
                   .arg(count));
    }
    ado::Connection c;
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + file);

    std::fputs(qPrintable(QString::asprintf("%lld rows of 5 columns (SQLite file of %.1f MB)\n",
                                            static_cast<long long>(count),
                                            QFileInfo(file).size() / 1048576.0)),
               stdout);
    // Warm the page cache and both code paths once.
    bareLoop(QStringLiteral("bare"));
    recordsetLoop(c, ado::adOpenForwardOnly);

    constexpr int Runs = 5;
    // Each phase runs five times, alternating with the bare loop, and keeps its
    // fastest run, so the load of a shared machine weighs on both sides alike.
    auto best = [](Phase a, const Phase& b) {
        if (b.seconds < a.seconds) {
            a.seconds = b.seconds;
            a.wallSeconds = b.wallSeconds;
            a.rows = b.rows;
        }
        a.rssGrowthKb = qMax(a.rssGrowthKb, b.rssGrowthKb);
        a.peakGrowthKb = qMax(a.peakGrowthKb, b.peakGrowthKb);
        return a;
    };
    Phase bare1, fwd, bare2, stat;
    for (int run = 0; run < Runs; ++run) {
        const Phase b = measure("bare QSqlQuery", [&] { return bareLoop(QStringLiteral("bare")); });
        const Phase f = measure("Recordset forward-only",
                                [&] { return recordsetLoop(c, ado::adOpenForwardOnly); });
        bare1 = run == 0 ? b : best(bare1, b);
        fwd = run == 0 ? f : best(fwd, f);
    }
    for (int run = 0; run < Runs; ++run) {
        const Phase b = measure("bare QSqlQuery", [&] { return bareLoop(QStringLiteral("bare")); });
        const Phase s =
            measure("Recordset static", [&] { return recordsetLoop(c, ado::adOpenStatic); });
        bare2 = run == 0 ? b : best(bare2, b);
        stat = run == 0 ? s : best(stat, s);
    }
    print(bare1, nullptr);
    print(fwd, &bare1);
    print(bare2, nullptr);
    print(stat, &bare2);
    std::fputs(qPrintable(QString::asprintf(
                   "aim: forward-only within 1.25x and constant memory; static at most 1.6x\n")),
               stdout);
    std::fputs(
        qPrintable(QString::asprintf("process peak VmHWM %.1f MB\n", statusKb("VmHWM") / 1024.0)),
        stdout);
    return 0;
}
