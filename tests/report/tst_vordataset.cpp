// Group data sets over a SQLite file: lockstep over queries of unequal length,
// addressing, the record cache and every error text.
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"
#include "tests/support/DataSupport.h"
#include "tests/support/ReportFixtures.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// Turns a variant into its text through vb::toText, so that string, number and empty results can
// all be compared as QString.
QString text(const vb::Variant& v)
{
    return vb::toText(v);
}

// Runs the expression and fails the test if it returns normally. Otherwise it requires a vb::Error
// with number AutomationBase and exactly the given source and description. Any other exception
// type passes through uncaught. QFAIL returns from the test function rather than throwing, so the
// catch never swallows it. The do/while(0) wrapper lets a call with a trailing semicolon act as
// one statement.
#define EXPECT_ERROR(expr, src, desc)                                                              \
    do {                                                                                           \
        try {                                                                                      \
            expr;                                                                                  \
            QFAIL("no error from " #expr);                                                         \
        } catch (const vb::Error& e) {                                                             \
            QCOMPARE(e.number(), vb::err::AutomationBase);                                         \
            QCOMPARE(e.source(), QStringLiteral(src));                                             \
            QCOMPARE(e.description(), QStringLiteral(desc));                                       \
        }                                                                                          \
    } while (0)

} // namespace

// Builds the SQLite file once for the whole case. Each test then gets a fresh report whose first
// group holds the queries "orders" and "notes". The data the tests rely on: orders has five rows,
// Ayşe, Bora, Cem, D'Arcy and Ece, with ids 1 to 5. Notes has two rows, "first" and "second", so
// it reaches EOF while orders still has records.
class TestVorDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lockstepOverUnequalQueries();
    void addressing();
    void allQueriesEmpty();
    void plainSelectsStream();
    void emptySetErrors_data();
    void emptySetErrors();
    void cachePushUsePop();
    void cacheStacksStayInStep();
    void cacheErrors();
    void lookAheadReadsLiveRecordset();
    void schemaMode();
    void addDataNames();
    void queryPlaceholders_data();
    void queryPlaceholders();
    void closedQueryIsMissingObject();
    void columnsFoundAgainAfterReopen();

private:
    // Dereferences the first group without a check, so it is valid only between init and cleanup.
    VorDataSet& set() { return m_report->FirstGroup()->GroupDataSet(); }

    // Owns the temporary directory for the whole case; the database file in it lives as long as
    // the directory does.
    QTemporaryDir m_dir;
    QString m_db;
    // Recreated by init and destroyed by cleanup, so query changes such as Clear, RemoveData or an
    // edited sQuery never carry into the next test.
    std::unique_ptr<Vorbook> m_report;
};

void TestVorDataSet::initTestCase()
{
    testsupport::setUpEnvironment(m_dir);
    m_db = m_dir.filePath(QStringLiteral("sets.sqlite"));
    // A failed build aborts the whole test case, because every test reads this file.
    QVERIFY(testsupport::buildSqlite(testsupport::dataDir() + QStringLiteral("sets.sql"), m_db));
}

void TestVorDataSet::init()
{
    m_report = std::make_unique<Vorbook>();
    m_report->sConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + m_db;
    // The data set belongs to this group, which is what set() reaches through FirstGroup.
    VorGroup* g = m_report->InsertNewGroup(QStringLiteral("Orders"), nullptr);
    g->GroupDataSet().AddData(
        QStringLiteral("orders"),
        QStringLiteral("SELECT id, customer, amount FROM orders ORDER BY id"));
    g->GroupDataSet().AddData(QStringLiteral("notes"),
                              QStringLiteral("SELECT id, note FROM notes ORDER BY id"));
}

void TestVorDataSet::cleanup()
{
    m_report.reset();
}

