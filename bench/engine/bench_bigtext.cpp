// One field holding a text of many megabytes, run through vorrun as a user runs it: to a
// PDF file and to its JSON lines. The text comes from a column of a SQLite row; the
// field shows it on one line or word-wrapped, clipped to its box either way. For each
// case it prints the wall time, the peak resident set of the vorrun process and that
// peak over the text's length: bytes a character, the process's own start-up included
// (about 30 MB; at 60 MB of text half a byte a character).
//
//   bench_bigtext [--shapes lw] [--vorrun PATH] [megabytes ...]   (default: 6 and 60)
//
// Shape (l) is the one-line field, (w) the wrapped one. Each case runs in a vorrun
// process of its own; its peak comes from wait4, the kernel's account of that child.
// --vorrun runs another build's vorrun (this tree's by default), to compare two builds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const char* const kWords[] = {"alpha", "beta",  "gamma", "delta",  "report", "page",
                              "order", "total", "line",  "column", "group",  "sum"};

bool makeDatabase(const QString& path, qsizetype length)
{
    QString text;
    text.reserve(length + 8);
    for (int i = 0; text.size() < length; ++i)
        text += QLatin1String(kWords[(i * 7) % 12]) + QLatin1Char(' ');
    text.truncate(length);
    QFile::remove(path);
    const QString conn = QStringLiteral("bench-bigtext");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, note TEXT)")) &&
                 q.prepare(QStringLiteral("INSERT INTO items VALUES (1, ?)"));
            q.addBindValue(text);
            ok = ok && q.exec();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

QString report(char shape, const QString& db)
{
    const QString flags = shape == 'w' ? QStringLiteral("<MultiLine>1</MultiLine>\r\n"
                                                        "<WordBreak>1</WordBreak>\r\n")
                                       : QString();
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
               "<Name>Big text</Name>\r\n"
               "<ConnectionString>Provider=SQLite;Data Source=%1</ConnectionString>\r\n"
               "<PaperSize>9</PaperSize>\r\n<UsePrinterMargins>0</UsePrinterMargins>\r\n"
               "<TargetDevice>2</TargetDevice>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n"
               "<DataSourceType>1</DataSourceType>\r\n<Data>\r\n<Name>main</Name>\r\n"
               "<Query>SELECT id, note FROM items</Query>\r\n</Data>\r\n<BODY>\r\n"
               "<KeepTogether>0</KeepTogether>\r\n<Height>6</Height>\r\n<AutoSize>0</AutoSize>\r\n"
               "<RepeatCount>1</RepeatCount>\r\n<OBJECTS>\r\n<OBJECT>\r\n"
               "<ObjectType>0</ObjectType>\r\n<FieldType>2</FieldType>\r\n<Name>Note</Name>\r\n"
               "<X1>15</X1>\r\n<Y1>1</Y1>\r\n<X2>195</X2>\r\n<Y2>5</Y2>\r\n"
               "<Value>[note]</Value>\r\n<FontName>DejaVu Sans</FontName>\r\n"
               "<FontSize>8</FontSize>\r\n%2</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n"
               "</REPORT>\r\n")
        .arg(db.toHtmlEscaped(), flags);
}

struct Outcome
{
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
};

// Runs vorrun with the arguments, its standard output to /dev/null.
Outcome runVorrun(const QString& vorrun, const QStringList& arguments)
{
    QList<QByteArray> args{vorrun.toLocal8Bit()};
    for (const QString& a : arguments)
        args << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Outcome out;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return out;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return out;
    out.seconds = t.nsecsElapsed() / 1e9;
    out.peakKb = usage.ru_maxrss;
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const QStringList args = app.arguments().mid(1);
    QString shapes = QStringLiteral("lw");
    QString vorrun = QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun");
    QList<double> sizes;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--shapes")
            shapes = args.value(++i);
        else if (args[i] == u"--vorrun")
            vorrun = args.value(++i);
        else
            sizes << args[i].toDouble();
    }
    if (sizes.isEmpty())
        sizes = {6, 60};
    std::fputs(qPrintable(QString::asprintf("%-5s %8s %-6s %9s %9s %8s\n", "shape", "MB text",
                                            "output", "seconds", "peak MB", "B/char")),
               stdout);
    for (double mb : sizes) {
        const auto length = qsizetype(mb * 1e6);
        const QString db = dir.filePath(QStringLiteral("text.sqlite"));
        if (!makeDatabase(db, length)) {
            std::fputs(qPrintable(QString::asprintf("cannot build %s\n", qPrintable(db))), stderr);
            return 1;
        }
        for (QChar shape : shapes) {
            const QString file = dir.filePath(QStringLiteral("text-%1.vor").arg(shape));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            f.write(report(shape.toLatin1(), db).toLatin1());
            f.close();
            for (const char* output : {"pdf", "json"}) {
                QStringList arguments{file};
                if (output == QByteArrayView("pdf"))
                    arguments << QStringLiteral("--pdf") << dir.filePath(QStringLiteral("out.pdf"));
                const Outcome o = runVorrun(vorrun, arguments);
                if (!o.ok) {
                    std::fputs(qPrintable(QString::asprintf("%-5c %8.1f %-6s FAILED\n",
                                                            shape.toLatin1(), mb, output)),
                               stdout);
                    continue;
                }
                std::fputs(qPrintable(QString::asprintf(
                               "%-5c %8.1f %-6s %9.2f %9.1f %8.1f\n", shape.toLatin1(), mb, output,
                               o.seconds, o.peakKb / 1024.0, o.peakKb * 1024.0 / double(length))),
                           stdout);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
