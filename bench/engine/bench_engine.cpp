// Paginates report shapes over generated SQLite data and prints them to PDF:
//   (a) a flat list, 5 fields per row, page header, "Page N of M" footer;
//   (b) three nested group levels with keep-together, repeated group headers and sums;
//   (c) a long text field per row that is cut across pages;
//   (p) the peer benchmark's customer list (customer-list.vor here, its layout: title
//       header, five fields a row, "Page N of M" footer, 52 rows a page) over the same
//       customer table the peer's harness generates.
// For 5,000, 20,000 and 100,000 rows (or the counts given) it reports per case: the time
// from loading the report to the last page in the page store, the PDF stage alone, both
// together (end to end), rows/s of the store and of the whole, the memory the page store
// holds per page (resident set growth from before loading to the last page, over the
// pages), PDF bytes per page and the peak resident set. Each case runs in a process of
// its own. A second line per case gives what the kernel saw of it (getrusage, all
// threads): user and system seconds, minor and major page faults, voluntary and
// involuntary context switches. System time and minor faults are where an allocator
// that hands memory back and takes it again (madvise, munmap) shows.
//
//   bench_engine [--shapes abcp] [--peer-workdir DIR] [--keep DIR] [rows ...]
//
// --keep DIR writes the PDF files into DIR (out-SHAPE-ROWS.pdf) and leaves them there,
// to compare the output of two builds byte for byte.
//
// --peer-workdir reads shape (p)'s data from DIR/customer-N.sqlite, the file the peer's
// harness writes with --workdir DIR, so both engines read the very same file; without
// it (or when the file is missing) the table is generated here the same way.
#include "tests/support/ReportRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QString>
#include <cstdio>
#include <sys/resource.h>

namespace {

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

const char* const kWords[] = {"alpha", "beta",  "gamma", "delta",  "report", "page",
                              "order", "total", "line",  "column", "group",  "sum"};

// The peer harness's customer table: the same fixed-seed SplitMix64 rows.
class SplitMix
{
public:
    explicit SplitMix(quint64 seed) : m_state(seed) {}
    int below(int n)
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return int((z ^ (z >> 31)) % quint64(n));
    }

private:
    quint64 m_state;
};

bool makeCustomerDatabase(const QString& path, int rows)
{
    static const char* const first[] = {"Anna", "Ben",  "Clara", "David", "Elena", "Felix", "Greta",
                                        "Hugo", "Ines", "Jonas", "Karin", "Lars",  "Marta", "Nils",
                                        "Olga", "Paul", "Rosa",  "Sven",  "Tina",  "Uwe"};
    static const char* const last[] = {"Almeida",  "Berger",    "Costa",   "Dubois",  "Eriksson",
                                       "Fischer",  "Garcia",    "Hansen",  "Ivanova", "Jansen",
                                       "Kowalski", "Lindqvist", "Moreau",  "Novak",   "Olsen",
                                       "Petrov",   "Rossi",     "Schmidt", "Torres",  "Weber"};
    static const char* const places[][2] = {
        {"Lisbon", "Portugal"}, {"Porto", "Portugal"},  {"Madrid", "Spain"},
        {"Seville", "Spain"},   {"Lyon", "France"},     {"Paris", "France"},
        {"Munich", "Germany"},  {"Hamburg", "Germany"}, {"Milan", "Italy"},
        {"Naples", "Italy"},    {"Oslo", "Norway"},     {"Bergen", "Norway"},
        {"Krakow", "Poland"},   {"Gdansk", "Poland"},   {"Brno", "Czechia"},
        {"Prague", "Czechia"}};
    QFile::remove(path);
    const QString conn = QStringLiteral("bench-customer");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("CREATE TABLE customer(id INTEGER PRIMARY KEY, name TEXT, "
                                   "city TEXT, country TEXT, amount REAL)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO customer VALUES (?, ?, ?, ?, ?)"));
        SplitMix rng(20261214);
        for (int id = 1; ok && id <= rows; ++id) {
            const char* const* place = places[rng.below(16)];
            // Drawn in this order on purpose: the peer's harness is built with GCC,
            // which evaluates the two name arguments right to left.
            const char* lastName = last[rng.below(20)];
            const char* firstName = first[rng.below(20)];
            q.bindValue(0, id);
            q.bindValue(
                1, QStringLiteral("%1 %2").arg(QLatin1String(firstName), QLatin1String(lastName)));
            q.bindValue(2, QLatin1String(place[0]));
            q.bindValue(3, QLatin1String(place[1]));
            q.bindValue(4, double(rng.below(10000000)) / 100.0);
            ok = q.exec();
        }
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