// Positions are 1-based. The set is at EOF only once every query is. Until then, a query that has
// run out reads as empty.
void TestVorDataSet::lockstepOverUnequalQueries()
{
    VorDataSet& s = set();
    s.OpenSet(false);
    QCOMPARE(s.Position(), 1);
    QVERIFY(s.IsFirstData());
    QVERIFY(!s.BOF());
    // Four steps from row 1 land on row 5. Notes already ran out after its second row.
    for (int i = 0; i < 4; ++i)
        s.MoveNext();
    QCOMPARE(s.Position(), 5);
    QVERIFY(s.GetData(QStringLiteral("notes"))->EOF_());
    QCOMPARE(s.GetData(QStringLiteral("orders"))->Position(), 5);
    QVERIFY(!s.EOF_());
    QVERIFY(s.IsDataAvailable());
    // The set is not yet at EOF, but its last data is being shown.
    QVERIFY(s.IsLastData()); // the short query is at EOF, the long one on its last
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("Ece"));
    // The short query reads as empty while the long one still has a record.
    QCOMPARE(text(s.Fields(QStringLiteral("note!notes"))), QString());
    // The long query now steps past its end too, so the whole set is at EOF.
    s.MoveNext();
    QVERIFY(s.EOF_());
    // At EOF another step and any field read both raise, each naming its own member as the error
    // source.
    EXPECT_ERROR(s.MoveNext(), "VorDataSet.MoveNext", "DataSet already at EOF !");
    EXPECT_ERROR(s.Fields(QStringLiteral("id")), "VorDataSet.Fields", "DataSet at BOF or EOF !");

    // Back again in lockstep: the short query rejoins at its last row.
    s.MovePrevious();
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("Ece"));
    for (int i = 0; i < 3; ++i)
        s.MovePrevious();
    // Three steps back from row 5 reach row 2, where notes is again in step and shows its second
    // row.
    QCOMPARE(s.Position(), 2);
    QCOMPARE(text(s.Fields(QStringLiteral("note!notes"))), QStringLiteral("second"));
    QVERIFY(!s.IsFirstData());
    s.MovePrevious();
    QVERIFY(s.IsFirstData());
    // A step back from row 1 reaches BOF, and one more step back raises.
    s.MovePrevious();
    QVERIFY(s.BOF());
    EXPECT_ERROR(s.MovePrevious(), "VorDataSet.MovePrevious", "DataSet already at BOF !");
    // MoveFirst works from BOF and returns to row 1.
    s.MoveFirst();
    QCOMPARE(s.Position(), 1);
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QString::fromUtf8("Ayşe"));
    // Closing resets the position to 0 and drops each query's recordset.
    s.CloseSet();
    QCOMPARE(s.Position(), 0);
    QVERIFY(!s.GetData(1)->rsData());
}

void TestVorDataSet::addressing()
{
    VorDataSet& s = set();
    s.OpenSet(false);
    // The tests below read row 2, where Bora's amount is 20.
    s.MoveNext();
    // A numeric column (number or text) is a 0-based field index.
    QCOMPARE(vb::toDouble(s.Fields(QStringLiteral("2"))), 20.0);
    QCOMPARE(text(s.Fields(vb::Variant::fromLong(1))), QStringLiteral("Bora"));
    QCOMPARE(vb::toDouble(s.Fields(vb::Variant(2.0))), 20.0);
    // A numeric query is a 1-based position, text a query name (any case).
    QCOMPARE(text(s.Fields(QStringLiteral("note"), vb::Variant::fromLong(2))),
             QStringLiteral("second"));
    QCOMPARE(text(s.Fields(QStringLiteral("1"), QStringLiteral("2"))), QStringLiteral("second"));
    QCOMPARE(text(s.Fields(QStringLiteral("note"), QStringLiteral("NOTES"))),
             QStringLiteral("second"));
    // "column!query" wins over the query argument.
    QCOMPARE(text(s.Fields(QStringLiteral("note!notes"), vb::Variant::fromLong(1))),
             QStringLiteral("second"));
    // The part after "!" is numeric here, so it is taken as the position 1 query, orders.
    QCOMPARE(text(s.Fields(QStringLiteral("customer!1"))), QStringLiteral("Bora"));
    // Errors of the list and of the recordset pass unchanged.
    try {
        s.Fields(QStringLiteral("note!nosuch"));
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), int(vb::err::InvalidProcedureCall));
    }
    try {
        s.Fields(QStringLiteral("nosuch"));
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), int(ado::err::ItemNotFound));
    }
}

