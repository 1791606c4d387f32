// ODBC connection strings as the driver manager and each driver read them: the readers
// against what the real ones were seen to read (and, where the machine has them, against
// the real driver manager and SQLite driver), and the strings the program composes from
// them, with the keys and values it refuses.
#include "platform/ado/Ado.h"
#include "platform/ado/Native.h"
#include "platform/ado/OdbcString.h"
#include "platform/ado/Provider.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

using namespace ado;

Q_DECLARE_METATYPE(ado::OdbcReader)

namespace {

// "key=value@at" for each entry, joined by "|"; "<refused>" when the reader refuses.
QString shown(const std::optional<QList<OdbcEntry>>& entries)
{
    if (!entries)
        return QStringLiteral("<refused>");
    QStringList out;
    for (const OdbcEntry& e : *entries)
        out << QStringLiteral("%1=%2@%3")
                   .arg(QString::fromUtf8(e.key), QString::fromUtf8(e.value))
                   .arg(e.at);
    return out.join(u'|');
}

OdbcDriverKind kindOf(const QString& name)
{
    if (name == u"SQLite")
        return {OdbcReader::SQLite, false};
    if (name == u"psqlODBC")
        return {OdbcReader::PostgreSQL, true};
    if (name == u"psqlODBC ANSI")
        return {OdbcReader::PostgreSQL, false};
    if (name == u"FreeTDS")
        return {OdbcReader::FreeTDS, true};
    if (name == u"MDBTools")
        return {OdbcReader::MDBTools, false};
    return {};
}

// The value of the first copy of `key` in a reading (the SQLite driver's rule).
QString firstValue(const QList<OdbcEntry>& entries, const QByteArray& key)
{
    for (const OdbcEntry& e : entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(e.value);
    }
    return {};
}

// The value of the last copy (the driver manager's rule).
QString lastValue(const QList<OdbcEntry>& entries, const QByteArray& key)
{
    QString value;
    for (const OdbcEntry& e : entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            value = QString::fromUtf8(e.value);
    }
    return value;
}

// Connects through the real driver manager with `text` as UTF-16 (as QtSql does); on
// success the driver's name and its completed string. Empty when it does not connect.
std::pair<QString, QString> connectThroughDriverManager(const QString& text)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::vector<SQLWCHAR> in(text.utf16(), text.utf16() + text.size());
    std::vector<SQLWCHAR> out(4096);
    SQLSMALLINT outLength = 0;
    std::pair<QString, QString> result;
    const SQLRETURN r =
        SQLDriverConnectW(dbc, nullptr, in.data(), SQLSMALLINT(in.size()), out.data(),
                          SQLSMALLINT(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(r)) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLGetInfoW(dbc, SQL_DRIVER_NAME, name, sizeof name, &nameLength);
        result.first = QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                          nameLength / qsizetype(sizeof(SQLWCHAR)));
        result.second = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()),
                                           std::min<qsizetype>(outLength, 4095));
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return result;
}

} // namespace

class TestOdbcString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void driverKinds_data();
    void driverKinds();
    void readers_data();
    void readers();
    void sqliteReaderAgreesWithTheDriver_data();
    void sqliteReaderAgreesWithTheDriver();
    void driverManagerLoadsTheDriverItReads_data();
    void driverManagerLoadsTheDriverItReads();
    void composed_data();
    void composed();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void TestOdbcString::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("agree.db"));
    QFile db(m_db);
    QVERIFY(db.open(QIODevice::WriteOnly)); // an empty file is an empty SQLite database
}

