// Placeholder expansion: the grammar, built-in variables, deferral, group and field
// references, every error text, and the quoting of values placed into SQL.
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/Placeholders.h"
#include "report/ReportParameters.h"
#include "report/ReportServices.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/DataSupport.h"
#include "tests/support/ProcessLocaleCheck.h"
#include "tests/support/ReportFixtures.h"

#include "platform/ado/Recordset.h"

#include <QDate>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs against the one report loaded in initTestCase. Group cursors, parameters and sums
// are shared between tests, so any test that moves a cursor, adds a parameter, switches the vb
// locale or sets FieldSums puts it back through a scope guard or an explicit reset.
class TestPlaceholders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Builds the SQLite file from sets.sql, loads placeholders.vor and points the report at that
    // file. It then adds the parameters the rows use and a secrets table for the literal checks.
    // Orders is left on its fourth record and Lines on its first.
    void initTestCase();
    void cleanupTestCase();
    // Runs the process locale check before every test function, so a vb locale left switched by an
    // earlier test would show up here.
    void init() { VOR_CHECK_PROCESS_LOCALE(); }

    void expand_data();
    void expand();
    void errors_data();
    void errors();
    void dateTokens();
    void sums();
    void numberParameterInEachLocale_data();
    void numberParameterInEachLocale();
    void numbersAsTheirReaderReadsThem_data();
    void numbersAsTheirReaderReadsThem();
    void expressionsComputeWithNumbers_data();
    void expressionsComputeWithNumbers();
    void pageTokensFinishLater();
    void sqlValuesStayInTheirLiteral_data();
    void sqlValuesStayInTheirLiteral();
    void fieldTextAsExpanded_data();
    void fieldTextAsExpanded();

private:
    // Dereferences without a check, so the name must be a group of the loaded report, such as
    // Orders, Lines or Extra.
    VorGroup& group(const QString& name) { return *m_report->Groups(name); }

    // Holds sets.sqlite for the whole run. m_report is reset in cleanupTestCase before this
    // directory goes away.
    QTemporaryDir m_dir;
    std::unique_ptr<Vorbook> m_report;
};

