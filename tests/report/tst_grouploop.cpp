// The record loop over real SQLite data: group breaks over a shared record set,
// queries stepped in lockstep, horizontal repeat, filters and both cross-tab modes.

#include "tests/support/ReportFixtures.h"

#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "tests/support/PaginationRun.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// Turns off autosize and the gap, so the band takes exactly height units; this is why every offset
// in the logs below moves in steps of 5.
std::unique_ptr<VorSection> fixedBand(int height)
{
    auto s = std::make_unique<VorSection>();
    s->IsAutoSize = 0;
    s->AutoSizeGap = 0;
    s->Height = height;
    return s;
}

// In every use here, the group added later becomes the outer one and the earlier group becomes its
// SubGroup, so callers add the innermost group first. A group with a body prints one band per
// instance; a group without one gets a 5-unit header and footer instead.
VorGroup* addGroup(Vorbook& report, const QString& name, bool withBody)
{
    VorGroup* g = report.InsertNewGroup(name, nullptr);
    if (withBody) {
        g->setBody(fixedBand(5));
    } else {
        g->setHeader(fixedBand(5));
        g->Header()->setKeepTogether(0);
        g->setFooter(fixedBand(5));
    }
    return g;
}

// A matrix group over the query (columns r, c and v) with its row walker inside;
// returns the matrix group.
VorGroup* addMatrix(Vorbook& report, const QString& query)
{
    // Rows is added first so that Matrix wraps it and matrix->SubGroup() returns Rows.
    VorGroup* rows = addGroup(report, QStringLiteral("Rows"), true);
    VorGroup* matrix = addGroup(report, QStringLiteral("Matrix"), false);
    // Matrix runs the query itself; Rows, with type 3, prints one body for each row heading, so
    // matrix() logs three Rows bodies for three headings.
    matrix->DataSourceType = 1;
    matrix->GroupDataSet().AddData(QStringLiteral("main"), query);
    // Cells that share a row value and a column value are summed, as matrix() checks: x/p gives 2
    // + 4 = 6.
    matrix->CrossTabType = 2;
    matrix->CrossTabRowsField = QStringLiteral("r");
    matrix->CrossTabColsField = QStringLiteral("c");
    matrix->CrossTabCellsField = QStringLiteral("v");
    rows->DataSourceType = 3;
    return matrix;
}

} // namespace

class TestGroupLoop : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Path of the SQLite file that initTestCase fills and that every report opens through connect.
    QString m_db;

    // Each call opens a connection under a fresh UUID name, so calls never collide. The inner
    // block destroys db and q before removeDatabase, because Qt keeps a connection that is still
    // referenced and warns about it.
    void exec(const QStringList& statements)
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_db);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString& s : statements)
                QVERIFY2(q.exec(s), qPrintable(s));
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The report opens its own connection from this string; the Qt connection that exec uses is
    // closed by then.
    void connect(Vorbook& report)
    {
        report.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + m_db);
    }