void TestOdbcString::driverKinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("SQLite 3") << "libsqlite3odbc.so"
                              << "SQLite";
    QTest::newRow("SQLite 2, a path") << "/usr/lib/x86_64-linux-gnu/odbc/libsqliteodbc.so"
                                      << "SQLite";
    QTest::newRow("psqlODBC Unicode") << "psqlodbcw.so"
                                      << "psqlODBC";
    QTest::newRow("psqlODBC ANSI") << "/usr/lib/odbc/psqlodbca.so"
                                   << "psqlODBC ANSI";
    QTest::newRow("FreeTDS") << "libtdsodbc.so.0"
                             << "FreeTDS";
    QTest::newRow("MDB Tools") << "libmdbodbc.so"
                               << "MDBTools";
    QTest::newRow("another driver") << "libsqora.so.21.1"
                                    << "";
    QTest::newRow("none") << ""
                          << "";
}

void TestOdbcString::driverKinds()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const OdbcDriverKind got = odbcDriverKind(file);
    const OdbcDriverKind expected = kindOf(kind);
    QCOMPARE(got.reader, expected.reader);
    QCOMPARE(got.wide, expected.wide);
}

// Each reader on the forms that tell them apart. Where a driver was seen to read a form
// (the SQLite driver's completed string, FreeTDS's dump file, psqlODBC's log), the row
// says so.
void TestOdbcString::readers_data()
{
    QTest::addColumn<OdbcReader>("reader");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("entries");

    const auto row = [](const char* name, OdbcReader reader, const QByteArray& text,
                        const QByteArray& entries) {
        QTest::newRow(name) << reader << text << QString::fromUtf8(entries);
    };
    using R = OdbcReader;
    // The driver manager: braces quote, "}}" is "}", the key runs across ";".
    row("manager: driver in braces", R::DriverManager, "DRIVER={SQLite3};Database=a.db",
        "DRIVER=SQLite3@0|Database=a.db@17");
    row("manager: braces hide ;", R::DriverManager, "X={1;LoadExt=e.so;Y=};Z=1",
        "X=1;LoadExt=e.so;Y=@0|Z=1@22");
    row("manager: doubled brace", R::DriverManager, "X={a}}b};Z=1", "X=a}b@0|Z=1@9");
    row("manager: text after a closing brace starts a key", R::DriverManager, "X={a}DRIVER=/e.so",
        "X=a@0|DRIVER=/e.so@5");
    row("manager: blanks and empty pieces", R::DriverManager, " ;;key=v", "key=v@3");
    row("manager: a piece without = joins the next key", R::DriverManager, "noequals;K=v",
        "noequals;K=v@0");
    row("manager: quotes are text", R::DriverManager, "X=\"1;Y=2\"", "X=\"1@0|Y=2\"@5");
    row("manager: an unclosed brace runs to the end", R::DriverManager, "X={a;Y=1", "X=a;Y=1@0");
    row("manager: up to a NUL", R::DriverManager, QByteArray("A=1;\0B=2", 8), "A=1@0");
    // The SQLite driver: nothing quotes, blanks are kept, a piece without = joins the
    // next key (seen in its completed string).
    row("SQLite: quotes do not quote", R::SQLite, "Database=a.db;X=\"1;LoadExt=e.so;Y=\"",
        "Database=a.db@0|X=\"1@14|LoadExt=e.so@19|Y=\"@32");
    row("SQLite: braces do not quote", R::SQLite, "X={1;Timeout=7}", "X={1@0|Timeout=7}@5");
    row("SQLite: blank before a key kept", R::SQLite, "a=1; LoadExt=e.so", "a=1@0| LoadExt=e.so@4");
    row("SQLite: a piece without = joins the next key", R::SQLite, "a=1;b;Timeout=4",
        "a=1@0|b;Timeout=4@4");
    row("SQLite: a value holds =", R::SQLite, "X=a=b;Y=1", "X=a=b@0|Y=1@6");
    row("SQLite: a long path is cut", R::SQLite, QByteArray("Database=") + QByteArray(600, 'p'),
        QByteArray("Database=") + QByteArray(511, 'p') + "@0");
    row("SQLite: the string is cut at 4095 bytes", R::SQLite,
        QByteArray("X=") + QByteArray(4090, 'x') + ";NoCreat=1",
        QByteArray("X=") + QByteArray(4090, 'x') + "@0");
    // psqlODBC: braces quote, "}}" inside them too; its passwords lose their braces and
    // are percent-decoded without them; other values keep their braces (seen in its log
    // and its completed string).
    row("psqlODBC: braced password", R::PostgreSQL, "DRIVER={PostgreSQL Unicode};PWD={a;b};UID=u",
        "DRIVER={PostgreSQL Unicode}@0|PWD=a;b@28|UID=u@38");
    row("psqlODBC: doubled brace before ;", R::PostgreSQL, "PWD={x}};Debug=1;y};UID=u",
        "PWD=x};Debug=1;y@0|UID=u@20");
    row("psqlODBC: an unbraced password is decoded", R::PostgreSQL, "PWD=a%2Db+c", "PWD=a-b c@0");
    row("psqlODBC: other values keep braces", R::PostgreSQL, "Database={a;b};X=1",
        "Database={a;b}@0|X=1@15");
    row("psqlODBC: a piece without = is skipped", R::PostgreSQL, "a;b=1", "b=1@2");
    row("psqlODBC: an unclosed brace fails the connection", R::PostgreSQL, "X={a;b=1", "<refused>");
    // FreeTDS: a braced value ends at "};" (or with the string, its brace included);
    // nothing is doubled (seen in the dump files it wrote).
    row("FreeTDS: braces hide ;", R::FreeTDS, "PWD={a;DumpFile=/x};UID=u",
        "PWD=a;DumpFile=/x@0|UID=u@20");
    row("FreeTDS: a braced value at the end keeps its brace", R::FreeTDS, "PWD={a;DumpFile=/x}",
        "PWD=a;DumpFile=/x}@0");
    row("FreeTDS: a doubled brace ends the value", R::FreeTDS, "PWD={a}};DumpFile=/x}",
        "PWD=a}@0|DumpFile=/x}@9");
    row("FreeTDS: a brace inside", R::FreeTDS, "PWD={a}b;DumpFile=/x}", "PWD=a}b;DumpFile=/x}@0");
    row("FreeTDS: blanks before a key", R::FreeTDS, "A=1; DumpFile=/x", "A=1@0|DumpFile=/x@5");
    row("FreeTDS: a blank before = is in the key", R::FreeTDS, "DumpFile =/x", "DumpFile =/x@0");
    // MDB Tools: the first "DSN" anywhere, else the first "DBQ".
    row("MDB Tools: its file", R::MDBTools, "DRIVER={MDBTools};DBQ= /a/b.mdb", "DBQ=/a/b.mdb@18");
    row("MDB Tools: DSN inside the file's name", R::MDBTools, "DRIVER={MDBTools};DBQ=/a/DSN=x;",
        "DSN=x@25");
    row("MDB Tools: case counts", R::MDBTools, "DRIVER={MDBTools};dsn=x;DBQ=/a.mdb",
        "DBQ=/a.mdb@24");
}