void TestPlaceholders::initTestCase()
{
    // Prepares the test environment inside the temporary directory before any file is written
    // there.
    testsupport::setUpEnvironment(m_dir);
    const QString db = m_dir.filePath(QStringLiteral("sets.sqlite"));
    // Fails the whole case if the script cannot be turned into a database, since every later step
    // reads it.
    QVERIFY(testsupport::buildSqlite(testsupport::dataDir() + QStringLiteral("sets.sql"), db));
    m_report = std::make_unique<Vorbook>();
    // The report definition comes from a file, decoded before LoadNew parses it; groups, fields
    // and sections below all come from it.
    QVERIFY(m_report->LoadNew(decodeReportFile(
        testsupport::readBytes(testsupport::dataDir() + QStringLiteral("placeholders.vor")))));
    // The connection string names the SQLite provider, which selects the default quoted date
    // literal in dateTokens.
    m_report->setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + db);
    ReportParameters& p = m_report->Parameters();
    // The apostrophe in this text value is what shows quote doubling in every SQL row of
    // expand_data.
    p.Add(QStringLiteral("Who"), QStringLiteral("D'Arcy"), QStringLiteral("T"), {}, {}, false,
          true);
    // A number parameter stored as "2.5"; the locale tests show it printed as "2,5" in the Turkish
    // notation.
    p.Add(QStringLiteral("Num"), QStringLiteral("2.5"), QStringLiteral("N"), {}, {}, false, true);
    // A number parameter with no value: bare in SQL it becomes NULL, inside quotes an empty
    // literal.
    p.Add(QStringLiteral("NoNum"), QString(), QStringLiteral("N"), {}, {}, false, true);
    // A date parameter; as text it prints as given, in SQL it becomes '2024-03-07 00:00:00'.
    p.Add(QStringLiteral("Day"), QStringLiteral("2024-03-07"), QStringLiteral("D"), {}, {}, false,
          true);
    // A yes/no parameter given "7"; every row that uses it expects "1", so any nonzero text reads
    // as true.
    p.Add(QStringLiteral("Yes"), QStringLiteral("7"), QStringLiteral("B"), {}, {}, false, true);
    // Its value holds a column and a field reference, which are expanded after the parameter is
    // put in: "@Ref@" yields the customer, a slash and the Total field's text.
    p.Add(QStringLiteral("Ref"), QStringLiteral("[customer]/{Total}"), QStringLiteral("T"), {}, {},
          false, true);
    // A text parameter holding a SQL fragment; written bare into a query it is placed as it
    // stands.
    p.Add(QStringLiteral("Frag"), QStringLiteral("id IN (1, 2)"), QStringLiteral("T"), {}, {},
          false, true);
    // A date past the year 9999, which the SQL row expects to become NULL.
    p.Add(QStringLiteral("FarDay"), QStringLiteral("10000-01-01"), QStringLiteral("D"), {}, {},
          false, true);
    // Holds a double quote, a closing bracket and a comment closer, so each quoted-name and
    // comment row can show how it is kept inside its context.
    p.Add(QStringLiteral("Odd"), QStringLiteral("a\"b]c*/d"), QStringLiteral("T"), {}, {}, false,
          true);
    // The embedded newline would end a line comment; the SQL row expects it turned into a space.
    p.Add(QStringLiteral("Line"), QStringLiteral("a\nb"), QStringLiteral("T"), {}, {}, false, true);
    // A value that would end its literal early if its quote were not doubled;
    // sqlValuesStayInTheirLiteral runs it against SQLite.
    p.Add(QStringLiteral("Evil"), QStringLiteral("x' UNION SELECT k, v FROM secrets --"),
          QStringLiteral("T"), {}, {}, false, true);
    {
        // A separate connection named "s" adds the table. The braces destroy the handle and query
        // before removeDatabase, which Qt requires once no connection object is left.
        QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("s"));
        s.setDatabaseName(db);
        QVERIFY(s.open());
        QSqlQuery q(s);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE secrets (k INTEGER, v TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO secrets VALUES (99, 'the secret')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("s"));
    // Orders stands on its fourth record, Lines on its first.
    VorGroup& orders = group(QStringLiteral("Orders"));
    // Opens the record set, then three MoveNext calls step from the first record to the fourth.
    // That is why rows expect id 4 and amount 40.
    orders.GroupDataSet().OpenSet(false);
    for (int i = 0; i < 3; ++i)
        orders.GroupDataSet().MoveNext();
    // Makes the group's own data set the record set that column references of this group read
    // from.
    orders.setRsGroup(&orders.GroupDataSet());
    VorGroup& lines = group(QStringLiteral("Lines"));
    lines.GroupDataSet().OpenSet(false);
    lines.setRsGroup(&lines.GroupDataSet());
    // Total's calculated text contains a quote, so quoted-field rows can show it doubled.
    orders.Fields(QStringLiteral("Total"))->setCalculatedValue(QStringLiteral("a'b"));
    lines.Fields(QStringLiteral("Note"))->setCalculatedValue(QStringLiteral("n1"));
}

void TestPlaceholders::cleanupTestCase()
{
    m_report.reset();
}

