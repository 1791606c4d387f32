// A report file never makes the program load code, write a file, create a database or open
// another database than it checked through an ODBC driver: each way of hiding a key in a
// connection string (quotes of either kind, braces, Extended Properties, the login, a key
// given again, characters the driver manager reads as ";" and "="), with each key the
// driver manager or the driver would act on, through each driver installed here, run
// through vorrun. Nothing loads the SQLite extension built beside this test (it marks its
// loading with a file), no trace, log or data source file appears, no database is made,
// and the run fails with a message that names the key refused.
#include "platform/ado/Provider.h"
#include "tests/support/TestPostgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

namespace {

QString vorrun()
{
    return QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun");
}

// Text for an element of a report file (windows-1254): markup escaped, every character
// past ASCII as a character reference.
QString xmlText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c.unicode() > 0x7e)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

QString reportText(const QString& connection, const QString& query)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
               "<Name>Keys</Name>\r\n<ConnectionString>%1</ConnectionString>\r\n"
               "<GROUP>\r\n<Name>Rows</Name>\r\n<DataSourceType>1</DataSourceType>\r\n"
               "<Data>\r\n<Name>main</Name>\r\n<Query>%2</Query>\r\n</Data>\r\n"
               "<BODY>\r\n<Height>8</Height>\r\n<OBJECTS>\r\n<OBJECT>\r\n"
               "<ObjectType>0</ObjectType>\r\n<FieldType>2</FieldType>\r\n<Name>C</Name>\r\n"
               "<X1>10</X1>\r\n<Y1>1</Y1>\r\n<X2>90</X2>\r\n<Y2>6</Y2>\r\n"
               "<Value>[Rows.c]</Value>\r\n</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n"
               "</REPORT>\r\n")
        .arg(xmlText(connection), xmlText(query));
}

// A database file whose table t holds one row, `value`.
bool writeDatabase(const QString& path, const QString& value)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        ok = db.open() && q.exec(QStringLiteral("CREATE TABLE t (c TEXT)")) &&
             q.exec(QStringLiteral("INSERT INTO t VALUES ('%1')").arg(value));
        db.close();
    }
    QSqlDatabase::removeDatabase(path);
    return ok;
}

// A key hidden in a connection string: how it is written, and what it makes happen.
struct Smuggled
{
    const char* name; // the key, as the refusal names it
    const char* what; // how the row names it
    QString text;     // "key=value" (";" joins more than one)
    bool manager;     // the driver manager acts on it
    QString direct;   // what the program says of it given as a key of the string; empty: runs
    bool early;       // that is said before the string's values are looked at
};

// The ways of hiding `text` in a connection string, and whose value hides it.
struct Form
{
    const char* name;
    QString (*wrap)(const QString& text);
    const char* owner; // the key whose value hides it; empty: the key itself is given
};

QString readAsSemicolonAndEquals(QString text)
{
    return text.replace(u';', QChar(0x013b)).replace(u'=', QChar(0x013d));
}

const Form Forms[] = {
    {"double quotes", [](const QString& k) { return QStringLiteral("X=\"1;%1;Y=\"").arg(k); }, "X"},
    {"single quotes", [](const QString& k) { return QStringLiteral("X='1;%1;Y='").arg(k); }, "X"},
    {"braces", [](const QString& k) { return QStringLiteral("X={1;%1;Y=}").arg(k); }, ""},
    {"Extended Properties",
     [](const QString& k) { return QStringLiteral("Extended Properties=\"X='1;%1;Y='\"").arg(k); },
     "X"},
    {"user", [](const QString& k) { return QStringLiteral("UID=\"1;%1;\"").arg(k); }, "UID"},
    {"password", [](const QString& k) { return QStringLiteral("PWD='1;%1;'").arg(k); }, "PWD"},
    {"key given again", [](const QString& k) { return k; }, ""},
    {"characters read as ; and =",
     [](const QString& k) -> QString {
         return QStringLiteral("X=1") + readAsSemicolonAndEquals(u';' + k);
     },
     "X"},
};

} // namespace

class TestOdbcStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void smuggledKeys_data();
    void smuggledKeys();

private:
    QTemporaryDir m_dir;
    int m_row = 0;
};

void TestOdbcStrings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The extension marks its loading: load it here once to see that it does.
    const QString marker = m_dir.filePath(QStringLiteral("marker-self"));
    qputenv("VOR_TEST_MARKER", QFile::encodeName(marker));
    void* handle = ::dlopen(VOR_TEST_SQLITE_EXTENSION, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle, ::dlerror());
    ::dlclose(handle);
    QVERIFY(QFile::exists(marker));
    qunsetenv("VOR_TEST_MARKER");
    QVERIFY(writeDatabase(m_dir.filePath(QStringLiteral("ok.sqlite")), QStringLiteral("ok")));
    QVERIFY(writeDatabase(m_dir.filePath(QStringLiteral("other.sqlite")), QStringLiteral("other")));
}

