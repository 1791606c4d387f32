#include "platform/ado/Ado.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/vb/Convert.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ado;

namespace {

// While alive, the calling thread reads only the files its user may read: root's
// capabilities to read any file (DAC_OVERRIDE, DAC_READ_SEARCH) leave its effective set
// and come back afterwards. Without them a file of mode 000 cannot be read, by root too.
class WithoutReadOverride
{
public:
    WithoutReadOverride()
    {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = m_ok && ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutReadOverride() { ::syscall(SYS_capset, &m_header, m_saved); }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;
    bool isActive() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_ok = false;
};

} // namespace

class TestProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mapping_data();
    void mapping();
    void refused_data();
    void refused();
    void sqliteFileForms();
    void missingSQLiteFileIsAnErrorAndStaysMissing_data() { sqliteFileForms(); }
    void missingSQLiteFileIsAnErrorAndStaysMissing();
    void unreadableFileIsNamed_data() { sqliteFileForms(); }
    void unreadableFileIsNamed();
    void sqliteOdbcDriverLoadsNothingNamed_data();
    void sqliteOdbcDriverLoadsNothingNamed();
    void relativeFileInFolderThenCurrent_data();
    void relativeFileInFolderThenCurrent();
    void fileThatIsNoDatabase();
    void failedOpenSaysWhyOnce_data();
    void failedOpenSaysWhyOnce();
    void malformedStringIsRefused();
    void loginArgumentsWinOverTheString();
    void extendedPropertiesPasswordIsASecret();
    void scrubbing_data();
    void scrubbing();
    void configuredDataSourcesComeFromOdbcIni();
    void commandTimeoutStopsALongStatement();
    void recordsetNeedsAnOpenConnection();

private:
    QString expand(QString text) const;
    QTemporaryDir m_dir;
    QString m_oldJet; // an Access file of a version no driver knows
    quint16 m_closedPort = 0;
    QString m_db;
    QString m_mdb;
};

void TestProvider::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The user's data sources: read from this file instead of ~/.odbc.ini.
    QFile ini(m_dir.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[VorTestSales]\nDriver=PostgreSQL Unicode\nServername=localhost\n\n"
              "[VorTestStock]\nDriver=PostgreSQL Unicode\n");
    ini.close();
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    m_db = m_dir.filePath(QStringLiteral("with blank.db"));
    m_mdb = m_dir.filePath(QStringLiteral("old.mdb"));
    QFile f(m_mdb);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not really an mdb");
    f.close();
    {
        // The version word, the Jet signature, then version 0x99 where Jet 4 has 1.
        QByteArray page(4096, '\0');
        page.replace(0, 20, QByteArrayLiteral("\x00\x01\x00\x00Standard Jet DB\x00"));
        page[0x14] = '\x99';
        m_oldJet = m_dir.filePath(QStringLiteral("jet99.mdb"));
        QFile f(m_oldJet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(page), page.size());
    }
    {
        // A port nothing listens on.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        m_closedPort = server.serverPort();
    }
    // FreeTDS reads no settings of this machine.
    QFile freetds(m_dir.filePath(QStringLiteral("freetds.conf")));
    QVERIFY(freetds.open(QIODevice::WriteOnly));
    freetds.close();
    qputenv("FREETDSCONF", QFile::encodeName(freetds.fileName()));
    {
        // An empty SQLite database file.
        QFile db(m_db);
        QVERIFY(db.open(QIODevice::WriteOnly));
    }
}

QString TestProvider::expand(QString text) const
{
    text.replace(QLatin1String("@DB@"), m_db);
    text.replace(QLatin1String("@DBURL@"), QUrl::fromLocalFile(m_db).toString(QUrl::FullyEncoded));
    text.replace(QLatin1String("@MDB@"), m_mdb);
    text.replace(QLatin1String("@JET99@"), m_oldJet);
    text.replace(QLatin1String("@PORT@"), QString::number(m_closedPort));
    text.replace(QLatin1String("@MISSING@"), m_dir.filePath(QStringLiteral("missing.db")));
    return text;
}