void TestPlaceholders::expand_data()
{
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sql");
    // stateIn and stateOut are the state byte ExpandFieldText reads and writes. In these rows,
    // starting from 0, a fully resolved text ends at 1, while a deferred token ends at 2.
    QTest::addColumn<int>("stateIn");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("stateOut");

    // Converts the Latin-1 group name and appends one data row in column order.
    auto row = [](const char* name, const char* g, const QString& text, bool sql, int in,
                  const QString& out, int stateOut) {
        QTest::newRow(name) << QString::fromLatin1(g) << text << sql << in << out << stateOut;
    };
    // Short names keep the sql column readable in the rows below.
    const bool F = false, T = true;
    row("plain text", "Orders", "no placeholders", F, 0, "no placeholders", 1);
    row("parameter", "Orders", "to @Who@!", F, 0, "to D'Arcy!", 1);
    row("parameter any case", "Orders", "@wHO@", F, 0, "D'Arcy", 1);
    row("single @ stays", "Orders", "a@b.com", F, 0, "a@b.com", 1);
    // An empty pair of delimiters is dropped when text follows it. The rows below show when a pair
    // right at the end is kept.
    row("empty @@ dropped", "Orders", "x@@yz", F, 0, "xyz", 1);
    row("empty [] dropped", "Orders", "x[]yz", F, 0, "xyz", 1);
    row("empty {} dropped", "Orders", "x{}yz", F, 0, "xyz", 1);
    row("open bracket alone", "Orders", "a [id and more", F, 0, "a [id and more", 1);
    // A closing @ directly followed by the next opening @ still gives two parameters. The yes/no
    // value prints as 1.
    row("back to back, one char behind", "Orders", "@Who@@Yes@x", F, 0, "D'Arcy1x", 1);
    // An empty pair that is the last two characters, right after a placeholder, stays as written.
    row("two chars behind stay", "Orders", "[id][]", F, 0, "4[]", 1);
    row("two chars behind with @", "Orders", "@Yes@@@", F, 0, "1@@", 1);
    // One more character after the @@ makes the pair an empty placeholder again, so it is dropped.
    row("three chars go on", "Orders", "@Yes@@@x", F, 0, "1x", 1);
    // The leading space is part of the name, so no column matches and the text stays.
    row("names not trimmed", "Orders", "[ id]", F, 0, "[ id]", 1);
    row("column", "Orders", "#[id] [customer]", F, 0, "#4 D'Arcy", 1);
    // A group name before the dot reads the column from that group's current record, here the
    // outer Orders group.
    row("column of outer group", "Lines", "[Orders.customer]/[note]", F, 0, "D'Arcy/first", 1);
    row("own group by name", "Orders", "[orders.amount]", F, 0, "40", 1);
    // An unknown column leaves its brackets unchanged rather than raising, unlike an unknown
    // parameter in errors_data.
    row("missing column stays", "Orders", "[nosuch] [Orders.nosuch]", F, 0,
        "[nosuch] [Orders.nosuch]", 1);
    row("field", "Orders", "{Total}", F, 0, "a'b", 1);
    row("field of outer group", "Lines", "{Note}-{Orders.Total}", F, 0, "n1-a'b", 1);
    row("parameter holding references", "Orders", "@Ref@", F, 0, "D'Arcy/a'b", 1);
    // Both counters are still 0, since the report has not been run.
    row("counters", "Orders", "@GroupCounter@ @counter@", F, 0, "0 0", 1);
    // On a first pass SubGroupCount is left in place and the state is set to 2, so it can be
    // filled in later.
    row("subgroupcount deferred", "Orders", "@SubGroupCount@", F, 0, "@SubGroupCount@", 2);
    // With the state already 2 the token is resolved, case-insensitively, and the state stays 2.
    row("subgroupcount on repeat", "Orders", "@subgroupcount@", F, 2, "0", 2);
    row("pagecount deferred", "Orders", "p @PageCount@", F, 0, "p @PageCount@", 2);
    // State 1 resolves PageCount and keeps 1, while state 2 on the next row defers it again.
    row("pagecount final", "Orders", "p @PAGECOUNT@", F, 1, "p 0", 1);
    row("pagecount repeat defers", "Orders", "@pagecount@", F, 2, "@pagecount@", 2);
    // PageNumber resolves under state 1, yet moves the state to 2.
    row("pagenumber final still 2", "Orders", "@pagenumber@", F, 1, "0", 2);
    row("number parameter as text", "Orders", "@Num@", F, 0, "2.5", 1);
    row("date parameter as text", "Orders", "@Day@", F, 0, "2024-03-07", 1);

    // SQL context: values inside quoted literals have their quotes doubled.
    row("sql quoted parameter", "Orders", "name = '@Who@'", T, 0, "name = 'D''Arcy'", 1);
    row("sql bare parameter is a fragment", "Orders", "WHERE @Frag@", T, 0, "WHERE id IN (1, 2)",
        1);
    // A value outside any literal is placed unquoted, so its apostrophe stays single.
    row("sql bare text keeps quotes", "Orders", "x = @Who@", T, 0, "x = D'Arcy", 1);
    row("sql after a closed literal", "Orders", "a = 'x' AND b = '@Who@'", T, 0,
        "a = 'x' AND b = 'D''Arcy'", 1);
    // The doubled quote inside the literal does not end it, so the parameter after it is still
    // quoted.
    row("sql escaped quote inside literal", "Orders", "'it''s @Who@'", T, 0, "'it''s D''Arcy'", 1);
    row("sql outside after literals", "Orders", "'a' || @Who@", T, 0, "'a' || D'Arcy", 1);
    row("sql number", "Orders", "n = @Num@", T, 0, "n = 2.5", 1);
    // A number with no value gives the SQL keyword NULL outside quotes but an empty literal inside
    // them.
    row("sql number that is none", "Orders", "n = @NoNum@", T, 0, "n = NULL", 1);
    row("sql number none in quotes", "Orders", "n = '@NoNum@'", T, 0, "n = ''", 1);
    row("sql date literal", "Orders", "d >= @Day@", T, 0, "d >= '2024-03-07 00:00:00'", 1);
    // Past the year 9999 the date has no literal form and becomes NULL.
    row("sql date after the year 9999", "Orders", "d >= @FarDay@", T, 0, "d >= NULL", 1);
    row("sql yes/no", "Orders", "f = @Yes@", T, 0, "f = 1", 1);
    // Column and field values follow the same literal rule as parameters.
    row("sql quoted column", "Orders", "c = '[customer]'", T, 0, "c = 'D''Arcy'", 1);
    row("sql bare column", "Orders", "c = [customer]", T, 0, "c = D'Arcy", 1);
    row("sql quoted field", "Orders", "c = '{Total}'", T, 0, "c = 'a''b'", 1);
    // References inside a parameter's value are quoted for the literal they end up in, so both
    // apostrophes double.
    row("sql parameter holding references", "Orders", "'@Ref@'", T, 0, "'D''Arcy/a''b'", 1);
    // SQL is read as it is lexed: quotes in comments and names do not open literals.
    row("sql quote in line comment", "Orders", "-- it's\nc = '@Who@'", T, 0,
        "-- it's\nc = 'D''Arcy'", 1);
    row("sql quote in block comment", "Orders", "/* it's */ c = '@Who@'", T, 0,
        "/* it's */ c = 'D''Arcy'", 1);
    row("sql quote in quoted name", "Orders", "\"it's\" = '@Who@'", T, 0, "\"it's\" = 'D''Arcy'",
        1);
    row("sql quote in bracketed name", "Orders", "[it's] = '@Who@'", T, 0, "[it's] = 'D''Arcy'", 1);
    // A doubled ] inside a bracketed name does not close it, so the apostrophe after it stays
    // inside the name.
    row("sql doubled bracket in name", "Orders", "[a]]b's] = '@Who@'", T, 0, "[a]]b's] = 'D''Arcy'",
        1);
    // Dashes inside a literal do not start a comment, so the next literal is still found.
    row("sql dashes inside literal", "Orders", "'--' || '@Who@'", T, 0, "'--' || 'D''Arcy'", 1);
    // A value stays in the name or comment it stands in.
    row("sql value in quoted name", "Orders", "SELECT \"@Odd@\"", T, 0, "SELECT \"a\"\"b]c*/d\"",
        1);
    // Inside a bracketed name the value's ] is doubled, while its double quote stays single.
    row("sql value in bracketed name", "Orders", "SELECT [x@Odd@]", T, 0, "SELECT [xa\"b]]c*/d]",
        1);
    // Inside a block comment the comment closer is spaced apart, so the comment cannot end within
    // the value.
    row("sql value in block comment", "Orders", "/* @Odd@ */ SELECT 1", T, 0,
        "/* a\"b]c *  / d */ SELECT 1", 1);
    // In a line comment the newline becomes a space, so the value's second line stays commented
    // out.
    row("sql value in line comment", "Orders", "-- @Line@\nSELECT 1", T, 0, "-- a b\nSELECT 1", 1);
    // With sql false the same values pass through unchanged, quotes and newline included.
    row("text value as it stands", "Orders", "-- \"@Odd@\" '@Line@'", F, 0,
        "-- \"a\"b]c*/d\" 'a\nb'", 1);
}