bool makeDatabase(const QString& path, int rows)
{
    QFile::remove(path);
    const QString conn = QStringLiteral("bench-gen");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral(
            "CREATE TABLE items (id INTEGER PRIMARY KEY, g1 INTEGER, g2 INTEGER, g3 INTEGER, "
            "name TEXT, city TEXT, qty INTEGER, amount REAL, note TEXT)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO items VALUES (?,?,?,?,?,?,?,?,?)"));
        for (int i = 1; ok && i <= rows; ++i) {
            QString note;
            // Every text is a few hundred characters; page ends cut through them.
            for (int w = 0; w < 60 + i % 40; ++w) {
                note += QString::fromLatin1(kWords[(i * 7 + w * 3) % 12]);
                note += QLatin1Char(' ');
            }
            q.addBindValue(i);
            q.addBindValue(i / 2000);
            q.addBindValue(i / 200);
            q.addBindValue(i / 20);
            q.addBindValue(QStringLiteral("Customer %1").arg(i % 997));
            q.addBindValue(QStringLiteral("City %1").arg(i % 31));
            q.addBindValue(1 + i % 9);
            q.addBindValue((i % 1000) / 4.0);
            q.addBindValue(note.trimmed());
            ok = q.exec();
        }
        ok = ok && db.commit();
        if (!ok)
            std::fputs(qPrintable(QString::asprintf("%s\n", qPrintable(q.lastError().text()))),
                       stderr);
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

QString field(const QString& name, int x1, int x2, const QString& value, int y1 = 1, int y2 = 5,
              const QString& extra = {})
{
    return QStringLiteral("<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n<FieldType>2</FieldType>\r\n"
                          "<Name>%1</Name>\r\n<X1>%2</X1>\r\n<Y1>%3</Y1>\r\n<X2>%4</X2>\r\n"
                          "<Y2>%5</Y2>\r\n<Value>%6</Value>\r\n<FontName>Arial</FontName>\r\n"
                          "<FontSize>8</FontSize>\r\n%7</OBJECT>\r\n")
        .arg(name)
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2)
        .arg(value, extra);
}

QString section(const QString& tag, int height, const QString& flags, const QString& objects,
                bool autoSize = false)
{
    return QStringLiteral("<%1>\r\n%2<Height>%3</Height>\r\n<AutoSize>%4</AutoSize>\r\n"
                          "<RepeatCount>1</RepeatCount>\r\n<OBJECTS>\r\n%5</OBJECTS>\r\n</%1>\r\n")
        .arg(tag, flags)
        .arg(height)
        .arg(autoSize ? 1 : 0)
        .arg(objects);
}

// The page group every shape sits in: a repeated page header and a "Page N of M"
// footer at the bottom of every page.
QString pageGroup(const QString& inner)
{
    return QStringLiteral("<GROUP>\r\n<Name>Page</Name>\r\n") +
           section(
               QStringLiteral("HEADER"), 12,
               QStringLiteral("<RepeatEveryPage>1</RepeatEveryPage>\r\n"),
               field(QStringLiteral("Title"), 15, 150, QStringLiteral("Benchmark list"), 3, 9)) +
           section(
               QStringLiteral("FOOTER"), 10,
               QStringLiteral("<IsAligned>1</IsAligned>\r\n<RepeatEveryPage>1</RepeatEveryPage>\r\n"
                              "<KeepTogether>0</KeepTogether>\r\n"),
               field(QStringLiteral("PageNo"), 130, 195,
                     QStringLiteral("Page @pagenumber@ of @pagecount@"), 3, 8,
                     QStringLiteral("<HorzAlign>2</HorzAlign>\r\n"))) +
           inner + QStringLiteral("</GROUP>\r\n");
}

QString query(const QString& sql)
{
    return QStringLiteral("<DataSourceType>1</DataSourceType>\r\n<Data>\r\n<Name>main</Name>\r\n"
                          "<Query>%1</Query>\r\n</Data>\r\n")
        .arg(sql);
}

QString rowFields()
{
    return field(QStringLiteral("Id"), 15, 30, QStringLiteral("[id]")) +
           field(QStringLiteral("Name"), 30, 80, QStringLiteral("[name]")) +
           field(QStringLiteral("City"), 80, 120, QStringLiteral("[city]")) +
           field(QStringLiteral("Qty"), 120, 140, QStringLiteral("[qty]")) +
           field(
               QStringLiteral("Amount"), 140, 195, QStringLiteral("[amount]"), 1, 5,
               QStringLiteral("<TextFormat>#,##0.00</TextFormat>\r\n<HorzAlign>2</HorzAlign>\r\n"));
}

