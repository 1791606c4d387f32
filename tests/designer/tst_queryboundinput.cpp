// A report whose database stops answering, in the programs a user runs it in, by real
// keys on an X server of the test's own, against the test run's PostgreSQL server with
// the server process of the program's connection stopped (SIGSTOP): the run ends at the
// report's Command Timeout with "Query timeout expired", and the next run connects
// again and shows every row, the stopped server process still stopped. In the designer
// the next run is the next Preview (F5) of the same report; in the viewer, the report
// opened again (Ctrl+O).
#include "objects/VorField.h"
#include "platform/protect/Protect.h"
#include "report/ReportFile.h"
#include "report/VorDataSet.h"
#include "tests/designer/DesignerSession.h"
#include "tests/support/HeldProcess.h"
#include "tests/support/PrintFixtures.h"
#include "tests/support/TestPostgres.h"

#include <QDir>
#include <QTest>

#include <optional>

using namespace xinput;

namespace {

const QString ViewerProgram = QStringLiteral(VOR_BUILD_DIR "/viewer/vorpane");

} // namespace

class TestQueryBoundInput : public QObject
{
    Q_OBJECT

    DesignerSession m_session;

    // A report of three rows, a page each, over `sql`, with a Command Timeout of
    // `seconds`; its password kept as the programs of the session keep it.
    QString writeReport(const QString& name, const QString& sql, qint32 seconds)
    {
        const QString keys = m_session.filePath(QStringLiteral("config/Vorlane"));
        if (!QDir().mkpath(keys))
            return {};
        protect::setKeyFolder(keys);
        printfixtures::OneBody f;
        f.report.sConnectionString = testpg::connectionString();
        f.report.iCommandTimeout = seconds;
        f.group->DataSourceType = 1; // its own query
        f.group->GroupDataSet().AddData(QStringLiteral("q"), sql);
        // A field as tall as most of a page: a page each.
        f.body().Height = 220;
        auto field = f.body().VorObjs().AddNewField(10, 10, 60, 210, false);
        field->setName(QStringLiteral("N"));
        field->FieldType = 2;
        field->setValue(QStringLiteral("[n]"));
        QString path = m_session.filePath(name);
        SaveReportFile(f.report, path);
        return path;
    }

    // The window whose title says the run shows page 1 of 3, once one does.
    std::optional<TopWindow> waitForThreePages(const QString& which)
    {
        std::optional<TopWindow> run;
        if (!m_session.waitUntil([&] {
                return (run = m_session.window([](const TopWindow& w) {
                           return w.title.contains(QStringLiteral(" -  Page 1/3 "));
                       }))
                    .has_value();
            }))
            qWarning("%s shows no run of three pages (the windows: \"%s\")", qPrintable(which),
                     qPrintable(m_session.windowTitles()));
        return run;
    }