// A plain SELECT is read as the walk moves; any other statement is read whole at open,
// as a step back beyond the kept rows runs the query again.
void TestVorDataSet::plainSelectsStream()
{
    VorDataSet& s = set();
    // Leading blanks and lowercase still count as a plain SELECT.
    s.AddData(QStringLiteral("other"), QStringLiteral("  select id FROM notes"));
    s.AddData(QStringLiteral("commented"), QStringLiteral("/* first */ SELECT id FROM notes"));
    s.OpenSet(false);
    QVERIFY(s.GetData(QStringLiteral("orders"))->rsData()->streaming());
    QVERIFY(s.GetData(QStringLiteral("other"))->rsData()->streaming());
    // A statement that starts with a comment is not taken as a plain SELECT, so it is read whole.
    QVERIFY(!s.GetData(QStringLiteral("commented"))->rsData()->streaming());
    // Opened to learn the columns only: nothing to stream.
    s.OpenSet(true);
    QVERIFY(!s.GetData(QStringLiteral("orders"))->rsData()->streaming());
}

void TestVorDataSet::allQueriesEmpty()
{
    VorDataSet& s = set();
    // Clear drops both fixture queries, leaving only the two below, and neither returns a row.
    s.Clear();
    s.AddData(QStringLiteral("a"), QStringLiteral("SELECT * FROM empty"));
    s.AddData(QStringLiteral("b"), QStringLiteral("SELECT * FROM notes WHERE id > 9"));
    s.OpenSet(false);
    // With no rows anywhere, the position is 0 and BOF and EOF both hold. IsLastData is true even
    // though no data is available.
    QCOMPARE(s.Position(), 0);
    QVERIFY(s.EOF_());
    QVERIFY(s.BOF());
    QVERIFY(!s.IsDataAvailable());
    QVERIFY(s.IsLastData());
    EXPECT_ERROR(s.Fields(QStringLiteral("id")), "VorDataSet.Fields", "DataSet at BOF or EOF !");
    EXPECT_ERROR(s.MoveNext(), "VorDataSet.MoveNext", "DataSet already at EOF !");
}

// Each row pairs a member call with the error source it must report on a set that has no queries.
// The UseCache getter reports its source with a "Get " prefix.
void TestVorDataSet::emptySetErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<std::function<void(VorDataSet&)>>("call");
    using F = std::function<void(VorDataSet&)>;
    QTest::newRow("BOF") << "VorDataSet.BOF" << F([](VorDataSet& s) { s.BOF(); });
    QTest::newRow("EOF") << "VorDataSet.EOF" << F([](VorDataSet& s) { s.EOF_(); });
    QTest::newRow("Fields") << "VorDataSet.Fields" << F([](VorDataSet& s) { s.Fields(1); });
    QTest::newRow("IsDataAvailable")
        << "VorDataSet.IsDataAvailable" << F([](VorDataSet& s) { s.IsDataAvailable(); });
    QTest::newRow("IsFirstData") << "VorDataSet.IsFirstData"
                                 << F([](VorDataSet& s) { s.IsFirstData(); });
    QTest::newRow("IsLastData") << "VorDataSet.IsLastData"
                                << F([](VorDataSet& s) { s.IsLastData(); });
    QTest::newRow("OpenSet") << "VorDataSet.OpenSet" << F([](VorDataSet& s) { s.OpenSet(false); });
    QTest::newRow("MoveFirst") << "VorDataSet.MoveFirst" << F([](VorDataSet& s) { s.MoveFirst(); });
    QTest::newRow("MoveNext") << "VorDataSet.MoveNext" << F([](VorDataSet& s) { s.MoveNext(); });
    QTest::newRow("MovePrevious") << "VorDataSet.MovePrevious"
                                  << F([](VorDataSet& s) { s.MovePrevious(); });
    QTest::newRow("CloseSet") << "VorDataSet.CloseSet" << F([](VorDataSet& s) { s.CloseSet(); });
    QTest::newRow("UseCache") << "Get VorDataSet.UseCache"
                              << F([](VorDataSet& s) { s.UseCache(); });
}