QString shapeReport(char shape, const QString& dbPath)
{
    QString chain;
    const QString body5 =
        section(QStringLiteral("BODY"), 6, QStringLiteral("<KeepTogether>0</KeepTogether>\r\n"),
                rowFields());
    if (shape == 'a') {
        chain = pageGroup(QStringLiteral("<GROUP>\r\n<Name>MAIN</Name>\r\n") +
                          query(QStringLiteral("SELECT * FROM items ORDER BY id")) + body5 +
                          QStringLiteral("</GROUP>\r\n"));
    } else if (shape == 'b') {
        auto level = [&](const QString& name, const QString& source, const QString& key,
                         const QString& inner, const QString& sumOf) -> QString {
            return QStringLiteral("<GROUP>\r\n<Name>%1</Name>\r\n").arg(name) + source +
                   section(QStringLiteral("HEADER"), 7,
                           QStringLiteral("<RepeatEveryPage>1</RepeatEveryPage>\r\n"),
                           field(name + QStringLiteral("Key"), 15, 100,
                                 name + QStringLiteral(" [") + key + QStringLiteral("]"), 1, 6)) +
                   section(QStringLiteral("FOOTER"), 7,
                           QStringLiteral("<KeepTogether>0</KeepTogether>\r\n"),
                           field(name + QStringLiteral("Sum"), 140, 195,
                                 QStringLiteral("@sumof(") + sumOf + QStringLiteral(")@"), 1, 6,
                                 QStringLiteral("<HorzAlign>2</HorzAlign>\r\n"))) +
                   inner + QStringLiteral("</GROUP>\r\n");
        };
        const QString main = QStringLiteral("<GROUP>\r\n<Name>MAIN</Name>\r\n"
                                            "<DataSourceType>2</DataSourceType>\r\n"
                                            "<GroupByFields>g3</GroupByFields>\r\n") +
                             body5 + QStringLiteral("</GROUP>\r\n");
        const QString two = QStringLiteral(
            "<DataSourceType>2</DataSourceType>\r\n<GroupByFields>%1</GroupByFields>\r\n");
        chain = pageGroup(
            level(QStringLiteral("G1"),
                  query(QStringLiteral("SELECT * FROM items ORDER BY g1, g2, g3, id")),
                  QStringLiteral("g1"),
                  level(QStringLiteral("G2"), two.arg(QStringLiteral("g1")), QStringLiteral("g2"),
                        level(QStringLiteral("G3"), two.arg(QStringLiteral("g2")),
                              QStringLiteral("g3"), main, QStringLiteral("Amount")),
                        QStringLiteral("G3Sum")),
                  QStringLiteral("G2Sum")));
    } else {
        const QString body =
            section(QStringLiteral("BODY"), 6, QStringLiteral("<KeepTogether>0</KeepTogether>\r\n"),
                    field(QStringLiteral("Id"), 15, 30, QStringLiteral("[id]")) +
                        field(QStringLiteral("Note"), 30, 195, QStringLiteral("[note]"), 1, 5,
                              QStringLiteral("<MultiLine>1</MultiLine>\r\n<NoClip>1</NoClip>\r\n"
                                             "<WordBreak>1</WordBreak>\r\n")),
                    true);
        chain = pageGroup(QStringLiteral("<GROUP>\r\n<Name>MAIN</Name>\r\n") +
                          query(QStringLiteral("SELECT id, note FROM items ORDER BY id")) + body +
                          QStringLiteral("</GROUP>\r\n"));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
                          "<Name>Bench %1</Name>\r\n"
                          "<ConnectionString>Provider=SQLite;Data Source=%2</ConnectionString>\r\n"
                          "<PaperSize>9</PaperSize>\r\n<UsePrinterMargins>0</UsePrinterMargins>\r\n"
                          "<TargetDevice>2</TargetDevice>\r\n")
               .arg(QLatin1Char(shape))
               .arg(dbPath.toHtmlEscaped()) +
           chain + QStringLiteral("</REPORT>\r\n");
}

QString peerDatabase(const QString& workdir, int rows)
{
    return QDir(workdir).filePath(QStringLiteral("customer-%1.sqlite").arg(rows));
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The kernel's account of this process so far, loading and start-up included.
void printUsage()
{
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0)
        return;
    std::fputs(qPrintable(QString::asprintf(
                   "      rusage user %.3f s, sys %.3f s, minflt %ld, majflt %ld, nvcsw %ld, "
                   "nivcsw %ld\n",
                   seconds(u.ru_utime), seconds(u.ru_stime), u.ru_minflt, u.ru_majflt, u.ru_nvcsw,
                   u.ru_nivcsw)),
               stdout);
}