void TestProvider::mapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oracleDriver");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("odbc");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("embedded SQLite") << "Provider=SQLite;Data Source=@DB@"
                                     << ""
                                     << "SQLite" << false << "@DBURL@?mode=rw" << false;
    QTest::newRow("no provider and a file is SQLite")
        << "Data Source=@DB@"
        << ""
        << "SQLite" << false << "@DBURL@?mode=rw" << false;
    QTest::newRow("ODBC by DSN") << "Provider=MSDASQL;DSN=sales;UID=u;PWD=p"
                                 << ""
                                 << "MSDASQL" << true << "DSN=sales;UID=u;PWD=p" << false;
    QTest::newRow("ODBC data source is the DSN; OLE DB login keys")
        << "Provider=MSDASQL.1;Persist Security Info=False;Data Source=VorTestSales;User "
           "ID=u;Password=\"a;b\""
        << ""
        << "MSDASQL" << true << "DSN=VorTestSales;UID=u;PWD={a;b}" << false;
    QTest::newRow("ODBC string in Extended Properties, its login used")
        << "Provider=MSDASQL;Extended Properties=\"DSN=VorTestSales;UID=u;PWD='a;b';Port=5433\""
        << ""
        << "MSDASQL" << true << "DSN=VorTestSales;Port=5433;UID=u;PWD={a;b}" << false;
    QTest::newRow("the string's own login wins over Extended Properties")
        << "Provider=MSDASQL;User ID=v;Password=q;Extended Properties=\"DSN=sales;UID=u;PWD=p\""
        << ""
        << "MSDASQL" << true << "DSN=sales;UID=v;PWD=q" << false;
    QTest::newRow("ODBC by registered driver, other keys passed on")
        << "Driver={PostgreSQL Unicode};Server=db.example;Port=5433;Initial Catalog=acc"
        << ""
        << "MSDASQL" << true
        << "DRIVER={PostgreSQL Unicode};Server=db.example;Port=5433;DATABASE=acc" << false;
    QTest::newRow("driver names compare without case")
        << "Provider=MSDASQL;Driver=postgresql ansi"
        << ""
        << "MSDASQL" << true << "DRIVER={PostgreSQL ANSI}" << false;
    QTest::newRow("SQL Server with Windows login")
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Sales;Data Source=(local);"
           "Persist Security Info=False"
        << ""
        << "SQLOLEDB" << true << "DRIVER={FreeTDS};SERVER=localhost;DATABASE=Sales" << false;
    QTest::newRow("SQL Server with port and blank password")
        << "Provider=sqloledb;Password=\"\";User ID=sa;Initial Catalog=X;Data Source=srv,1433"
        << ""
        << "SQLOLEDB" << true
        << "DRIVER={FreeTDS};SERVER=srv;PORT=1433;DATABASE=X;UID=sa;PWD=" << false;
    QTest::newRow("Access file, read only")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=@MDB@"
        << ""
        << "Microsoft.Jet.OLEDB" << true << "DRIVER={MDBTools};DBQ=@MDB@" << true;
    QTest::newRow("Oracle through the configured driver")
        << "Provider=MSDAORA.1;Password=tiger;User ID=scott;Data Source=ORCL"
        << "PostgreSQL ANSI"
        << "MSDAORA" << true << "DRIVER={PostgreSQL ANSI};DBQ=ORCL;UID=scott;PWD=tiger" << false;
}

void TestProvider::mapping()
{
    QFETCH(QString, text);
    QFETCH(QString, oracleDriver);
    QFETCH(QString, provider);
    QFETCH(bool, odbc);
    QFETCH(QString, database);
    QFETCH(bool, readOnly);
    const DriverSetup s = resolveProvider(ConnectionString::parse(expand(text)), QString(),
                                          QString(), 0, QString(), oracleDriver);
    QCOMPARE(s.provider, provider);
    QCOMPARE(s.backend == DriverSetup::Backend::Odbc, odbc);
    QCOMPARE(s.database, expand(database));
    QCOMPARE(s.readOnly, readOnly);
    if (readOnly)
        QVERIFY(s.options.contains(QLatin1String("SQL_MODE_READ_ONLY")));
    if (provider == QLatin1String("Microsoft.Jet.OLEDB"))
        QCOMPARE(s.dbmsName, QStringLiteral("MS Jet"));
}