void TestOdbcString::readers()
{
    QFETCH(OdbcReader, reader);
    QFETCH(QByteArray, text);
    QFETCH(QString, entries);
    QCOMPARE(shown(readOdbcString(reader, text)), entries);
}

// What the SQLite driver reads from a string, told by the completed string it gives
// back, is what the program's reader of it says.
void TestOdbcString::sqliteReaderAgreesWithTheDriver_data()
{
    QTest::addColumn<QString>("tail"); // after "DRIVER={SQLite3};NoCreat=1;Database=..."
    QTest::newRow("double quotes") << "X=\"1;Timeout=77;Y=\"";
    QTest::newRow("single quotes") << "X='1;Timeout=77;Y='";
    QTest::newRow("braces") << "X={1;Timeout=77;Y=}";
    QTest::newRow("first copy wins") << "Timeout=11;timeout=22";
    QTest::newRow("blank before the key") << " Timeout=33";
    QTest::newRow("piece without =") << "j;Timeout=44";
    QTest::newRow("a flag is cut") << "StepAPI=" + QString(40, u'1');
    QTest::newRow("hidden database") << "X=\"1;Database=/elsewhere.db;\"";
}

void TestOdbcString::sqliteReaderAgreesWithTheDriver()
{
    QFETCH(QString, tail);
    if (!registeredOdbcDrivers().contains(QStringLiteral("SQLite3")))
        QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs it)");
    const QString text =
        QStringLiteral("DRIVER={SQLite3};NoCreat=1;Database=%1;%2").arg(m_db, tail);
    const auto [driver, completed] = connectThroughDriverManager(text);
    QVERIFY2(driver.contains(QLatin1String("sqlite3odbc")), qPrintable(driver));
    const auto mine = readOdbcString(OdbcReader::SQLite, text.toUtf8());
    QVERIFY(mine);
    const auto theirs = readOdbcString(OdbcReader::SQLite, completed.toUtf8());
    QVERIFY(theirs);
    for (const char* key : {"Database", "Timeout", "StepAPI", "NoCreat"})
        QCOMPARE(firstValue(*mine, key), firstValue(*theirs, key));
}