// One case in this process: prints its result line. Shape (p) is the peer's report file
// over the customer table; the others are written here over the items table.
int runOne(char shape, int rows, const QString& db, const QString& dir)
{
    QString file = QStringLiteral(VOR_BENCH_SOURCE_DIR "/customer-list.vor");
    if (shape != 'p') {
        file = dir + QStringLiteral("/shape-%1.vor").arg(QLatin1Char(shape));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        f.write(shapeReport(shape, db).toLatin1());
    }
    try {
        const qint64 rss0 = statusKb("VmRSS");
        QElapsedTimer t;
        t.start();
        vortest::ReportRunner runner;
        runner.load(file);
        if (shape == 'p')
            runner.connect(QStringLiteral("Provider=SQLite;Data Source=") + db);
        runner.run();
        const double storeSeconds = t.nsecsElapsed() / 1e9;
        const int pages = runner.pageCount();
        const qint64 rss1 = statusKb("VmRSS");
        QElapsedTimer tp;
        tp.start();
        const QString pdf =
            dir + QStringLiteral("/out-%1-%2.pdf").arg(QLatin1Char(shape)).arg(rows);
        runner.printPdf(pdf);
        const double pdfSeconds = tp.nsecsElapsed() / 1e9;
        const double total = storeSeconds + pdfSeconds;
        const qint64 peak = statusKb("VmHWM");
        const double pdfBytes = double(QFileInfo(pdf).size());
        std::fputs(qPrintable(QString::asprintf(
                       "%-5c %7d %6d %9.3f %9.3f %9.3f %10.0f %10.0f %9.1f %10.0f %8.1f\n", shape,
                       rows, pages, storeSeconds, pdfSeconds, total, rows / storeSeconds,
                       rows / total, pages ? double(rss1 - rss0) / pages : 0.0,
                       pages ? pdfBytes / pages : 0.0, peak / 1024.0)),
                   stdout);
        printUsage();
    } catch (const vb::Error& e) {
        std::fputs(
            qPrintable(QString::asprintf("%-5c %7d ERROR %d %s: %s\n", shape, rows, e.number(),
                                         qPrintable(e.source()), qPrintable(e.description()))),
            stdout);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // --one SHAPE ROWS DB DIR: a single case, run by the parent in a fresh process so
    // each case's memory is its own.
    if (args.value(0) == u"--one")
        return runOne(args.value(1).at(0).toLatin1(), args.value(2).toInt(), args.value(3),
                      args.value(4));

    QString shapes = QStringLiteral("abcp");
    QString peerWorkdir;
    QString keep;
    QList<int> counts;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--shapes")
            shapes = args.value(++i);
        else if (args[i] == u"--peer-workdir")
            peerWorkdir = args.value(++i);
        else if (args[i] == u"--keep")
            keep = args.value(++i);
        else
            counts << args[i].toInt();
    }
    if (counts.isEmpty())
        counts = {5000, 20000, 100000};

    QTemporaryDir dir;
    if (!keep.isEmpty() && !QDir().mkpath(keep)) {
        std::fputs(qPrintable(QString::asprintf("cannot make %s\n", qPrintable(keep))), stderr);
        return 1;
    }
    std::fputs(
        qPrintable(QString::asprintf("%-5s %7s %6s %9s %9s %9s %10s %10s %9s %10s %8s\n", "shape",
                                     "rows", "pages", "store s", "pdf s", "total s", "store r/s",
                                     "total r/s", "KB/page", "PDF B/page", "peak MB")),
        stdout);
    std::fflush(stdout);
    for (int rows : counts) {
        const QString itemsDb = dir.filePath(QStringLiteral("bench-%1.sqlite").arg(rows));
        QString customerDb = peerWorkdir.isEmpty() ? QString() : peerDatabase(peerWorkdir, rows);
        if (customerDb.isEmpty() || !QFileInfo::exists(customerDb)) {
            customerDb = peerDatabase(dir.path(), rows);
            if (shapes.contains(u'p') && !makeCustomerDatabase(customerDb, rows)) {
                std::fputs(
                    qPrintable(QString::asprintf("cannot build %s\n", qPrintable(customerDb))),
                    stderr);
                return 1;
            }
        }
        if (shapes.contains(QRegularExpression(QStringLiteral("[abc]"))) &&
            !makeDatabase(itemsDb, rows)) {
            std::fputs(qPrintable(QString::asprintf("cannot build %s\n", qPrintable(itemsDb))),
                       stderr);
            return 1;
        }
        for (QChar shape : shapes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--one"), QString(shape), QString::number(rows),
                         shape == u'p' ? customerDb : itemsDb, keep.isEmpty() ? dir.path() : keep});
            child.waitForFinished(-1);
        }
    }
    return 0;
}