void TestProvider::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oracleDriver");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("says");

    QTest::newRow("unknown provider") << "Provider=SQLNCLI11;Data Source=x"
                                      << "" << err::ProviderNotFound << "Provider cannot be found";
    QTest::newRow("driver given as a library path")
        << "Provider=MSDASQL;Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"
        << "" << err::ProviderError << "registered name";
    QTest::newRow("driver given as a library file")
        << "Driver={libevil.so}"
        << "" << err::ProviderError << "registered name";
    QTest::newRow("unknown driver name")
        << "Provider=MSDASQL;Driver={No Such Driver};PWD=pw-123"
        << "" << err::ProviderError << "\"No Such Driver\" is not registered";
    QTest::newRow("file DSN") << "Provider=MSDASQL;FILEDSN=/tmp/x.dsn"
                              << "" << err::ProviderError << "File data sources";
    QTest::newRow("ODBC without DSN or driver")
        << "Provider=MSDASQL;Server=x"
        << "" << err::ProviderError << "Data source name not found";
    QTest::newRow("missing SQLite file") << "Provider=SQLite;Data Source=@MISSING@;Password=pw-123"
                                         << "" << err::ProviderError << "does not exist";
    QTest::newRow("no SQLite file given") << "Provider=SQLite"
                                          << "" << err::ProviderError << "no database file";
    QTest::newRow("missing Access file") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=@MISSING@"
                                         << "" << err::ProviderError << "does not exist";
    QTest::newRow("no Oracle driver configured")
        << "Provider=MSDAORA;Data Source=ORCL"
        << "" << err::ProviderError << "No Oracle ODBC driver";
    QTest::newRow("Oracle driver not registered")
        << "Provider=MSDAORA;Data Source=ORCL"
        << "Oracle 99 ODBC" << err::ProviderError << "not registered";
}

void TestProvider::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, oracleDriver);
    QFETCH(int, number);
    QFETCH(QString, says);
    Connection c;
    c.setOracleOdbcDriver(oracleDriver);
    try {
        c.open(expand(text));
        QFAIL("opened");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), number);
        QVERIFY2(e.description().contains(says), qPrintable(e.description()));
        QVERIFY(!e.description().contains(QLatin1String("pw-123")));
    }
    QCOMPARE(c.state(), int(adStateClosed));
    QCOMPARE(c.errors().size(), 1);
    QCOMPARE(c.errors().first().number(), number);
}

// The forms of a connection string that name an SQLite database file: the provider and
// the SQLite ODBC driver (a row of each is skipped where that driver is not installed).
void TestProvider::sqliteFileForms()
{
    QTest::addColumn<QString>("prefix"); // the connection string up to the file
    QTest::addColumn<QString>("label");  // how a message names the form
    QTest::newRow("Provider=SQLite") << "Provider=SQLite;Data Source="
                                     << "SQLite";
    QTest::newRow("ODBC driver SQLite3") << "Driver={SQLite3};Database="
                                         << "SQLite3";
}

void TestProvider::missingSQLiteFileIsAnErrorAndStaysMissing()
{
    QFETCH(QString, prefix);
    QFETCH(QString, label);
    if (label == u"SQLite3" && !registeredOdbcDrivers().contains(label))
        QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs it)");
    const QString missing = m_dir.filePath(QStringLiteral("missing.db"));
    Recordset rs;
    try {
        rs.open(QStringLiteral("SELECT 1"), prefix + missing);
        QFAIL("opened a missing file");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ProviderError);
        QCOMPARE(
            e.description(),
            QStringLiteral("%1: the database file \"%2\" does not exist.").arg(label, missing));
    }
    QVERIFY(!QFile::exists(missing));
}