// The driver manager loads the driver of the last DRIVER it reads, reading the low byte of
// each UTF-16 unit: the program's reader of it names the same driver.
void TestOdbcString::driverManagerLoadsTheDriverItReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("loads"); // in the library's name
    QTest::newRow("text after a closing brace")
        << "DRIVER={PostgreSQL Unicode};X={a}DRIVER={SQLite3};NoCreat=1;Database=@DB@"
        << "sqlite3odbc";
    QTest::newRow("braces hide a driver")
        << "DRIVER={SQLite3};X={a;DRIVER={PostgreSQL Unicode}};NoCreat=1;Database=@DB@"
        << "sqlite3odbc";
    QTest::newRow("characters read as ; and =")
        << u"DRIVER={PostgreSQL Unicode};X=a\u013bDRIVER\u013d{SQLite3};NoCreat=1;Database=@DB@"_qs
        << "sqlite3odbc";
}

void TestOdbcString::driverManagerLoadsTheDriverItReads()
{
    QFETCH(QString, text);
    QFETCH(QString, loads);
    const QStringList drivers = registeredOdbcDrivers();
    if (!drivers.contains(QStringLiteral("SQLite3")) ||
        !drivers.contains(QStringLiteral("PostgreSQL Unicode")))
        QSKIP("the SQLite3 and PostgreSQL ODBC drivers are not both installed "
              "(scripts/install-deps.sh installs them)");
    text.replace(QLatin1String("@DB@"), m_db);
    QByteArray low;
    for (const QChar c : text)
        low += char(c.unicode() & 0xff);
    const auto mine = readOdbcString(OdbcReader::DriverManager, low);
    QVERIFY(mine);
    const QString named = lastValue(*mine, "DRIVER");
    const QString file = QFileInfo(native::odbcDriverFile(named)).fileName();
    QVERIFY2(file.contains(loads), qPrintable(file));
    const QString loaded = connectThroughDriverManager(text).first;
    QVERIFY2(loaded.contains(loads), qPrintable(loaded));
}