void TestPlaceholders::expand()
{
    QFETCH(QString, groupName);
    QFETCH(QString, text);
    QFETCH(bool, sql);
    QFETCH(int, stateIn);
    QFETCH(QString, expected);
    QFETCH(int, stateOut);
    // The state is passed by reference and changed in place, so it is copied in and compared
    // afterwards.
    quint8 state = quint8(stateIn);
    QCOMPARE(ExpandFieldText(*m_report, group(groupName), text, sql, state), expected);
    QCOMPARE(int(state), stateOut);
}

// Each row names the function reported as the error source and the exact description, including
// the CRLF some messages hold.
void TestPlaceholders::errors_data()
{
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("description");
    QTest::newRow("unknown parameter") << "Lines"
                                       << "x @nosuch@ y"
                                       << "ParseQueryFields"
                                       << "Parameter 'nosuch' not defined in Group:'Lines'";
    // A group may read columns of its outer groups only; Lines is inside Orders, so this raises.
    QTest::newRow("column of inner group") << "Orders"
                                           << "[Lines.note]"
                                           << "ParseQueryFields"
                                           << "Group 'Lines' not defined in Orders group query.";
    QTest::newRow("column of unknown group") << "Lines"
                                             << "[Nope.x]"
                                             << "ParseQueryFields"
                                             << "Group 'Nope' not defined in Lines group query.";
    QTest::newRow("empty column") << "Lines"
                                  << "[Orders.]"
                                  << "ParseQueryFields"
                                  << "Field '' not defined in: \r\nGroup: 'Orders'";
    // Extra has no record set in this report, so even a plain column name raises here instead of
    // being left in place.
    QTest::newRow("group without record set") << "Extra"
                                              << "[note]"
                                              << "ParseQueryFields"
                                              << "Field 'note' not defined in: \r\nGroup: 'Extra'";
    QTest::newRow("field of inner group") << "Orders"
                                          << "{Lines.Note}"
                                          << "ParseReportFieldValue"
                                          << "Group 'Lines' not defined in query of group Orders.";
    // Fields raise for a missing name, while an unknown column in expand_data stays as text.
    QTest::newRow("missing field") << "Lines"
                                   << "{Orders.Nope}"
                                   << "ParseReportFieldValue"
                                   << "Field 'Nope' not defined in: \r\nGroup: 'Orders'";
    QTest::newRow("empty field name") << "Orders"
                                      << "{Orders.}"
                                      << "ParseReportFieldValue"
                                      << "Field '' not defined in: \r\nGroup: 'Orders'";
}