    // The box titled `title` that says the run ended at its bound, once it shows with the
    // keyboard focus; it is answered with Return. False when none shows, or it stays.
    // The box is known by its text: the window it stands over may have its title.
    bool timeoutAnswered(const QString& title)
    {
        const std::optional<TopWindow> box = m_session.waitForFocusSaying(
            [](const QString& name) {
                return name.contains(QStringLiteral("Query timeout expired"));
            },
            QStringLiteral("\"Query timeout expired\""));
        if (!box)
            return false;
        if (!box->title.startsWith(title)) {
            qWarning("the box saying \"Query timeout expired\" is titled \"%s\", not \"%s\"",
                     qPrintable(box->title), qPrintable(title));
            return false;
        }
        m_session.moment(QStringLiteral("timeout"));
        m_session.x().key(QStringLiteral("Return"));
        if (m_session.waitUntil([&] {
                return !m_session.window([&](const TopWindow& w) { return w.id == box->id; });
            }))
            return true;
        qWarning("Return did not close the box saying \"Query timeout expired\"");
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!testpg::available())
            return;
        testpg::Observer server;
        QVERIFY(server.run({QStringLiteral("DROP TABLE IF EXISTS qbound_viewer_rows"),
                            QStringLiteral("CREATE TABLE qbound_viewer_rows (n INTEGER)"),
                            QStringLiteral("INSERT INTO qbound_viewer_rows VALUES (1), (2), (3)"),
                            QStringLiteral("DROP TABLE IF EXISTS qbound_input_hold"),
                            QStringLiteral("CREATE TABLE qbound_input_hold (s FLOAT)")}));
    }

    void cleanup() { m_session.finish(); }

    // The designer previews the report (F5); the server process of its connection stops;
    // the next preview ends at the bound; the one after connects again.
    void designerPreviewConnectsAgain()
    {
        if (!testpg::available())
            QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
        const QString report = writeReport(
            QStringLiteral("preview.vor"),
            // No table: the query stays the connection's last statement (the driver asks
            // about a table's columns after it).
            QStringLiteral("SELECT n, 'qbound-preview' AS tag FROM generate_series(1, 3) AS n"), 2);
        QVERIFY(!report.isEmpty());
        QVERIFY2(m_session.open(report, m_session.folder(), QStringLiteral("MAIN Body"), &error),
                 qPrintable(error));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F5")));
        std::optional<TopWindow> preview = waitForThreePages(QStringLiteral("the first preview"));
        QVERIFY(preview);
        m_session.x().requestClose(*preview);
        QVERIFY2(m_session.waitUntil([&] { return !waitForThreePagesShown(); }),
                 "the first preview did not close");

        testpg::Observer server;
        testsupport::HeldProcess held(
            server.serving(QStringLiteral("qbound-preview"), QStringLiteral("idle")));
        QVERIFY2(held.held(), "the server process of the designer's connection was not stopped");
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F5")));
        QVERIFY(timeoutAnswered(QStringLiteral("Report Preview")));
        QVERIFY2(!held.letGoAtLimit(), "the preview ended only once the server process went on");

        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F5")));
        preview = waitForThreePages(QStringLiteral("the preview after the bound"));
        QVERIFY(preview);
        m_session.moment(QStringLiteral("again"));
        QVERIFY(held.held());
    }

    // The viewer's run meets a server process that stops as its query runs, and ends at
    // the bound; the report opened again (Ctrl+O, its path, Enter) connects again.
    void viewerOpensAgain()
    {
        if (!testpg::available())
            QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
        // The first run's query waits (a minute) until the test has stopped its server
        // process; the runs after it do not wait.
        testpg::Observer server;
        QVERIFY(server.run({QStringLiteral("DELETE FROM qbound_input_hold"),
                            QStringLiteral("INSERT INTO qbound_input_hold VALUES (60)")}));
        const QString report = writeReport(
            QStringLiteral("viewer.vor"),
            QStringLiteral("SELECT n FROM qbound_viewer_rows, "
                           "(SELECT pg_sleep(s) FROM qbound_input_hold) AS w ORDER BY n"),
            // The time the test has to stop the server process before the server's own
            // statement timeout ends the query.
            5);
        QVERIFY(!report.isEmpty());
        QVERIFY2(m_session.launch(ViewerProgram, {report}, m_session.folder(), &error),
                 qPrintable(error));
        testsupport::HeldProcess held(
            server.serving(QStringLiteral("qbound_viewer_rows"), QStringLiteral("active")));
        QVERIFY2(held.held(), "the server process of the viewer's query was not stopped");
        QVERIFY(server.run({QStringLiteral("UPDATE qbound_input_hold SET s = 0")}));
        QVERIFY(timeoutAnswered(QStringLiteral("Vorpane")));
        QVERIFY2(!held.letGoAtLimit(), "the run ended only once the server process went on");

        std::optional<TopWindow> main;
        QVERIFY2(m_session.waitUntil([&] { return (main = m_session.titled(report)).has_value(); }),
                 qPrintable(QStringLiteral("no viewer window (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.keysTo(*main, QStringLiteral("ctrl+o")));
        std::optional<TopWindow> open;
        QVERIFY2(m_session.waitUntil([&] {
            return (open = m_session.titledAs(QStringLiteral("Open"))).has_value();
        }),
                 qPrintable(QStringLiteral("Ctrl+O opened no Open dialog (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.focus(*open));
        QVERIFY(m_session.typeInto(QStringLiteral("File name:"), report));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY(waitForThreePages(QStringLiteral("the viewer")));
        QVERIFY(held.held());
    }

private:
    bool waitForThreePagesShown() const
    {
        return m_session
            .window([](const TopWindow& w) {
                return w.title.contains(QStringLiteral(" -  Page 1/3 "));
            })
            .has_value();
    }
};

QTEST_MAIN(TestQueryBoundInput)
#include "tst_queryboundinput.moc"