void TestVorDataSet::emptySetErrors()
{
    QFETCH(QString, source);
    QFETCH(std::function<void(VorDataSet&)>, call);
    // A default-constructed set, not attached to any report and holding no queries.
    VorDataSet empty;
    try {
        call(empty);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), vb::err::AutomationBase);
        QCOMPARE(e.source(), source);
        QCOMPARE(e.description(), QStringLiteral("DataSet is empty !"));
    }
    // The members that do not need a query say nothing.
    empty.PushRecords();
    empty.setUseCache(false);
    QCOMPARE(empty.Count(), 0);
}

// PushRecords copies each query's current record, here row 1, onto its cache stack. Two steps then
// move the live records to row 3. While the cache is on, Fields reads the copy instead of the live
// record.
void TestVorDataSet::cachePushUsePop()
{
    VorDataSet& s = set();
    s.OpenSet(false);
    s.PushRecords();
    s.MoveNext();
    s.MoveNext();
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("Cem"));
    s.setUseCache(true);
    QVERIFY(s.UseCache());
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QString::fromUtf8("Ayşe"));
    QCOMPARE(vb::toDouble(s.Fields(QStringLiteral("amount"))), 10.5);
    QCOMPARE(text(s.Fields(QStringLiteral("note!notes"))), QStringLiteral("first"));
    // The copy keeps names, types and sizes.
    QVERIFY(!s.GetData(1)->BOF() && !s.GetData(1)->EOF_());
    // Popping drops the level and switches the cache off again. After that, Fields reads the live
    // row 3.
    s.PopRecords();
    QVERIFY(!s.UseCache());
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("Cem"));
    QCOMPARE(s.GetData(1)->cacheDepth(), 0);
}

void TestVorDataSet::cacheStacksStayInStep()
{
    VorDataSet& s = set();
    s.OpenSet(false);
    // Every push adds one level to every query, even one with no current record, so all the stacks
    // keep the same depth.
    s.PushRecords(); // level 1: both queries on row 1
    s.MoveNext();
    s.MoveNext();    // notes now at EOF, orders on row 3
    s.PushRecords(); // level 2: notes has no current record
    QCOMPARE(s.GetData(1)->cacheDepth(), 2);
    QCOMPARE(s.GetData(2)->cacheDepth(), 2);
    // The live record moves to row 4, but with the cache on the reads below come from level 2,
    // which holds row 3.
    s.MoveNext();
    s.setUseCache(true);
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("Cem"));
    // The short query reads its own level's copy (empty), never level 1's record.
    QCOMPARE(text(s.Fields(QStringLiteral("note!notes"))), QString());
    QCOMPARE(text(s.Fields(QStringLiteral("1"), vb::Variant::fromLong(2))), QString());
    // An empty copy still knows its columns, so a name it lacks fails as it would on the
    // recordset.
    try {
        s.Fields(QStringLiteral("nosuch!notes"));
        QFAIL("an unknown column in an empty copy must still fail");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), int(ado::err::ItemNotFound));
    }
    // Popping switches the cache off, so it has to be switched on again to read level 1.
    s.PopRecords();
    s.setUseCache(true);
    QCOMPARE(text(s.Fields(QStringLiteral("note!notes"))), QStringLiteral("first"));
    s.PopRecords();
    // After both levels are popped, a third pop raises. The error source names the per-query
    // object, VorData, not the set.
    EXPECT_ERROR(s.PopRecords(), "VorData.PopRecord", "No cache available !");
}

void TestVorDataSet::cacheErrors()
{
    VorDataSet& s = set();
    s.OpenSet(false);
    // Without a pushed level, neither switching the cache on nor popping has a copy to use. The
    // setter's source carries a "Let " prefix.
    EXPECT_ERROR(s.setUseCache(true), "Let VorData.UseCache", "No cache available !");
    EXPECT_ERROR(s.PopRecords(), "VorData.PopRecord", "No cache available !");
}