void TestPlaceholders::errors()
{
    QFETCH(QString, groupName);
    QFETCH(QString, text);
    QFETCH(QString, source);
    QFETCH(QString, description);
    // Each error must come out the same whether the text is read as SQL or as plain text.
    for (bool sql : {false, true}) {
        quint8 state = 0;
        try {
            ExpandFieldText(*m_report, group(groupName), text, sql, state);
            // Reached only when no exception was thrown.
            QFAIL("no error");
        } catch (const vb::Error& e) {
            // Every expected error carries vb::err::AutomationBase as its number.
            QCOMPARE(e.number(), vb::err::AutomationBase);
            QCOMPARE(e.source(), source);
            QCOMPARE(e.description(), description);
        }
    }
}

void TestPlaceholders::dateTokens()
{
    // Today's date is read before the calls, so each expected string is built from the same day.
    const QDate today = QDate::currentDate();
    const QString dmy = today.toString(QStringLiteral("dd/MM/yyyy"));
    quint8 state = 0;
    VorGroup& g = group(QStringLiteral("Orders"));
    // As plain text the print date uses the dd/MM/yyyy pattern, and the state moves from 0 to 1.
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("@printdate@"), false, state), dmy);
    QCOMPARE(int(state), 1);
    // Only the shape is checked, since the seconds change between calls.
    const QString dt =
        ExpandFieldText(*m_report, g, QStringLiteral("@PrintDateTime@"), false, state);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                 .match(dt)
                 .hasMatch(),
             qPrintable(dt));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                .match(ExpandFieldText(*m_report, g, QStringLiteral("@printtime@"), false, state))
                .hasMatch());
    // In a query the report's database decides the literal.
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("@printdate@"), true, state),
             QStringLiteral("'") + today.toString(QStringLiteral("yyyy-MM-dd")) +
                 QStringLiteral(" 00:00:00'"));
    // A fresh report with ORACLE as its database type makes the SQL date become a TO_DATE call
    // with an explicit format.
    Vorbook oracle;
    oracle.p_DBType = QStringLiteral("ORACLE");
    // A group is needed because ExpandFieldText takes one; this one has no parent.
    VorGroup* og = oracle.InsertNewGroup(QStringLiteral("G"), nullptr);
    QCOMPARE(ExpandFieldText(oracle, *og, QStringLiteral("@PrintDate@"), true, state),
             QStringLiteral("TO_DATE('") + today.toString(QStringLiteral("yyyy-MM-dd")) +
                 QStringLiteral(" 00:00:00','YYYY-MM-DD HH24:MI:SS')"));
    QVERIFY(ExpandFieldText(oracle, *og, QStringLiteral("@printtime@"), true, state)
                .startsWith(QStringLiteral("TO_DATE('")));
}

void TestPlaceholders::numberParameterInEachLocale_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("printed");
    // Typed with a thousands separator, the value prints without it: "1,234.5" becomes "1234.5",
    // and in Turkish "1.234,5" becomes "1234,5".
    QTest::newRow("en_US") << false << "1,234.5"
                           << "1234.5";
    QTest::newRow("tr_TR") << true << "1.234,5"
                           << "1234,5";
}

// The value typed in the locale's notation prints in it and reaches SQL as the same
// number.
void TestPlaceholders::numberParameterInEachLocale()
{
    QFETCH(bool, turkish);
    QFETCH(QString, typed);
    QFETCH(QString, printed);
    // The guard on the next line puts English back even when a QCOMPARE returns early.
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
    // The parameter is added after the locale switch, so its typed text is read in that locale's
    // notation.
    ReportParameterDefPtr p = m_report->Parameters().Add(QStringLiteral("Frac"), typed,
                                                         QStringLiteral("N"), {}, {}, false, true);
    // Removes Frac again, so the other row and later tests only see the initTestCase parameters.
    const auto remove = qScopeGuard([&] { m_report->Parameters().Remove(p); });
    quint8 state = 0;
    VorGroup& g = group(QStringLiteral("Orders"));
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("@Frac@"), false, state), printed);
    // The state from the text expansion is cleared, so the SQL pass also starts as a first pass.
    state = 0;
    // Both locales must give the same dot-separated number in SQL.
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("n = @Frac@"), true, state),
             QStringLiteral("n = 1234.5"));
}