// The strings the program composes, and what it refuses, with the message.
void TestOdbcString::composed_data()
{
    QTest::addColumn<QString>("driver");    // kindOf
    QTest::addColumn<QStringList>("pairs"); // key, value, key, value, ...
    QTest::addColumn<QString>("result");    // the string, or the refusal's message

    const auto row = [](const char* name, const char* driver, const QStringList& pairs,
                        const QString& result) {
        QTest::newRow(name) << QString::fromLatin1(driver) << pairs << result;
    };
    const QString sqlite = QStringLiteral("DRIVER|SQLite3|NoCreat|1|Database|/d/a b.db");
    const auto with = [&](const QString& head, const QStringList& more) {
        return head.split(u'|') + more;
    };
    const QString pg = QStringLiteral("DRIVER|PostgreSQL Unicode|Server|h");

    // The SQLite drivers: values as they stand, nothing that splits.
    row("SQLite: as it stands", "SQLite", with(sqlite, {"X", "a=b c"}),
        "DRIVER={SQLite3};NoCreat=1;Database=/d/a b.db;X=a=b c");
    row("SQLite: quoted ; hides a key", "SQLite", with(sqlite, {"X", "1;LoadExt=/e.so;Y="}),
        "SQLite3: the value of X would pass the key LoadExt to the driver.");
    row("SQLite: hidden database", "SQLite",
        {"DRIVER", "SQLite3", "NoCreat", "1", "X", "1;Database=/other.db", "Database", "/d/a.db"},
        "SQLite3: the value of X would pass the key Database to the driver.");
    row("SQLite: a lone ;", "SQLite", with(sqlite, {"X", "a;b"}),
        "SQLite3: the value of X cannot be passed to the driver as it is: it holds \";\".");
    row("SQLite: a ; before our key swallows it", "SQLite",
        {"DRIVER", "SQLite3", "X", "a;b", "NoCreat", "1"},
        "SQLite3: the value of X would pass the key b;NoCreat to the driver.");
    row("SQLite: braces", "SQLite", with(sqlite, {"X", "{a}"}),
        "SQLite3: the value of X cannot be passed to the driver as it is: it holds \"{\".");
    row("SQLite: a brace inside", "SQLite", with(sqlite, {"X", "a}b"}),
        "SQLite3: the value of X cannot be passed to the driver as it is: it holds \"}\".");
    row("SQLite: characters the driver manager reads as ; and =", "SQLite",
        with(sqlite, {"X", u"a\u013bLoadExt\u013d/e.so"_qs}),
        "SQLite3: the value of X would pass the key LoadExt to the driver.");
    row("SQLite: a character the driver manager reads as the end", "SQLite",
        with(sqlite, {"X", u"a\u0100b"_qs}),
        u"SQLite3: the value of X cannot be passed to the driver as it is: it holds \"\u0100\", "
        u"which the ODBC driver manager reads as the end of the string."_qs);
    row("SQLite: Turkish letters", "SQLite", with(sqlite, {"X", u"\u015f\u0131\u011f\u0130"_qs}),
        u"DRIVER={SQLite3};NoCreat=1;Database=/d/a b.db;X=\u015f\u0131\u011f\u0130"_qs);
    row("SQLite: NUL", "SQLite", with(sqlite, {"X", QString(QChar(0)) + u"b"}),
        "SQLite3: the value of X cannot be passed to the driver as it is: it holds a NUL "
        "character.");
    row("SQLite: LoadExt", "SQLite", with(sqlite, {"LoadExt", "/e.so"}),
        "SQLite3: the connection string may not name LoadExt.");
    row("SQLite: loadext", "SQLite", with(sqlite, {"loadext", "/e.so"}),
        "SQLite3: the connection string may not name loadext.");
    row("SQLite: Tracefile", "SQLite", with(sqlite, {"Tracefile", "/t.txt"}),
        "SQLite3: the connection string may not name Tracefile.");
    row("SQLite: a path longer than the driver reads", "SQLite",
        {"DRIVER", "SQLite3", "NoCreat", "1", "Database", u'/' + QString(600, u'p')},
        "SQLite3: the value of Database cannot be passed to the driver as it is: it is longer "
        "than the driver reads (511 bytes).");
    row("SQLite: a string longer than the driver reads", "SQLite",
        with(sqlite, {"X", QString(4100, u'x')}),
        "SQLite3: the connection string is longer than the driver reads (4095 bytes).");
    // The driver manager's own keys, for every driver.
    row("manager: SAVEFILE", "psqlODBC", with(pg, {"SAVEFILE", "/s.dsn"}),
        "File data sources are not accepted; name a DSN or a registered driver.");
    row("SQLite: a key holding =", "SQLite", with(sqlite, {"a=b", "c"}),
        "SQLite3: the key a=b cannot be passed to the driver as it is: it holds \"=\".");
    row("manager: a second data source", "SQLite", with(sqlite, {"DSN", "other"}),
        "SQLite3: the connection string may not name DSN.");
    row("manager: DMConnAttr", "psqlODBC", with(pg, {"DMConnAttr", "[SQL_ATTR_TRACE]=1"}),
        "PostgreSQL Unicode: the connection string may not name DMConnAttr.");
    row("manager: a driver hidden from a wide driver", "psqlODBC",
        with(pg, {"X", u"1\u013bDriver\u013d/e.so"_qs}),
        "PostgreSQL Unicode: the value of X would pass the key Driver to the ODBC driver "
        "manager.");
    row("manager: a driver's name holding }", "psqlODBC", {"DRIVER", "Odd}Name", "Server", "h"},
        "DRIVER={Odd}}Name};Server=h");
    // psqlODBC: braces where it reads them.
    row("psqlODBC: a password in braces", "psqlODBC", with(pg, {"PWD", "a;b}c"}),
        "DRIVER={PostgreSQL Unicode};Server=h;PWD={a;b}}c}");
    row("psqlODBC: a password it would decode", "psqlODBC", with(pg, {"PWD", "a+b%41"}),
        "DRIVER={PostgreSQL Unicode};Server=h;PWD={a+b%41}");
    row("psqlODBC: a password with }; in it", "psqlODBC", with(pg, {"PWD", "x};Debug=1;y"}),
        "DRIVER={PostgreSQL Unicode};Server=h;PWD={x}};Debug=1;y}");
    row("psqlODBC: characters a wide driver reads as they are", "psqlODBC",
        with(pg, {"PWD", u"a\u013bDebug\u013d1"_qs}),
        u"DRIVER={PostgreSQL Unicode};Server=h;PWD=a\u013bDebug\u013d1"_qs);
    row("psqlODBC ANSI: the same characters", "psqlODBC ANSI",
        with(pg, {"PWD", u"a\u013bDebug\u013d1"_qs}),
        "PostgreSQL Unicode: the value of PWD would pass the key Debug to the driver.");
    row("psqlODBC: a database it keeps braces on", "psqlODBC", with(pg, {"Database", "a;b"}),
        "PostgreSQL Unicode: the value of Database cannot be passed to the driver as it is: it "
        "holds \";\".");
    row("psqlODBC: Debug", "psqlODBC", with(pg, {"Debug", "1"}),
        "PostgreSQL Unicode: the connection string may not name Debug.");
    row("psqlODBC: Debug off", "psqlODBC", with(pg, {"Debug", "0"}),
        "DRIVER={PostgreSQL Unicode};Server=h;Debug=0");
    row("psqlODBC: CommLog", "psqlODBC", with(pg, {"CommLog", " +2"}),
        "PostgreSQL Unicode: the connection string may not name CommLog.");
    row("psqlODBC: B2", "psqlODBC", with(pg, {"B2", "1"}),
        "PostgreSQL Unicode: the connection string may not name B2.");
    row("psqlODBC: B3", "psqlODBC", with(pg, {"B3", "1"}),
        "PostgreSQL Unicode: the connection string may not name B3.");
    row("psqlODBC: flags with the logs", "psqlODBC", with(pg, {"CX", "1c800"}),
        "PostgreSQL Unicode: the connection string may not name CX.");
    row("psqlODBC: flags it cannot read", "psqlODBC", with(pg, {"CX", "1cz"}),
        "PostgreSQL Unicode: the connection string may not name CX.");
    row("psqlODBC: flags without the logs", "psqlODBC", with(pg, {"CX", "1c3"}),
        "DRIVER={PostgreSQL Unicode};Server=h;CX=1c3");
    row("psqlODBC: libpq options", "psqlODBC", with(pg, {"pqopt", "sslkey=/k"}),
        "PostgreSQL Unicode: the connection string may not name pqopt.");
    row("psqlODBC: D5", "psqlODBC", with(pg, {"D5", "service=x"}),
        "PostgreSQL Unicode: the connection string may not name D5.");
    row("psqlODBC: a string longer than QtSql passes on", "psqlODBC",
        with(pg, {"X", QString(40000, u'x')}),
        "PostgreSQL Unicode: the connection string is longer than the driver takes (32767 "
        "characters).");
    // FreeTDS: braces with nothing doubled, a ";" after the last.
    const QString tds = QStringLiteral("DRIVER|FreeTDS|SERVER|s");
    row("FreeTDS: a password in braces", "FreeTDS", with(tds, {"PWD", "a;b"}),
        "DRIVER={FreeTDS};SERVER=s;PWD={a;b};");
    row("FreeTDS: braces and a brace inside", "FreeTDS", with(tds, {"PWD", "{a;b}c}"}),
        "DRIVER={FreeTDS};SERVER=s;PWD={{a;b}c}};");
    row("FreeTDS: }; ends a braced value", "FreeTDS", with(tds, {"PWD", "a};DumpFile=/x"}),
        "FreeTDS: the value of PWD would pass the key DumpFile to the driver.");
    row("FreeTDS: }; in a value", "FreeTDS", with(tds, {"PWD", "a;b};c"}),
        "FreeTDS: the value of PWD cannot be passed to the driver as it is: it holds \"};\".");
    row("FreeTDS: DumpFile", "FreeTDS", with(tds, {"DumpFile", "/x"}),
        "FreeTDS: the connection string may not name DumpFile.");
    // MDB Tools: its file as it stands.
    row("MDB Tools: its file", "MDBTools", {"DRIVER", "MDBTools", "DBQ", "/d/a b.mdb"},
        "DRIVER={MDBTools};DBQ=/d/a b.mdb");
    row("MDB Tools: DSN in the file's name", "MDBTools",
        {"DRIVER", "MDBTools", "DBQ", "/d/DSN=x/a.mdb"},
        "MDBTools: the value of DBQ would pass the key DSN to the driver.");
    row("MDB Tools: ;", "MDBTools", {"DRIVER", "MDBTools", "DBQ", "/d/a;b.mdb"},
        "MDBTools: the value of DBQ cannot be passed to the driver as it is: it holds \";\".");
    // A driver whose grammar the program does not know: nothing that any reader splits.
    row("other: as it stands", "", {"DRIVER", "Oracle", "DBQ", "orcl", "PWD", "it's"},
        "DRIVER={Oracle};DBQ=orcl;PWD=it's");
    row("other: ;", "", {"DRIVER", "Oracle", "PWD", "a;b"},
        "Oracle: the value of PWD cannot be passed to the driver as it is: it holds \";\".");
    row("other: a quote first", "", {"DRIVER", "Oracle", "PWD", "\"a"},
        "Oracle: the value of PWD cannot be passed to the driver as it is: it begins with a "
        "quote.");
}

void TestOdbcString::composed()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, pairs);
    QFETCH(QString, result);
    QList<std::pair<QString, QString>> list;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        list.append({pairs[i], pairs[i + 1]});
    const QString label = pairs.value(1);
    try {
        QCOMPARE(composeOdbcString(label, kindOf(driver), list, QStringLiteral("Connection.Open")),
                 result);
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ProviderError);
        QCOMPARE(e.description(), result);
    }
}

QTEST_GUILESS_MAIN(TestOdbcString)
#include "tst_odbcstring.moc"