void TestVorDataSet::lookAheadReadsLiveRecordset()
{
    VorDataSet& s = set();
    // Query names match in any case, so "NOTES" removes "notes" and only orders remains.
    s.RemoveData(QStringLiteral("NOTES"));
    QCOMPARE(s.Count(), 1);
    s.OpenSet(false);
    s.PushRecords();
    for (int i = 0; i < 4; ++i)
        s.MoveNext();
    s.setUseCache(true);
    // The copy shows row 1, but the look-ahead is about the live record: the last.
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QString::fromUtf8("Ayşe"));
    QVERIFY(s.IsLastData());
    QCOMPARE(s.GetData(1)->Position(), 5);
    // Column 1 of the live recordset is customer, read directly and bypassing the cache.
    QCOMPARE(text(s.GetData(1)->rsData()->value(1)), QStringLiteral("Ece"));
    s.setUseCache(false);
    s.MovePrevious();
    QVERIFY(!s.IsLastData());
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("D'Arcy"));
    // This pop balances the push made at the start.
    s.PopRecords();
}

void TestVorDataSet::schemaMode()
{
    VorDataSet& s = set();
    s.AddData(QStringLiteral("broken"), QStringLiteral("SELECT nosuch FROM nowhere WHERE 1=1"));
    // The placeholder @x@ stays unexpanded in schema mode, yet the recordset still reports its two
    // columns.
    s.GetData(1)->sQuery = QStringLiteral("SELECT id, customer FROM orders WHERE id > @x@");
    s.OpenSet(true); // no error: placeholders are not expanded, failures are ignored
    // The failing query ends up with no recordset and position 0 instead of raising.
    QVERIFY(!s.GetData(QStringLiteral("broken"))->rsData());
    QCOMPARE(s.GetData(QStringLiteral("broken"))->Position(), 0);
    std::shared_ptr<ado::Recordset> rs = s.GetData(1)->rsData();
    QVERIFY(rs);
    QCOMPARE(rs->fields().count(), 2);
    QVERIFY(rs->bof() && rs->eof());
    QCOMPARE(s.Position(), 1); // the notes query has no WHERE, so it returns its rows
    // In normal mode the query's error reaches the caller.
    s.RemoveData(1);
    QVERIFY_THROWS_EXCEPTION(vb::Error, s.OpenSet(false));
}

void TestVorDataSet::addDataNames()
{
    VorDataSet& s = set();
    // The name clashes with "notes" only by case, so the duplicate is refused and the stored query
    // is unchanged.
    try {
        s.AddData(QStringLiteral("NOTES"), QStringLiteral("SELECT 1"));
        QFAIL("duplicate accepted");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), int(vb::err::KeyAlreadyAssociated));
    }
    QCOMPARE(s.Count(), 2);
    QCOMPARE(s.GetData(QStringLiteral("Notes"))->sQuery,
             QStringLiteral("SELECT id, note FROM notes ORDER BY id"));
    try {
        // A name with a space is refused, and the count stays at two.
        s.AddData(QStringLiteral("bad name"), QStringLiteral("SELECT 1"));
        QFAIL("invalid name accepted");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), vb::err::AutomationBase);
        QCOMPARE(e.source(), QStringLiteral("VorDataSet.AddItem"));
        QVERIFY(!e.description().isEmpty());
    }
    QCOMPARE(s.Count(), 2);
    // enumerate yields one item per query.
    QVector<vb::Variant> items = s.enumerate();
    QCOMPARE(items.size(), 2);
}

// Each row gives a parameter type code, the value as a user would type it, a WHERE fragment
// holding @p@, and the customers expected in id order.
void TestVorDataSet::queryPlaceholders_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("customers");
    QTest::newRow("text inside quotes, quote doubled")
        << "T"
        << "D'Arcy"
        << "customer = '@p@'" << QStringList{QStringLiteral("D'Arcy")};
    QTest::newRow("text cannot leave its literal") << "T"
                                                   << "x' OR '1'='1"
                                                   << "customer = '@p@'" << QStringList{};
    QTest::newRow("bare text stays a fragment")
        << "T"
        << "id IN (2, 3)"
        << "@p@" << QStringList{QStringLiteral("Bora"), QStringLiteral("Cem")};
    QTest::newRow("number as number") << "N"
                                      << "3"
                                      << "id = @p@" << QStringList{QStringLiteral("Cem")};
    // Typed as a Turkish user writes it (the run is under Turkish conventions).
    QTest::newRow("number with decimals") << "N"
                                          << "30,25"
                                          << "amount = @p@" << QStringList{QStringLiteral("Cem")};
    // The empty number matches no id, so only the OR branch's row 1 remains.
    QTest::newRow("number that is none")
        << "N"
        << ""
        << "id = @p@ OR id = 1" << QStringList{QString::fromUtf8("Ayşe")};
    QTest::newRow("date as sqlite literal")
        << "D"
        << "15/03/2024"
        << "placed >= @p@"
        << QStringList{QStringLiteral("Cem"), QStringLiteral("D'Arcy"), QStringLiteral("Ece")};
    QTest::newRow("yes/no as 0/1") << "B"
                                   << "1"
                                   << "id = @p@" << QStringList{QString::fromUtf8("Ayşe")};
}