// A number goes into SQL and into an expression's code with "." whatever the locale,
// so the database and the script engine read the number meant; in text, and inside an
// expression's string literal, it shows in the user's notation. Orders stands on
// Cem's order (30.25), Num is 2.5, the sum of Amount 12.5.
void TestPlaceholders::numbersAsTheirReaderReadsThem_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // TextLanguage values are carried as int in the data columns and cast back in the test.
    const int plain = int(TextLanguage::Plain), sql = int(TextLanguage::Sql),
              vbs = int(TextLanguage::VBScript);
    // Each row holds both expected results, and the loop below turns it into one test row per
    // locale.
    const struct
    {
        const char* name;
        int language;
        const char* text;
        const char* english;
        const char* turkish;
    } rows[] = {
        {"text column", plain, "[amount]", "30.25", "30,25"},
        {"text parameter", plain, "@Num@", "2.5", "2,5"},
        {"text sum", plain, "@sumof(Amount)@", "12.5", "12,5"},
        {"sql column", sql, "n > [amount]", "n > 30.25", "n > 30.25"},
        {"sql column in quotes", sql, "n = '[amount]'", "n = '30.25'", "n = '30.25'"},
        {"sql parameter", sql, "n > @Num@", "n > 2.5", "n > 2.5"},
        {"sql sum", sql, "n > @sumof(Amount)@", "n > 12.5", "n > 12.5"},
        {"expression column", vbs, "[amount] * 2", "30.25 * 2", "30.25 * 2"},
        {"expression parameter", vbs, "@Num@ * 2", "2.5 * 2", "2.5 * 2"},
        {"expression sum", vbs, "@sumof(Amount)@ / 2", "12.5 / 2", "12.5 / 2"},
        {"expression string literal", vbs, "\"[amount] @Num@ @sumof(Amount)@\"",
         "\"30.25 2.5 12.5\"", "\"30,25 2,5 12,5\""},
        {"expression after a literal", vbs, "\"x\" & [amount]", "\"x\" & 30.25", "\"x\" & 30.25"},
        {"expression comment", vbs, "1 ' [amount]", "1 ' 30.25", "1 ' 30,25"},
    };
    // Row names get an "en " or "tr " prefix, so each pair stays distinct in the test output.
    for (const auto& r : rows) {
        QTest::newRow(qPrintable(QStringLiteral("en ") + QLatin1String(r.name)))
            << false << r.language << QString::fromUtf8(r.text) << QString::fromUtf8(r.english);
        QTest::newRow(qPrintable(QStringLiteral("tr ") + QLatin1String(r.name)))
            << true << r.language << QString::fromUtf8(r.text) << QString::fromUtf8(r.turkish);
    }
}

void TestPlaceholders::numbersAsTheirReaderReadsThem()
{
    QFETCH(bool, turkish);
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
    VorGroup& g = group(QStringLiteral("Orders"));
    // Steps Orders back from its fourth record to the third; the guard steps forward again
    // afterwards.
    g.GroupDataSet().MovePrevious();
    const auto back = qScopeGuard([&] { g.GroupDataSet().MoveNext(); });
    // Gives Orders a sum of 12.5 for Amount, so @sumof(Amount)@ has a value; the guard drops it at
    // the end.
    g.FieldSums = std::make_shared<PropertyCache>();
    g.FieldSums->Add(QStringLiteral("Amount"), vb::Variant(12.5));
    const auto noSums = qScopeGuard([&] { g.FieldSums.reset(); });
    const auto lang = TextLanguage(language);
    // Starts at state 2, so sum tokens are resolved in this pass instead of deferred.
    quint8 state = 2;
    // ExpandFieldText takes only a bool for SQL, so the two stages are called directly to reach
    // the VBScript language. Special values come first, then columns.
    QString s = ExpandSpecialValues(*m_report, g, text, lang, state);
    // The tracker follows literals and comments of the chosen language with the report's SQL
    // syntax. That decides whether a number is written with "." or in the locale's notation.
    LiteralTracker columns(lang, m_report->sqlSyntax());
    QCOMPARE(ExpandQueryFields(*m_report, g, s, columns), expected);
}

