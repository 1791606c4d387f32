// A report's waits on its database stay bounded however its time-outs are set, and a
// connection a bound cut is made again: every way a time-out is set (the report file, a
// script on the report or on its Connection) ends in the bound the help states (a value
// below 1 is 30 seconds); against the test run's PostgreSQL server with the server
// process of the report's connection stopped (SIGSTOP), a script's CommandTimeout = 0
// is bounded at 30 seconds, and after a bound fires the next run connects again and
// returns rows.
#include "objects/VorField.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/ReportFile.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "tests/support/HeldProcess.h"
#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/ReportRunner.h"
#include "tests/support/TestPostgres.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace printfixtures;

namespace {

qint64 backendPid(ado::Connection& c)
{
    ado::Recordset rs;
    rs.open(QStringLiteral("SELECT pg_backend_pid()"), c, ado::adOpenStatic);
    return vb::toLong(rs.value(0));
}

} // namespace

class TestQueryBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void everyWayOfSettingATimeoutIsBounded_data();
    void everyWayOfSettingATimeoutIsBounded();
    void scriptsZeroIsBoundedAsTheHelpSays();
    void nextRunConnectsAgain();

private:
    // A report of one group over `sql`, a field of its column n in the body, saved.
    QString saveReport(const QString& name, const QString& connection, const QString& sql,
                       const QString& preScript = QString(), qint32 commandTimeout = 30,
                       qint32 connectionTimeout = 30);

    QTemporaryDir m_dir;
};

void TestQueryBounds::initTestCase()
{
    testsupport::setUpEnvironment(m_dir);
    if (!testpg::available())
        return;
    testpg::Observer server;
    QVERIFY(server.run({QStringLiteral("DROP TABLE IF EXISTS qbound_rows"),
                        QStringLiteral("CREATE TABLE qbound_rows (n INTEGER)"),
                        QStringLiteral("INSERT INTO qbound_rows VALUES (1), (2), (3)")}));
}

QString TestQueryBounds::saveReport(const QString& name, const QString& connection,
                                    const QString& sql, const QString& preScript,
                                    qint32 commandTimeout, qint32 connectionTimeout)
{
    OneBody f;
    f.report.sConnectionString = connection;
    f.report.iCommandTimeout = commandTimeout;
    f.report.iConnectionTimeout = connectionTimeout;
    f.report.PreScript = preScript;
    f.group->DataSourceType = 1; // its own query
    f.group->GroupDataSet().AddData(QStringLiteral("q"), sql);
    auto field = f.body().VorObjs().AddNewField(10, 10, 60, 15, false);
    field->setName(QStringLiteral("N"));
    field->FieldType = 2;
    field->setValue(QStringLiteral("[n]"));
    QString path = m_dir.filePath(name);
    SaveReportFile(f.report, path);
    return path;
}

void TestQueryBounds::everyWayOfSettingATimeoutIsBounded_data()
{
    QTest::addColumn<qint32>("fileCommand");
    QTest::addColumn<qint32>("fileConnection");
    QTest::addColumn<QString>("preScript");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("connection");
    QTest::newRow("file 7 and 9") << 7 << 9 << QString() << 7 << 9;
    QTest::newRow("file 0") << 0 << 0 << QString() << 30 << 30;
    QTest::newRow("file below 0") << -5 << -1 << QString() << 30 << 30;
    QTest::newRow("script, the connection's 0")
        << 7 << 9 << QStringLiteral("VorT.dbData(True).CommandTimeout = 0") << 30 << 9;
    QTest::newRow("script, the connection's below 0")
        << 7 << 9 << QStringLiteral("VorT.dbData(True).CommandTimeout = -1") << 30 << 9;
    QTest::newRow("script, the connection's 4")
        << 7 << 9 << QStringLiteral("VorT.dbData(True).CommandTimeout = 4") << 4 << 9;
    QTest::newRow("script, the report's 0 before it connects")
        << 7 << 9 << QStringLiteral("VorT.iCommandTimeout = 0: VorT.iConnectionTimeout = 0") << 30
        << 30;
}