// A database file that exists but cannot be read says so by its name, in both forms, when
// the connection is asked for and when the file becomes unreadable after it was found (the
// SQLite ODBC driver itself says only "[SQLite]connect failed").
void TestProvider::unreadableFileIsNamed()
{
    QFETCH(QString, prefix);
    QFETCH(QString, label);
    if (label == u"SQLite3" && !registeredOdbcDrivers().contains(label))
        QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs it)");
    const QString path = m_dir.filePath(QStringLiteral("locked %1.db").arg(label));
    QVERIFY(QFile::copy(m_db, path));
    const QByteArray native = QFile::encodeName(path);
    const QString says =
        QStringLiteral("%1: the database file \"%2\" cannot be read (Permission denied).")
            .arg(label, path);

    QCOMPARE(::chmod(native.constData(), 0), 0);
    {
        const WithoutReadOverride user;
        QVERIFY(user.isActive());
        Connection c;
        try {
            c.open(prefix + path);
            QFAIL("opened a file that cannot be read");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), err::ProviderError);
            QCOMPARE(e.description(), says);
        }
    }

    QCOMPARE(::chmod(native.constData(), 0600), 0);
    const DriverSetup setup =
        resolveProvider(ConnectionString::parse(prefix + path), QString(), QString(), 0);
    QCOMPARE(setup.file, path);
    QCOMPARE(::chmod(native.constData(), 0), 0);
    {
        const WithoutReadOverride user;
        try {
            Session session(setup, 15);
            QFAIL("opened a file that cannot be read");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), err::ProviderError);
            QCOMPARE(e.description(), says);
        }
    }
    QCOMPARE(::chmod(native.constData(), 0600), 0);
}

// The SQLite ODBC driver loads the extension and writes the trace file its connection
// string names: a connection string, which a report file holds, may name neither.
void TestProvider::sqliteOdbcDriverLoadsNothingNamed_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("LoadExt") << "LoadExt=/tmp/evil.so";
    QTest::newRow("Tracefile") << "tracefile=/tmp/trace.txt";
}

void TestProvider::sqliteOdbcDriverLoadsNothingNamed()
{
    QFETCH(QString, option);
    if (!registeredOdbcDrivers().contains(QStringLiteral("SQLite3")))
        QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs it)");
    Connection c;
    try {
        c.open(QStringLiteral("Driver={SQLite3};Database=%1;%2").arg(m_db, option));
        QFAIL("opened");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ProviderError);
        QCOMPARE(e.description(), QStringLiteral("SQLite3: the connection string may not name %1.")
                                      .arg(option.left(option.indexOf(u'='))));
    }
}

// A relative database file is looked for in the folder the caller gives (the report's),
// then in the current folder; it is never created in either.
void TestProvider::relativeFileInFolderThenCurrent_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("folder"); // under the test folder; empty: none given
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("opens"); // under the test folder; empty: refused
    const std::pair<const char*, const char*> forms[] = {{"Provider=SQLite;Data Source=", "SQLite"},
                                                         {"Driver={SQLite3};Database=", "SQLite3"}};
    for (const auto& [prefix, label] : forms) {
        auto row = [&, label = label, prefix = prefix](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", label, name) << prefix << label;
        };
        row("in the folder") << "reports"
                             << "data/r.db"
                             << "reports/data/r.db";
        row("folder wins") << "reports"
                           << "twice.db"
                           << "reports/twice.db";
        row("then the current folder") << "reports"
                                       << "with blank.db"
                                       << "with blank.db";
        row("no folder given") << ""
                               << "twice.db"
                               << "twice.db";
        row("up from the folder") << "reports/data"
                                  << "../twice.db"
                                  << "reports/twice.db";
        row("absolute path") << "reports"
                             << "@DB@"
                             << "with blank.db";
        row("nowhere") << "reports"
                       << "nowhere.db"
                       << "";
    }
}