void TestVorDataSet::queryPlaceholders()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, where);
    QFETCH(QStringList, customers);
    // Values are parsed under Turkish conventions. For example, "30,25" is read as 30.25, which is
    // Cem's amount.
    vb::setLocale(vb::Locale::turkish());
    m_report->Parameters().Add(QStringLiteral("p"), value, type, QString(), QString(), false, true);
    VorDataSet& s = set();
    s.Clear();
    s.AddData(QStringLiteral("q"), QStringLiteral("SELECT customer FROM orders WHERE ") + where +
                                       QStringLiteral(" ORDER BY id"));
    s.OpenSet(false);
    QStringList got;
    // The loop walks the set to EOF and collects one customer per row.
    while (!s.EOF_()) {
        got << text(s.Fields(QStringLiteral("customer")));
        s.MoveNext();
    }
    // The locale is restored before QCOMPARE, because a failing compare returns at once and would
    // otherwise leave Turkish conventions for later tests.
    vb::setLocale(vb::Locale::english());
    QCOMPARE(got, customers);
}

void TestVorDataSet::closedQueryIsMissingObject()
{
    // Before any OpenSet the queries have no recordset, so reads raise ObjectVariableNotSet rather
    // than the empty-set error.
    VorDataSet& s = set();
    try {
        s.EOF_();
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), int(vb::err::ObjectVariableNotSet));
    }
    // Pushing without a recordset still keeps the stacks in step.
    s.PushRecords();
    // The pushed level holds no record, so the column reads as empty text.
    s.setUseCache(true);
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QString());
    s.PopRecords();
}

// Column positions are looked up once per name; a recordset opened again with other
// columns (by the set, or by a script on the query's own recordset) is read right.
void TestVorDataSet::columnsFoundAgainAfterReopen()
{
    // Column names match in any case. Each name's position is looked up again whenever the
    // recordset's columns change.
    VorDataSet& s = set();
    s.OpenSet(false);
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QString::fromUtf8("Ayşe"));
    QCOMPARE(text(s.Fields(QStringLiteral("CUSTOMER"))), QString::fromUtf8("Ayşe"));
    const VorDataPtr orders = s.GetData(QStringLiteral("orders"));
    orders->sQuery = QStringLiteral("SELECT customer FROM orders ORDER BY id DESC");
    // Reopening the set runs the edited query. Customer is now column 0 and the descending order
    // puts Ece first.
    s.OpenSet(false);
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QStringLiteral("Ece"));
    // The same recordset object, opened on other columns: "customer" moved.
    ado::Recordset& rs = *orders->rsData();
    // The same recordset object is reopened directly with id first, so customer moves to column 1
    // and the set must find it there.
    rs.close();
    rs.open(QStringLiteral("SELECT id, customer FROM orders ORDER BY id"), *m_report->dbData(true),
            ado::adOpenStatic);
    QCOMPARE(text(s.Fields(QStringLiteral("customer"))), QString::fromUtf8("Ayşe"));
    QCOMPARE(text(s.Fields(QStringLiteral("id"))), QStringLiteral("1"));
    bool raised = false;
    try {
        // The reopened recordset has no amount column, so the read must raise.
        s.Fields(QStringLiteral("amount"));
    } catch (const vb::Error&) {
        raised = true;
    }
    QVERIFY(raised);
}

QTEST_GUILESS_MAIN(TestVorDataSet)
#include "tst_vordataset.moc"