// The bound in use, as a script of the run reads it and as the report's connection has it
// afterwards.
void TestQueryBounds::everyWayOfSettingATimeoutIsBounded()
{
    QFETCH(qint32, fileCommand);
    QFETCH(qint32, fileConnection);
    QFETCH(QString, preScript);
    QFETCH(int, command);
    QFETCH(int, connection);
    const QString path =
        saveReport(QStringLiteral("timeouts.vor"),
                   QStringLiteral("Provider=SQLite;Data Source=" VOR_TEST_DATA_DIR
                                  "/../../examples/example.sqlite"),
                   QStringLiteral("SELECT 1 AS n"),
                   // What the script reads comes back as the text of the error that ends the run.
                   preScript + QStringLiteral("\r\nErr.Raise 1000, \"seen\", "
                                              "CStr(VorT.dbData(True).CommandTimeout)"),
                   fileCommand, fileConnection);
    vortest::ReportRunner runner;
    runner.load(path);
    QString seen;
    try {
        runner.run();
    } catch (const vb::Error& e) {
        seen = e.description();
    }
    // The description ends with the error's own text, after where the script stopped.
    QCOMPARE(seen.split(QStringLiteral("\r\n")).constLast(), QString::number(command));
    ado::Connection* c = runner.report().dbData(false);
    QVERIFY(c);
    QCOMPARE(c->commandTimeout(), command);
    QCOMPARE(c->connectionTimeout(), connection);
}

// The run: a report whose Command Timeout is 3, and whose PreScript sets its
// connection's CommandTimeout to 0, on a server whose process stops as the query runs.
// vorrun ends with "Query timeout expired" 30 seconds on, long before its own --timeout.
void TestQueryBounds::scriptsZeroIsBoundedAsTheHelpSays()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    const QString path =
        saveReport(QStringLiteral("script-zero.vor"), QString(),
                   QStringLiteral("SELECT 1 AS n, 'qbound-script-zero' AS tag, pg_sleep(120)"),
                   QStringLiteral("VorT.dbData(True).CommandTimeout = 0"), 3);
    QProcess vorrun;
    vorrun.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"),
                 {path, QStringLiteral("--connection"), testpg::connectionString(),
                  QStringLiteral("--timeout"), QStringLiteral("80")});
    QVERIFY(vorrun.waitForStarted());
    const auto end = qScopeGuard([&] {
        if (vorrun.state() != QProcess::NotRunning) {
            vorrun.kill();
            vorrun.waitForFinished();
        }
    });
    testpg::Observer server;
    const qint64 pid = server.serving(QStringLiteral("qbound-script-zero"));
    QVERIFY2(pid > 0, "vorrun's query did not reach the server");
    testsupport::HeldProcess held(pid, std::chrono::seconds(120));
    QVERIFY2(held.held(), "the server process of the query was not stopped");
    QVERIFY2(vorrun.waitForFinished(150000), "vorrun did not end");
    const QString err = QString::fromUtf8(vorrun.readAllStandardError());
    QVERIFY2(!err.contains(QLatin1String("--timeout")), qPrintable(err));
    QVERIFY2(err.trimmed().endsWith(QLatin1String(": Query timeout expired")), qPrintable(err));
    QCOMPARE(vorrun.exitCode(), 1);
}

// Three runs of one report in one process: the first reads its rows; the server process
// of its connection stops, and the second run ends at the bound; the third connects again
// (the stopped process still stopped) and reads its rows.
void TestQueryBounds::nextRunConnectsAgain()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    const QString path =
        saveReport(QStringLiteral("again.vor"), QString(),
                   QStringLiteral("SELECT n FROM qbound_rows ORDER BY n"), QString(), 1);
    vortest::ReportRunner runner;
    runner.load(path);
    runner.connect(testpg::connectionString());
    const auto shown = [&] {
        QStringList texts;
        for (const vortest::PageCopy& c : runner.copies())
            texts << c.text;
        return texts;
    };
    QVERIFY(runner.run());
    QCOMPARE(shown(), QStringList({"1", "2", "3"}));

    const qint64 pid = backendPid(*runner.report().dbData(false));
    testsupport::HeldProcess held(pid);
    QVERIFY2(held.held(), "the server process of the report's connection was not stopped");
    QString description;
    try {
        runner.run();
    } catch (const vb::Error& e) {
        description = e.description();
    }
    QVERIFY2(!held.letGoAtLimit(), "the run ended only once the server process went on");
    QCOMPARE(description, QStringLiteral("Query timeout expired"));
    QVERIFY(!runner.report().HasConnection());

    QVERIFY(runner.run());
    QCOMPARE(shown(), QStringList({"1", "2", "3"}));
    QVERIFY(backendPid(*runner.report().dbData(false)) != pid);
}

QTEST_MAIN(TestQueryBounds)
#include "tst_querybounds.moc"