void TestProvider::relativeFileInFolderThenCurrent()
{
    QFETCH(QString, prefix);
    QFETCH(QString, label);
    if (label == u"SQLite3" && !registeredOdbcDrivers().contains(label))
        QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs it)");
    QFETCH(QString, folder);
    QFETCH(QString, dataSource);
    QFETCH(QString, opens);
    const QDir base(m_dir.path());
    QVERIFY(base.mkpath(QStringLiteral("reports/data")));
    for (const char* name : {"reports/data/r.db", "reports/twice.db", "twice.db"}) {
        QFile f(base.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(base.path()));
    const QString folderPath = folder.isEmpty() ? QString() : base.filePath(folder);
    const ConnectionString cs = ConnectionString::parse(expand(prefix + dataSource));
    try {
        const DriverSetup s = resolveProvider(cs, QString(), QString(), 0, folderPath);
        QVERIFY2(!opens.isEmpty(), qPrintable(s.file));
        QCOMPARE(s.file, QFileInfo(base.filePath(opens)).absoluteFilePath());
        Connection c;
        c.setFileFolder(folderPath);
        c.open(expand(prefix + dataSource));
        QCOMPARE(c.state(), int(adStateOpen));
    } catch (const vb::Error& e) {
        QDir::setCurrent(before);
        QVERIFY2(opens.isEmpty(), qPrintable(e.description()));
        QCOMPARE(e.description(),
                 QStringLiteral("%1: the database file \"nowhere.db\" does not exist (looked "
                                "in \"%2\" and in the current folder).")
                     .arg(label, folderPath));
        QVERIFY(!QFile::exists(base.filePath(QStringLiteral("reports/nowhere.db"))));
        QVERIFY(!QFile::exists(base.filePath(QStringLiteral("nowhere.db"))));
    }
    QDir::setCurrent(before);
}

void TestProvider::fileThatIsNoDatabase()
{
    Connection c;
    try {
        c.open(QStringLiteral("Provider=SQLite;Data Source=") + m_mdb);
        QFAIL("opened a file that is no database");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ProviderError);
        QVERIFY2(e.description().contains(QLatin1String("not a database")),
                 qPrintable(e.description()));
    }
}

// A connection the driver refuses says why, once, without the password: MDB Tools tells
// its reason only on standard error, and FreeTDS reports a record twice.
void TestProvider::failedOpenSaysWhyOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    QTest::newRow("Access file that is no database")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=pw-123;Data Source=@MDB@"
        << "Microsoft.Jet.OLEDB: \"@MDB@\" is not an Access database file.";
    QTest::newRow("Access file that is no database, a password of one letter")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=e;Data Source=@MDB@"
        << "Microsoft.Jet.OLEDB: \"@MDB@\" is not an Access database file.";
    QTest::newRow("Access file the driver cannot open")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=pw-123;Data Source=@JET99@"
        << "Microsoft.Jet.OLEDB: the database file \"@JET99@\" could not be opened.";
    QTest::newRow("SQL Server that does not answer")
        << "Provider=SQLOLEDB.1;Password=pw-123;User ID=sa;Initial Catalog=Acc;"
           "Data Source=127.0.0.1,@PORT@"
        << "[FreeTDS][SQL Server]Unable to connect to data source "
           "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not "
           "exist";
}

void TestProvider::failedOpenSaysWhyOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    Connection c;
    try {
        c.open(expand(text));
        QFAIL("opened");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ProviderError);
        QCOMPARE(e.description(), expand(says));
    }
    QCOMPARE(c.state(), int(adStateClosed));
}

void TestProvider::malformedStringIsRefused()
{
    Connection c;
    try {
        c.open(QStringLiteral("Provider=SQLite;Data Source=\"") + m_db);
        QFAIL("opened");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::BadInitString);
    }
}

void TestProvider::loginArgumentsWinOverTheString()
{
    const DriverSetup s =
        resolveProvider(ConnectionString::parse(QStringLiteral(
                            "Provider=MSDASQL;DSN=VorTestSales;User ID=a;Password=b")),
                        QStringLiteral("c"), QStringLiteral("d;e"), 0);
    QCOMPARE(s.database, QStringLiteral("DSN=VorTestSales;UID=c;PWD={d;e}"));
    QVERIFY(s.secrets.contains(QStringLiteral("d;e")));
    QVERIFY(s.secrets.contains(QStringLiteral("b")));
}