private Q_SLOTS:
    // Untyped columns keep the type each value was inserted with: in t, n holds the integer 1 and
    // the text '1', and e holds NULL and ''. In forty, g is n / 7 in integer division, so records
    // 1 to 6 share 0 and records 35 to 40 share 5. seven gives 7 rows for repeat and filter
    // counts.
    void initTestCase()
    {
        testsupport::setUpEnvironment(m_dir);
        m_db = m_dir.filePath(QStringLiteral("loop.sqlite"));
        exec({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, n, v TEXT, e TEXT)"),
              QStringLiteral("INSERT INTO t VALUES (1,'x',1,'2','q'),(2,'x','1','3','q'),"
                             "(3,'y',2,'4',NULL),(4,'y',2,5,''),(5,'Y',2,6,'')"),
              QStringLiteral("CREATE TABLE two (id INTEGER PRIMARY KEY, w TEXT)"),
              QStringLiteral("INSERT INTO two VALUES (1,'p'),(2,'q')"),
              QStringLiteral("CREATE TABLE m (id INTEGER PRIMARY KEY, r TEXT, c TEXT, v TEXT)"),
              QStringLiteral("INSERT INTO m VALUES (1,'x','p','2'),(2,'y','q','3'),(3,'x','p','4'),"
                             "(4,'abc','q','12abc'),(5,'ABC','q',' 3')"),
              QStringLiteral("CREATE TABLE forty (id INTEGER PRIMARY KEY, g INTEGER, h TEXT)"),
              QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                             "WHERE n < 40) INSERT INTO forty SELECT n, n / 7, "
                             "CASE WHEN n % 3 = 0 THEN 'x' ELSE 'y' END FROM s"),
              QStringLiteral("CREATE TABLE seven (id INTEGER PRIMARY KEY)"),
              QStringLiteral("INSERT INTO seven VALUES (1),(2),(3),(4),(5),(6),(7)")});
    }

    // Group-by columns compare as text: 1 and '1' are equal, Null equals '', and
    // 'y' differs from 'Y'.
    void groupBreaks_data()
    {
        // The log lists Group.Section@offset for each band printed, with H for header, B for body
        // and F for footer; outerCount is how many instances of A ran.
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("outerCount");
        // The values x, x, y, y, Y split into three runs of 2, 2 and 1, because y and Y differ.
        QTest::newRow("a") << "a"
                           << "A.H@0 B.B@5 B.B@10 A.F@15 A.H@20 B.B@25 B.B@30 A.F@35 "
                              "A.H@40 B.B@45 A.F@50"
                           << 3;
        // 1 and '1' are equal as text, so the values 1, '1', 2, 2, 2 make two runs, of 2 and 3
        // bodies.
        QTest::newRow("n") << "n"
                           << "A.H@0 B.B@5 B.B@10 A.F@15 A.H@20 B.B@25 B.B@30 B.B@35 A.F@40" << 2;
        // The values 'q', 'q', NULL, '', '' make two runs, since NULL joins the runs of ''.
        QTest::newRow("e") << "e"
                           << "A.H@0 B.B@5 B.B@10 A.F@15 A.H@20 B.B@25 B.B@30 B.B@35 A.F@40" << 2;
        // Both fields must match. The pairs (x,1), (x,'1'), (y,2), (y,2), (Y,2) break in the same
        // places as a alone.
        QTest::newRow("a and n") << "a, n"
                                 << "A.H@0 B.B@5 B.B@10 A.F@15 A.H@20 B.B@25 B.B@30 A.F@35 "
                                    "A.H@40 B.B@45 A.F@50"
                                 << 3;
    }

    void groupBreaks()
    {
        QFETCH(QString, groupBy);
        QFETCH(QString, expected);
        QFETCH(int, outerCount);
        Vorbook report;
        connect(report);
        VorGroup* b = addGroup(report, QStringLiteral("B"), true);
        VorGroup* a = addGroup(report, QStringLiteral("A"), false);
        a->DataSourceType = 1;
        a->GroupDataSet().AddData(QStringLiteral("main"),
                                  QStringLiteral("SELECT * FROM t ORDER BY id"));
        // B walks A's record set and holds the group-by fields; each change in their values closes
        // A's instance with a footer and opens the next one with a header.
        b->DataSourceType = 2;
        b->setGroupByFields(groupBy);
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, expected);
        QCOMPARE(a->GroupCounter(), outerCount);
        // Once the run is over, A no longer holds its record set.
        QVERIFY(a->rsGroup() == nullptr);
    }

    // The walk reads a plain SELECT's rows as it goes (keeping a few behind); a query
    // that is not one is read whole at open. Both give the same sections, pages and
    // instances, over group breaks, lockstep queries and page breaks.
    void streamedWalkMatchesFullRead_data()
    {
        // groupBy is empty for a flat list, in which B runs its own query; lockstep adds a second
        // query of 7 rows beside forty's 40 on A.
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<bool>("lockstep");
        QTest::addColumn<int>("pageHeight");
        QTest::newRow("flat") << QString() << false << 200;
        QTest::newRow("flat, pages") << QString() << false << 33;
        QTest::newRow("by g") << "g" << false << 61;
        QTest::newRow("by g, lockstep") << "g" << true << 52;
    }

    void streamedWalkMatchesFullRead()
    {
        QFETCH(QString, groupBy);
        QFETCH(bool, lockstep);
        QFETCH(int, pageHeight);
        // Builds the same report each time, with prefix in front of every query. It appends page
        // count and both counters to counters and returns the error plus the log, so an error also
        // shows up as a mismatch.
        const auto runWith = [&](const QString& prefix, QList<int>* counters) -> QString {
            Vorbook report;
            connect(report);
            VorGroup* b = addGroup(report, QStringLiteral("B"), true);
            VorGroup* a = addGroup(report, QStringLiteral("A"), false);
            a->DataSourceType = 1;
            a->GroupDataSet().AddData(QStringLiteral("main"),
                                      prefix + QStringLiteral("SELECT * FROM forty ORDER BY id"));
            if (lockstep)
                a->GroupDataSet().AddData(QStringLiteral("other"),
                                          prefix +
                                              QStringLiteral("SELECT * FROM seven ORDER BY id"));
            b->DataSourceType = groupBy.isEmpty() ? 1 : 2;
            if (b->DataSourceType == 1) {
                // A flat list: the body walks the query itself.
                b->GroupDataSet().AddData(QStringLiteral("main"),
                                          prefix +
                                              QStringLiteral("SELECT * FROM forty ORDER BY id"));
                // In the flat case A gets no data of its own, and B's query drives the walk.
                a->DataSourceType = 0;
            }
            b->setGroupByFields(groupBy);
            const PaginationRun run = PaginationRun::run(report, pageHeight);
            *counters << run.pages << a->GroupCounter() << b->GroupCounter();
            return run.error + run.log;
        };
        QList<int> streamed;
        QList<int> whole;
        // The comment prefix makes the text no longer begin with SELECT, so this run reads the
        // whole result at open; the empty prefix takes the streamed path.
        const QString expected = runWith(QStringLiteral("/* read whole */ "), &whole);
        // At least one B body per record of forty shows that the whole table was walked before the
        // two paths are compared.
        QVERIFY(expected.count(QStringLiteral(".B@")) >= 40);
        QCOMPARE(runWith(QString(), &streamed), expected);
        // Pages and counters must agree too, not just the printed sections.
        QCOMPARE(streamed, whole);
    }

    // WHERE 1=2 yields no rows, so A prints neither header nor footer and counts no instance.
    void emptyQueryPrintsNothing()
    {
        Vorbook report;
        connect(report);
        VorGroup* b = addGroup(report, QStringLiteral("B"), true);
        VorGroup* a = addGroup(report, QStringLiteral("A"), false);
        a->DataSourceType = 1;
        a->GroupDataSet().AddData(QStringLiteral("main"),
                                  QStringLiteral("SELECT * FROM t WHERE 1=2"));
        b->DataSourceType = 0;
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, QString());
        QCOMPARE(a->GroupCounter(), 0);
    }

    // Two queries of 5 and 2 rows step together: five instances.
    void lockstepQueries()
    {
        Vorbook report;
        connect(report);
        VorGroup* b = addGroup(report, QStringLiteral("B"), true);
        b->DataSourceType = 1;
        b->GroupDataSet().AddData(QStringLiteral("main"),
                                  QStringLiteral("SELECT * FROM t ORDER BY id"));
        b->GroupDataSet().AddData(QStringLiteral("other"),
                                  QStringLiteral("SELECT * FROM two ORDER BY id"));
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // Instances stop only when the longer query runs out: the two-row query ends after the
        // second body, and the walk goes on over t.
        QCOMPARE(run.log, QStringLiteral("B.B@0 B.B@5 B.B@10 B.B@15 B.B@20"));
        QCOMPARE(b->GroupCounter(), 5);
    }

    // RepeatCount 3 over 7 records: rows of 3, 3 and 1 copies side by side; a row
    // that does not fit moves to the next page as a whole.
    void horizontalRepeat()
    {
        Vorbook report;
        connect(report);
        VorGroup* b = addGroup(report, QStringLiteral("B"), true);
        b->DataSourceType = 1;
        // There is no ORDER BY; only the positions of the bands are logged, so the order of
        // records does not matter.
        b->GroupDataSet().AddData(QStringLiteral("main"), QStringLiteral("SELECT * FROM seven"));
        b->Body()->Height = 8;
        b->Body()->setRepeatCount(3);
        b->Body()->setRepeatWidth(50);
        // Page height 20: the rows at 0 and 8 end at 16, and a third row would end at 24, so it
        // starts the next page at 0. "|" marks the page break and +50 and +100 are the copies'
        // offsets from RepeatWidth.
        const PaginationRun run = PaginationRun::run(report, 20);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, QStringLiteral("B.B@0 B.B@0+50 B.B@0+100 B.B@8 B.B@8+50 B.B@8+100 | "
                                         "B.B@0"));
        // The counter counts records (7), not printed rows (3).
        QCOMPARE(b->GroupCounter(), 7);
    }

    void filterCountsSkippedInstances()
    {
        Vorbook report;
        connect(report);
        VorGroup* b = addGroup(report, QStringLiteral("B"), true);
        VorGroup* a = addGroup(report, QStringLiteral("A"), false);
        b->DataSourceType = 1;
        b->GroupDataSet().AddData(QStringLiteral("main"), QStringLiteral("SELECT * FROM seven"));
        // Each record of B is rejected. A has no data source of its own and still prints one
        // header and footer, while SubGroupCount still counts all 7 rejected instances of B.
        b->Script = QStringLiteral("ShowRecord = False");
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, QStringLiteral("A.H@0 A.F@5"));
        QCOMPARE(a->SubGroupCount(), 7);
    }

    // Matrix: rows x, y, abc (ABC falls together with abc), columns p, q.
    void matrix()
    {
        Vorbook report;
        connect(report);
        VorGroup* matrix = addMatrix(report, QStringLiteral("SELECT * FROM m ORDER BY id"));
        VorGroup* rows = matrix->SubGroup();
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, QStringLiteral("Matrix.H@0 Rows.B@5 Rows.B@10 Rows.B@15 Matrix.F@20"));
        QCOMPARE(matrix->CrossTabRowHeaders->Count(), 3);
        QCOMPARE(matrix->CrossTabColHeaders->Count(), 2);
        QCOMPARE(matrix->CrossTabValues->count(), 2);
        // The column index comes first, the row second, both from 1: columns p and q, rows x, y
        // and abc in order of first appearance. A pair with no records reads 0.
        auto cell = [&](int col, int row) {
            return vb::toDouble(
                matrix->CrossTabValues->item(col)->Item(vb::Variant::fromLong(row))->Value());
        };
        QCOMPARE(cell(1, 1), 6.0);
        QCOMPARE(cell(2, 2), 3.0);
        QCOMPARE(cell(1, 2), 0.0);
        QCOMPARE(cell(2, 1), 0.0);
        // '12abc' is read as 12 and ' 3' as 3; ABC's record falls into the abc row.
        QCOMPARE(cell(2, 3), 15.0); // 12abc and " 3"
        QCOMPARE(cell(1, 3), 0.0);
        // Sums are numbers, whatever the locale writes.
        QVERIFY(
            matrix->CrossTabValues->item(1)->Item(vb::Variant::fromLong(1))->Value().isNumber());
        QCOMPARE(rows->GroupCounter(), 3);
    }

    // Cells with fractions, as numbers and as text: a number is added as it is, a text
    // written as data are ("1000.25") is that number under both conventions, and other
    // text is read with the locale's separators, so both conventions give the same sums.
    void matrixFractions_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << false << QStringLiteral("1,000.25");
        QTest::newRow("tr_TR") << true << QStringLiteral("1.000,25");
        QTest::newRow("en_US, data text") << false << QStringLiteral("1000.25");
        QTest::newRow("tr_TR, data text") << true << QStringLiteral("1000.25");
    }
    void matrixFractions()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, text);
        // CREATE IF NOT EXISTS followed by DELETE gives every data row the same three records. The
        // untyped columns keep 0.5 and 2.25 as numbers, so x/p is 2.75, and only y's cell depends
        // on how text is read.
        exec({QStringLiteral("CREATE TABLE IF NOT EXISTS mf (id INTEGER PRIMARY KEY, r, c, v)"),
              QStringLiteral("DELETE FROM mf"),
              QStringLiteral("INSERT INTO mf VALUES (1,'x','p',0.5),(2,'x','p',2.25),"
                             "(3,'y','p','%1')")
                  .arg(text)});
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        Vorbook report;
        connect(report);
        VorGroup* matrix = addMatrix(report, QStringLiteral("SELECT * FROM mf ORDER BY id"));
        const PaginationRun run = PaginationRun::run(report, 200);
        // The locale is reset before any check can return early, so a failure does not leave
        // Turkish in place for the tests that follow.
        vb::setLocale(vb::Locale::english());
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        auto cell = [&](int row) {
            return vb::toDouble(
                matrix->CrossTabValues->item(1)->Item(vb::Variant::fromLong(row))->Value());
        };
        QCOMPARE(cell(1), 2.75);
        QCOMPARE(cell(2), 1000.25);
    }

    void matrixAllRejected()
    {
        Vorbook report;
        connect(report);
        VorGroup* matrix = addMatrix(report, QStringLiteral("SELECT * FROM m"));
        matrix->Script = QStringLiteral("ShowRecord = (VorG Is Nothing)");
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // The single instance's filter rejects it too: nothing prints.
        QCOMPARE(run.log, QString());
        // A rejected instance collects no cells at all.
        QCOMPARE(matrix->CrossTabValues->count(), 0);
    }

    // Fixed columns: consecutive equal row values gather into one body: a, a, b, a
    // gives three bodies.
    void fixedColumns()
    {
        Vorbook report;
        connect(report);
        exec({QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS fc (id INTEGER PRIMARY KEY, r TEXT, c TEXT)"),
              QStringLiteral("DELETE FROM fc"),
              QStringLiteral(
                  "INSERT INTO fc VALUES (1,'a','p'),(2,'a','q'),(3,'b','p'),(4,'a','p')")});
        VorGroup* b = addGroup(report, QStringLiteral("B"), true);
        b->DataSourceType = 1;
        b->GroupDataSet().AddData(QStringLiteral("main"),
                                  QStringLiteral("SELECT * FROM fc ORDER BY id"));
        // In fixed-columns mode, bodies group consecutive records that have equal r values, not
        // records that have equal values anywhere in the set.
        b->CrossTabType = 1;
        b->CrossTabRowsField = QStringLiteral("r");
        b->CrossTabColsField = QStringLiteral("c");
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, QStringLiteral("B.B@0 B.B@5 B.B@10"));

        // The same report runs a second time with every record rejected; no band prints at all.
        b->Script = QStringLiteral("ShowRecord = False");
        const PaginationRun none = PaginationRun::run(report, 200);
        QVERIFY2(none.error.isEmpty(), qPrintable(none.error));
        QCOMPARE(none.log, QString());
    }

    // Fixed columns over the rows of a matrix print every row once.
    void fixedColumnsOverMatrixRows()
    {
        Vorbook report;
        connect(report);
        VorGroup* matrix = addMatrix(report, QStringLiteral("SELECT * FROM m ORDER BY id"));
        // Row headings are already distinct, so fixed columns keep one body per row and the log
        // matches matrix().
        matrix->SubGroup()->CrossTabType = 1;
        const PaginationRun run = PaginationRun::run(report, 200);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, QStringLiteral("Matrix.H@0 Rows.B@5 Rows.B@10 Rows.B@15 Matrix.F@20"));
    }
};

// Runs the tests under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestGroupLoop)
#include "tst_grouploop.moc"