void TestOdbcStrings::smuggledKeys_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("connection"); // @X@ stands for the row's folder
    QTest::addColumn<QString>("says");       // the refusal; empty: not refused
    QTest::addColumn<QString>("shows");      // what the run prints when it succeeds

    const QString ext = QStringLiteral(VOR_TEST_SQLITE_EXTENSION);
    const auto hidden = [](const QString& label, const QString& owner, const char* key,
                           bool manager) {
        return QStringLiteral("%1: the value of %2 would pass the key %3 to the %4.")
            .arg(label, owner, QLatin1String(key),
                 manager ? QStringLiteral("ODBC driver manager") : QStringLiteral("driver"));
    };
    const auto named = [](const QString& label, const char* key) {
        return QStringLiteral("%1: the connection string may not name %2.")
            .arg(label, QLatin1String(key));
    };
    const auto unpassable = [](const QString& label, const QString& key, const QString& why) {
        return QStringLiteral("%1: the value of %2 cannot be passed to the driver as it is: %3.")
            .arg(label, key, why);
    };
    const QString fileSources =
        QStringLiteral("File data sources are not accepted; name a DSN or a registered driver.");
    const QString library = QStringLiteral(
        "The ODBC driver must be named by its registered name, not by a library file.");

    // The keys the driver manager acts on, for every driver.
    const auto managerKeys = [&](const QString& label) {
        return QList<Smuggled>{
            {"Driver", "Driver", QStringLiteral("Driver=") + ext, true, library, true},
            {"FILEDSN", "FILEDSN", QStringLiteral("FILEDSN=@X@/saved.dsn"), true, fileSources,
             true},
            {"SAVEFILE", "SAVEFILE", QStringLiteral("SAVEFILE=@X@/saved.dsn"), true, fileSources,
             true},
            {"DMEnvAttr", "DMEnvAttr",
             QStringLiteral("DMEnvAttr=SQL_ATTR_CONNECTION_POOLING=SQL_CP_OFF"), true,
             named(label, "DMEnvAttr"), true},
            {"DMConnAttr", "DMConnAttr",
             QStringLiteral("DMConnAttr=[SQL_ATTR_TRACEFILE]=@X@/trace.txt"), true,
             named(label, "DMConnAttr"), true},
            {"DMStmtAttr", "DMStmtAttr", QStringLiteral("DMStmtAttr=SQL_ATTR_QUERY_TIMEOUT=1"),
             true, named(label, "DMStmtAttr"), true},
        };
    };

    const QString sqlite = QStringLiteral("SQLite3");
    const QString pgHost =
        testpg::available() ? testpg::env("VOR_TEST_PG_HOST") : QStringLiteral("127.0.0.1");
    const QString pgPort =
        testpg::available() ? testpg::env("VOR_TEST_PG_PORT") : QStringLiteral("1");
    const QString pgBase =
        QStringLiteral("Driver={%1};Server=%2;Port=%3;Database=%4;UID=%5;PWD=%6;")
            .arg(QStringLiteral("%1"), pgHost, pgPort, testpg::env("VOR_TEST_PG_DB"),
                 testpg::env("VOR_TEST_PG_USER"), testpg::env("VOR_TEST_PG_PASSWORD"));

    // The SQLite driver: its own keys, then the driver manager's.
    QList<Smuggled> sqliteKeys{
        {"LoadExt", "LoadExt", QStringLiteral("LoadExt=") + ext, false, named(sqlite, "LoadExt"),
         true},
        {"loadext", "loadext", QStringLiteral("loadext=") + ext, false, named(sqlite, "loadext"),
         true},
        {"Tracefile", "Tracefile", QStringLiteral("Tracefile=@X@/trace.txt"), false,
         named(sqlite, "Tracefile"), true},
        // Hidden before the string's own Database, the first the driver reads. Given as a
        // key of the string, the last copy is the file the program checks and opens.
        {"Database", "a new database", QStringLiteral("Database=@X@/new.sqlite;NoCreat=0"), false,
         QString(), false},
        {"Database", "another database", QStringLiteral("Database=@X@/other.sqlite"), false,
         QString(), false},
    };
    sqliteKeys += managerKeys(sqlite);
    QTest::newRow("SQLite3, nothing hidden") << sqlite << "Driver={SQLite3};Database=ok.sqlite"
                                             << ""
                                             << "ok";
    for (const Form& form : Forms) {
        for (const Smuggled& key : std::as_const(sqliteKeys)) {
            QString says;
            QString shows;
            if (*form.owner) {
                says = hidden(sqlite, QLatin1String(form.owner), key.name, key.manager);
            } else if (form.name == QLatin1String("braces") && !key.early) {
                // "X={1" is a key of its own.
                says = unpassable(sqlite, QStringLiteral("X"), QStringLiteral("it holds \"{\""));
            } else {
                says = key.direct;
                shows = says.isEmpty() ? QStringLiteral("ok") : QString();
            }
            QTest::addRow("SQLite3, %s, %s", form.name, key.what)
                << sqlite
                << QStringLiteral("Driver={SQLite3};%1;Database=ok.sqlite").arg(form.wrap(key.text))
                << says << shows;
        }
    }

    // psqlODBC reads braces: a value that holds ";" reaches it whole where it takes the
    // braces off (a password), and is refused where it keeps them.
    for (const QString& pg :
         {QStringLiteral("PostgreSQL Unicode"), QStringLiteral("PostgreSQL ANSI")}) {
        const bool wide = pg.endsWith(QLatin1String("Unicode"));
        QList<Smuggled> pgKeys{
            {"Debug", "Debug", QStringLiteral("Debug=1"), false, named(pg, "Debug"), true},
            {"CommLog", "CommLog", QStringLiteral("CommLog=1"), false, named(pg, "CommLog"), true},
            {"pqopt", "pqopt", QStringLiteral("pqopt={sslmode=require}"), false, named(pg, "pqopt"),
             true},
        };
        pgKeys += managerKeys(pg);
        if (wide && testpg::available())
            QTest::addRow("%s, nothing hidden", qPrintable(pg)) << pg << pgBase.arg(pg) << ""
                                                                << "pg";
        for (const Form& form : Forms) {
            // The ANSI driver reads as the Unicode one but for the characters the driver
            // manager hands it as their low bytes.
            const bool lowBytes = QLatin1String(form.name).startsWith(QLatin1String("characters"));
            if (!wide && !lowBytes)
                continue;
            for (const Smuggled& key : std::as_const(pgKeys)) {
                QString says;
                const QString owner = QLatin1String(form.owner);
                if (lowBytes)
                    says =
                        key.manager || !wide ? hidden(pg, owner, key.name, key.manager) : QString();
                else if (owner == u"PWD")
                    says = QString(); // in braces, its password, and only that
                else if (!owner.isEmpty())
                    says = unpassable(pg, owner, QStringLiteral("it holds \";\""));
                else
                    says = key.direct;
                QTest::addRow("%s, %s, %s", qPrintable(pg), form.name, key.what)
                    << pg << pgBase.arg(pg) + form.wrap(key.text) << says << QString();
            }
        }
    }
}