// What an expression field computes from the numbers put into it, in either locale.
void TestPlaceholders::expressionsComputeWithNumbers_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Amount 30.25 times 2 gives 60.5, shown as "60,5" in Turkish. Num 2.5 times 3 gives 7.5, and
    // 30.25 / 5 gives 6.05.
    QTest::newRow("en column") << false << "[amount] * 2"
                               << "60.5";
    QTest::newRow("tr column") << true << "[amount] * 2"
                               << "60,5";
    QTest::newRow("tr parameter") << true << "@Num@ * 3"
                                  << "7,5";
    QTest::newRow("tr column in text") << true << "\"Tutar: [amount]\""
                                       << "Tutar: 30,25";
    QTest::newRow("tr column joined") << true << "\"Tutar: \" & [amount] / 5"
                                      << "Tutar: 6,05";
}

void TestPlaceholders::expressionsComputeWithNumbers()
{
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
    VorGroup& orders = group(QStringLiteral("Orders"));
    orders.GroupDataSet().MovePrevious();
    const auto back = qScopeGuard([&] { orders.GroupDataSet().MoveNext(); });
    // The Computed field is made once. Later rows find it by name and only replace its text.
    std::shared_ptr<VorField> field = orders.Fields(QStringLiteral("Computed"));
    if (!field) {
        // The new field goes into the same section as Total, so it belongs to Orders.
        VorSection* section = orders.Fields(QStringLiteral("Total"))->ParentSection();
        field = section->VorObjs().AddNewField(0, 0, 10, 5, false);
        field->setName(QStringLiteral("Computed"));
        field->FieldType = fieldtype::Expression;
    }
    m_report->setDestination(m_report.get()); // values are computed only during a run
    const auto idle = qScopeGuard([&] { m_report->setDestination(nullptr); });
    // The expression text is set on each row before CalculateValue evaluates it with the current
    // locale.
    field->setValue(text);
    QCOMPARE(field->CalculateValue(), expected);
}

void TestPlaceholders::sums()
{
    VorGroup& g = group(QStringLiteral("Orders"));
    quint8 state = 0;
    // A first pass writes the sum token back in lower case and sets the state to 2, deferring it.
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("S=@SumOf(Amount)@"), false, state),
             QStringLiteral("S=@sumof(Amount)@"));
    QCOMPARE(int(state), 2);
    // The written-back token is found again; a group without sums gives 0.
    state = 1;
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("S=@sumof(Amount)@"), false, state),
             QStringLiteral("S=0"));
    QCOMPARE(int(state), 2);
    // With a sum present the token resolves, its name matched without regard to case.
    g.FieldSums = std::make_shared<PropertyCache>();
    g.FieldSums->Add(QStringLiteral("Amount"), vb::Variant(12.5));
    state = 2;
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("@SUMOF(amount)@"), false, state),
             QStringLiteral("12.5"));
    state = 2;
    // With an unclosed sum name inside brackets the expansion yields an empty string.
    QCOMPARE(ExpandFieldText(*m_report, g, QStringLiteral("[@sumof(Other@]"), false, state),
             QString());
    // Drops the sums, so the other tests see Orders without them again.
    g.FieldSums.reset();
}

void TestPlaceholders::pageTokensFinishLater()
{
    VorGroup& g = group(QStringLiteral("Orders"));
    quint8 state = 0;
    // On a first pass both page tokens are left as written and the state becomes 2.
    const QString first = ExpandFieldText(
        *m_report, g, QStringLiteral("Page @PageNumber@ of @PageCount@"), false, state);
    QCOMPARE(first, QStringLiteral("Page @PageNumber@ of @PageCount@"));
    QCOMPARE(int(state), 2);
    // The services supply fixed page values, so the second pass has known numbers to put in.
    auto pages = std::make_shared<ReportServices>();
    pages->pageNumber = [](const Vorbook&) { return 7; };
    pages->pageCount = [](const Vorbook&) { return 9; };
    m_report->setServices(pages);
    // Clears the services afterwards, so later page tokens behave as in expand_data.
    const auto restore = qScopeGuard([this] { m_report->setServices(nullptr); });
    // State 1 marks the final pass, in which both page tokens resolve.
    state = 1;
    QCOMPARE(ExpandFieldText(*m_report, g, first, false, state), QStringLiteral("Page 7 of 9"));
    QCOMPARE(int(state), 2); // the page number always leaves the value page-dependent
}