void TestProvider::extendedPropertiesPasswordIsASecret()
{
    const DriverSetup s = resolveProvider(
        ConnectionString::parse(QStringLiteral(
            "Provider=MSDASQL;Password=q;Extended Properties=\"DSN=x;PWD=hunter2\"")),
        QString(), QString(), 0);
    QVERIFY(s.secrets.contains(QStringLiteral("hunter2")));
    QVERIFY(s.secrets.contains(QStringLiteral("q")));
}

void TestProvider::scrubbing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("shown");
    QTest::newRow("key and token")
        << "login failed for PWD=hunter2 (hunter2)" << QStringList{"hunter2"}
        << "login failed for PWD=******** (********)";
    QTest::newRow("no secret") << "nothing" << QStringList{QString()} << "nothing";
    // A short password is not looked for inside words: the text stays readable and does
    // not show where the password's letters are.
    QTest::newRow("one letter inside words")
        << "Microsoft.Jet.OLEDB: \"/tmp/example.sqlite\" is not an Access database file."
        << QStringList{"e"}
        << "Microsoft.Jet.OLEDB: \"/tmp/example.sqlite\" is not an Access database file.";
    QTest::newRow("one letter as a token")
        << "password e refused" << QStringList{"e"} << "password ******** refused";
    QTest::newRow("part of a word")
        << "the user secretary" << QStringList{"secret"} << "the user secretary";
    QTest::newRow("punctuation at its ends") << "refused: -pw!- and x-pw!-y" << QStringList{"-pw!-"}
                                             << "refused: ******** and x********y";
    // The connection string's own text: every password value goes, known or not.
    QTest::newRow("quoted string")
        << "cannot open \"Provider=MSDASQL;DSN=x;PWD=e;UID=sa\"" << QStringList{"e"}
        << "cannot open \"Provider=MSDASQL;DSN=x;PWD=********;UID=sa\"";
    QTest::newRow("braced value") << "DSN=x;Password={a;b}}c};UID=sa" << QStringList{"a;b}c"}
                                  << "DSN=x;Password=********;UID=sa";
    QTest::newRow("unknown value")
        << "Jet OLEDB:Database Password = other;Mode=Read" << QStringList{"e"}
        << "Jet OLEDB:Database Password = ********;Mode=Read";
    QTest::newRow("value with blanks")
        << "PWD=my secret; (my secret)" << QStringList{"my secret"} << "PWD=********; (********)";
    QTest::newRow("longest first") << "ab abc" << QStringList{"ab", "abc"} << "******** ********";
}

void TestProvider::scrubbing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, secrets);
    QFETCH(QString, shown);
    QCOMPARE(scrubSecrets(text, secrets), shown);
}

void TestProvider::commandTimeoutStopsALongStatement()
{
    Connection c;
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + m_db);
    c.setCommandTimeout(1);
    Recordset rs;
    try {
        rs.open(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                               "SELECT count(*) FROM n"),
                c, adOpenStatic);
        QFAIL("an endless statement returned");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::CommandError);
        QCOMPARE(e.description(), QStringLiteral("Query timeout expired"));
    }
    // The connection goes on working afterwards, without a deadline left behind.
    c.setCommandTimeout(0);
    rs.open(QStringLiteral("SELECT 1"), c);
    QCOMPARE(vb::toLong(rs.value(0)), 1);
}

void TestProvider::recordsetNeedsAnOpenConnection()
{
    Connection c;
    Recordset rs;
    try {
        rs.open(QStringLiteral("SELECT 1"), c);
        QFAIL("opened on a closed connection");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ConnectionInvalid);
    }
}

void TestProvider::configuredDataSourcesComeFromOdbcIni()
{
    const QStringList names = configuredOdbcDataSources();
    const qsizetype sales = names.indexOf(QStringLiteral("VorTestSales"));
    QVERIFY2(sales >= 0, qPrintable(names.join(u',')));
    QCOMPARE(names.value(sales + 1), QStringLiteral("VorTestStock"));
}

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