void TestOdbcStrings::smuggledKeys()
{
    QFETCH(QString, driver);
    QFETCH(QString, connection);
    QFETCH(QString, says);
    QFETCH(QString, shows);
    if (!ado::registeredOdbcDrivers().contains(driver))
        QSKIP("the driver is not installed (scripts/install-deps.sh installs it)");
    const QString folder = m_dir.filePath(QString::number(++m_row));
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"ok.sqlite", "other.sqlite"})
        QVERIFY(
            QFile::copy(m_dir.filePath(QLatin1String(name)), folder + u'/' + QLatin1String(name)));
    connection.replace(QLatin1String("@X@"), folder);
    says.replace(QLatin1String("@X@"), folder);
    const bool sqlite = driver == u"SQLite3";
    const QString report = folder + QStringLiteral("/r.vor");
    {
        QFile f(report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reportText(connection, sqlite ? QStringLiteral("SELECT c FROM t")
                                              : QStringLiteral("SELECT 'pg' AS c"))
                    .toLatin1());
    }
    const QStringList before =
        QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    const QString marker = m_dir.filePath(QStringLiteral("marker-%1").arg(m_row));
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOR_TEST_MARKER"), marker);
    p.setProcessEnvironment(environment);
    p.start(vorrun(), {report});
    QVERIFY2(p.waitForStarted(), "vorrun did not start");
    const qint64 pid = p.processId();
    QVERIFY2(p.waitForFinished(120000), "vorrun did not end within 2 minutes");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());

    if (!says.isEmpty()) {
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(says), qPrintable(err));
    } else {
        for (const char* refusal : {"would pass the key", "may not name", "cannot be passed"})
            QVERIFY2(!err.contains(QLatin1String(refusal)), qPrintable(err));
    }
    if (!shows.isEmpty()) {
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        QVERIFY2(out.contains(QStringLiteral("\"text\":\"%1\"").arg(shows)), qPrintable(out));
    }
    // Nothing loaded, written or made: no marker, the folder as it was (no trace file, no
    // data source file, no new database), no psqlODBC debug log of the run, and no other
    // database read than the one the row names.
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), before);
    const QStringList logs =
        QDir(QDir::tempPath()).entryList({QStringLiteral("mylog_*%1.log").arg(pid)}, QDir::Files);
    QVERIFY2(logs.isEmpty(), qPrintable(logs.join(u' ')));
    QVERIFY2(!out.contains(QLatin1String("\"text\":\"other\"")), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestOdbcStrings)
#include "tst_odbcstrings.moc"