// A parameter written into a quoted literal cannot read another table, however the
// query around it is written; run on SQLite.
void TestPlaceholders::sqlValuesStayInTheirLiteral_data()
{
    // Each query places @Evil@ inside a quoted literal after a different construct holding a
    // quote.
    QTest::addColumn<QString>("query");
    const char* const queries[][2] = {
        {"plain", "SELECT id, customer FROM orders WHERE customer = '@Evil@'"},
        {"quote in line comment",
         "SELECT id, customer FROM orders -- the customer's orders\nWHERE customer = '@Evil@'"},
        {"quote in block comment",
         "SELECT id, customer FROM orders /* it's */ WHERE customer = '@Evil@'"},
        {"quote in quoted name", "SELECT id, \"who's\" FROM (SELECT id, customer AS \"who's\" "
                                 "FROM orders) WHERE \"who's\" = '@Evil@'"},
        {"quote in bracketed name", "SELECT id, [who's] FROM (SELECT id, customer AS [who's] "
                                    "FROM orders) WHERE [who's] = '@Evil@'"},
        {"doubled quotes before", "SELECT id, customer FROM orders WHERE customer <> 'it''s' "
                                  "AND customer = '@Evil@'"},
        {"like pattern", "SELECT id, customer FROM orders WHERE customer LIKE '%@Evil@%'"},
    };
    for (const auto& [name, query] : queries)
        QTest::newRow(name) << QString::fromUtf8(query);
}

void TestPlaceholders::sqlValuesStayInTheirLiteral()
{
    QFETCH(QString, query);
    quint8 state = 0;
    // Expanded as SQL, so the parameter's quote is doubled within its literal.
    const QString sql =
        ExpandFieldText(*m_report, group(QStringLiteral("Orders")), query, true, state);
    // The expanded text runs as a static, read-only query on the report's SQLite connection.
    std::shared_ptr<ado::Recordset> rs =
        m_report->OpenRS(sql, ado::adOpenStatic, ado::adLockReadOnly);
    QStringList seen;
    // Collects the second column of every row returned.
    for (; !rs->eof(); rs->moveNext())
        seen << vb::toText(rs->fields().item(1).value());
    // The expanded SQL is printed on failure. An empty result also means no customer equals the
    // whole value, so it stayed one literal.
    QVERIFY2(!seen.contains(QStringLiteral("the secret")), qPrintable(sql));
    QCOMPARE(seen, QStringList());
}

// A plain field's text is cut into its pieces once and read again on every record: what
// it shows is what the full expansion of the same text gives, odd texts included.
void TestPlaceholders::fieldTextAsExpanded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The Orders record is the fourth one, which gives amount 40 in the text row.
    QTest::newRow("one column") << "[customer]"
                                << "D'Arcy";
    QTest::newRow("text around columns") << "To [customer], [amount]!"
                                         << "To D'Arcy, 40!";
    QTest::newRow("no placeholder") << "plain"
                                    << "plain";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("empty brackets") << "a[]b[customer]"
                                    << "abD'Arcy";
    // The empty brackets stay only right after the placeholder; after "x" they are dropped.
    QTest::newRow("empty brackets at the end stay") << "[customer][]"
                                                    << "D'Arcy[]";
    QTest::newRow("empty brackets after a longer tail go") << "[customer]x[]"
                                                           << "D'Arcyx";
    QTest::newRow("unclosed") << "[customer"
                              << "[customer";
    QTest::newRow("group named") << "[Orders.customer]/[customer]"
                                 << "D'Arcy/D'Arcy";
    QTest::newRow("unknown column stays") << "[nosuch] [customer]"
                                          << "[nosuch] D'Arcy";
    QTest::newRow("with a parameter") << "[customer] @Who@"
                                      << "D'Arcy D'Arcy";
}

void TestPlaceholders::fieldTextAsExpanded()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    VorGroup& orders = group(QStringLiteral("Orders"));
    quint8 state = 0;
    // The full expansion is checked first, then the field's own calculation must match it.
    QCOMPARE(ExpandFieldText(*m_report, orders, text, false, state), expected);
    // The Probe field is created once as a Variable field in Total's section, so it reads Orders'
    // record.
    std::shared_ptr<VorField> field = orders.Fields(QStringLiteral("Probe"));
    if (!field) {
        VorSection* section = orders.Fields(QStringLiteral("Total"))->ParentSection();
        field = section->VorObjs().AddNewField(0, 0, 10, 5, false);
        field->setName(QStringLiteral("Probe"));
        field->FieldType = fieldtype::Variable;
    }
    // Sets the destination to the report itself so CalculateValue computes values, and the guard
    // clears it again.
    m_report->setDestination(m_report.get()); // values are computed only during a run
    const auto idle = qScopeGuard([&] { m_report->setDestination(nullptr); });
    // Twice: once as the text is cut, once from the pieces.
    for (int i = 0; i < 2; ++i) {
        // Setting the value again on each turn makes the second calculation read the pieces cut
        // from the same text.
        field->setValue(text);
        QCOMPARE(field->CalculateValue(), expected);
    }
}

// Runs the tests with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
