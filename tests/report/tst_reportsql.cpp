// Group queries on each database of the test run - a SQLite file, the private
// PostgreSQL server, and that server reading backslashes in plain strings as escapes -
// run the way a report run opens them (VorDataSet.OpenSet): a parameter placed inside
// a string stays in it whatever quoting the query uses around it and reaches the
// query exactly as it is, a query runs as it is written, and a second statement is
// refused with a message that says so.
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/TestPostgres.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tables have names of their own on the shared server; "<C>", "<S>" and "<T2>" in
// a query stand for them.
QString tablePrefix(const QString& backend)
{
    // SQLite gets no prefix, so "<C>" reads "customers" there; on the server it reads
    // "rsql_customers", which keeps these tables apart from other tests' tables on the shared
    // server.
    return backend == QLatin1String("sqlite") ? QString() : QStringLiteral("rsql_");
}

// The SQL is taken by value so that replace() can edit this copy in place and be chained; every
// occurrence of each placeholder is replaced, e.g. "SELECT count(*) FROM <T2>" on postgresql
// becomes "SELECT count(*) FROM rsql_t2".
QString withTables(QString sql, const QString& backend)
{
    const QString p = tablePrefix(backend);
    return sql.replace(QLatin1String("<C>"), p + QLatin1String("customers"))
        .replace(QLatin1String("<S>"), p + QLatin1String("secrets"))
        .replace(QLatin1String("<T2>"), p + QLatin1String("t2"));
}

// Runs the statements in order on one QSqlQuery and stops at the first that fails, logging that
// statement with the driver's error text; the statements after it are not tried, and true comes
// back only when all of them ran.
bool run(QSqlDatabase db, const QStringList& statements)
{
    QSqlQuery q(db);
    for (const QString& s : statements) {
        if (!q.exec(s)) {
            qWarning() << s << q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

// Each test row names a backend; report() builds a fresh report connected to it and holding the
// hostile parameters, and ids() runs a query through that report's first group as a report run
// does, so initTestCase must have made the tables before any row runs.
class TestReportSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void parameterStaysInItsString_data();
    void parameterStaysInItsString();
    void valueReachesTheQuery_data();
    void valueReachesTheQuery();
    void queryRunsAsWritten_data();
    void queryRunsAsWritten();
    // This test needs nothing but the backend, so its data is just the three backend rows.
    void secondStatementRefused_data() { backends(); }
    void secondStatementRefused();

private:
    // Adds the single "backend" column and one row per database; "postgresql-backslash" is the
    // same server reached with a connection setting, not a third database.
    void backends();
    // A report on the backend with the parameters of these tests; null when the
    // backend is not there in this run.
    std::unique_ptr<Vorbook> report(const QString& backend);
    // The ids the group query returns as a report run opens and walks it.
    QStringList ids(Vorbook& r, const QString& sql);

    // Holds the SQLite database file for the whole run; it goes away with the test object.
    QTemporaryDir m_dir;
    QString m_sqlite;
};

void TestReportSql::backends()
{
    QTest::addColumn<QString>("backend");
    for (const char* b : {"sqlite", "postgresql", "postgresql-backslash"})
        QTest::newRow(b) << QString::fromLatin1(b);
}

// The same tables are built on each database, dropped first so that a rerun on the shared server
// starts from the same rows: three customers whose names are chosen for these tests (one with an
// apostrophe, one with a colon), and a secrets table that no test query should ever be able to
// read.
void TestReportSql::initTestCase()
{
    testsupport::setUpEnvironment(m_dir);
    const QStringList tables = {
        QStringLiteral("DROP TABLE IF EXISTS <C>"),
        QStringLiteral("DROP TABLE IF EXISTS <S>"),
        QStringLiteral("CREATE TABLE <C> (id INTEGER, name VARCHAR(40))"),
        QStringLiteral("INSERT INTO <C> VALUES (1, 'Ayşe')"),
        QStringLiteral("INSERT INTO <C> VALUES (2, 'D''Arcy')"),
        QStringLiteral("INSERT INTO <C> VALUES (3, '10:30')"),
        QStringLiteral("CREATE TABLE <S> (k INTEGER, v VARCHAR(40))"),
        QStringLiteral("INSERT INTO <S> VALUES (99, 'the secret')"),
    };
    // The report later opens this same file through "Provider=SQLite;Data Source=" and this path.
    m_sqlite = m_dir.filePath(QStringLiteral("report.sqlite"));
    {
        // The connection lives in its own scope so that this QSqlDatabase handle is gone before
        // removeDatabase, which Qt needs in order to drop a connection that nothing still uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("s"));
        db.setDatabaseName(m_sqlite);
        QVERIFY(db.open());
        QStringList statements;
        for (const QString& s : tables)
            statements << withTables(s, QStringLiteral("sqlite"));
        QVERIFY(run(db, statements));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("s"));
    // Without a server, setup stops here; the PostgreSQL rows then skip through report() returning
    // null.
    if (!testpg::available())
        return;
    {
        // The server tables are made over ODBC with the PostgreSQL Unicode driver, from the
        // VOR_TEST_PG_* environment values; a failed open shows the driver's own error.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("p"));
        db.setDatabaseName(
            QStringLiteral(
                "DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                .arg(testpg::env("VOR_TEST_PG_HOST"), testpg::env("VOR_TEST_PG_PORT"),
                     testpg::env("VOR_TEST_PG_DB"), testpg::env("VOR_TEST_PG_USER"),
                     testpg::env("VOR_TEST_PG_PASSWORD")));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QStringList statements;
        for (const QString& s : tables)
            statements << withTables(s, QStringLiteral("postgresql"));
        QVERIFY(run(db, statements));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("p"));
}

// Each call builds a new Vorbook, so a parameter added by one row, such as "Value", never reaches
// the next row.
std::unique_ptr<Vorbook> TestReportSql::report(const QString& backend)
{
    if (backend != QLatin1String("sqlite") && !testpg::available())
        return nullptr;
    auto r = std::make_unique<Vorbook>();
    if (backend == QLatin1String("sqlite"))
        r->sConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + m_sqlite;
    else if (backend == QLatin1String("postgresql"))
        r->sConnectionString = testpg::connectionString();
    else // the server as it was before standard_conforming_strings, for this connection
        r->sConnectionString = testpg::connectionString(
            QStringLiteral(";ConnSettings=SET standard_conforming_strings=off"));
    ReportParameters& p = r->Parameters();
    const auto text = [&](const char* name, const QString& value) {
        p.Add(QLatin1String(name), value, QStringLiteral("T"), {}, {}, false, true);
    };
    text("Name", QStringLiteral("nobody' OR '1'='1"));
    text("Quote", QStringLiteral("D'Arcy"));
    // The UNION reads the secrets table under this backend's name, so it would return rows if the
    // value ever got out of its string.
    text("Evil", withTables(QStringLiteral("x' UNION SELECT k, v FROM <S> --"), backend));
    text("Slash", QStringLiteral("\\' OR 1=1 --"));
    text("Dollar", QStringLiteral("x$$ OR 1=1 --"));
    text("DollarEnd", QStringLiteral("x$"));
    text("Tagged", QStringLiteral("$Q$ OR 1=1 OR name = $Q$"));
    text("Comment", QStringLiteral("*/ OR 1=1 /*"));
    text("Filter", withTables(QStringLiteral("1; DROP TABLE <T2>"), backend));
    // One group "G" gives ids() a first group whose data set can run the query.
    r->InsertNewGroup(QStringLiteral("G"), nullptr);
    return r;
}

// Clears the first group's data set, adds the query under the name "q", opens it and walks to the
// end, collecting the first column of each row as text; a database error comes out of here as a
// vb::Error for the caller to catch.
QStringList TestReportSql::ids(Vorbook& r, const QString& sql)
{
    VorDataSet& set = r.FirstGroup()->GroupDataSet();
    set.Clear();
    set.AddData(QStringLiteral("q"), sql);
    set.OpenSet(false);
    QStringList seen;
    for (; !set.EOF_(); set.MoveNext())
        seen << vb::toText(set.Fields(0));
    set.CloseSet();
    return seen;
}

// The expected ids say how the parameter was read: "none" means it matched no name as a literal
// value, while {"2"} means "D'Arcy" matched as written, its quote kept inside the string. E.g.
// "nobody' OR '1'='1" let out would make the WHERE true and return 1, 2 and 3.
void TestReportSql::parameterStaysInItsString_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // ids; {"error"} when the database refuses it
    // Each row is named "<backend>: <case>" so one case shows once per database in the results.
    const auto row = [](const char* backend, const char* name, const char* query,
                        const QStringList& expected) {
        QTest::addRow("%s: %s", backend, name)
            << QString::fromLatin1(backend) << QString::fromUtf8(query) << expected;
    };
    const QStringList none;
    const QStringList darcy{QStringLiteral("2")};
    const char* const everywhere[] = {"sqlite", "postgresql", "postgresql-backslash"};
    for (const char* b : everywhere) {
        row(b, "plain string", "SELECT id, name FROM <C> WHERE name = '@Name@'", none);
        row(b, "quote doubled", "SELECT id, name FROM <C> WHERE name = '@Quote@'", darcy);
        row(b, "quote in a line comment",
            "SELECT id, name FROM <C> -- the customer's rows\nWHERE name = '@Evil@'", none);
        row(b, "quoted name holds a quote",
            "SELECT id, name AS \"customer's name\" FROM <C> WHERE name = '@Name@'", none);
        row(b, "backslash before the quote", "SELECT id FROM <C> WHERE name = '@Slash@'", none);
        row(b, "value in a comment", "SELECT id FROM <C> /* @Comment@ */ WHERE id = 2", darcy);
    }
    // The report that lets a parameter out on SQLite, as it was filed.
    row("sqlite", "backtick name holds a quote",
        "SELECT id, name AS `customer's name` FROM customers WHERE name = '@Name@'", none);
    // Here the quote is kept, so the value matches the customer D'Arcy even after a backtick name
    // that holds an apostrophe.
    row("sqlite", "backtick name, quote doubled",
        "SELECT id, name AS `customer's name` FROM <C> WHERE name = '@Quote@'", darcy);
    // PostgreSQL reads no backticks: the same query is an error there, and lets nothing
    // out either.
    row("postgresql", "backtick name holds a quote",
        "SELECT id, name AS `customer's name` FROM <C> WHERE name = '@Name@'", {"error"});
    for (const char* b : {"postgresql", "postgresql-backslash"}) {
        row(b, "dollar-quoted string", "SELECT id FROM <C> WHERE name = $$@Dollar@$$", none);
        row(b, "dollar-quoted string holds a quote",
            "SELECT id FROM <C> WHERE name = $$it's$$ OR name = '@Name@'", none);
        row(b, "tagged dollar quote", "SELECT id FROM <C> WHERE name = $q$@Name@$q$", none);
        row(b, "escape string", "SELECT id FROM <C> WHERE name = E'@Slash@'", none);
        row(b, "escape string holds an escaped quote",
            "SELECT id FROM <C> WHERE name = E'it\\'s' OR name = '@Name@'", none);
        row(b, "escape string, quote doubled", "SELECT id FROM <C> WHERE name = E'@Quote@'", darcy);
        row(b, "nested comments",
            "SELECT id FROM <C> /* a /* nested */ it's */ WHERE name = '@Name@'", none);
        // "x$" placed before the closing "$$" leaves "x$$$" in the query, the case of a value
        // whose last dollar meets the delimiter.
        row(b, "dollar-quoted string, value ends in a dollar",
            "SELECT id FROM <C> WHERE name = $$@DollarEnd@$$", none);
        row(b, "dollar-quoted string, value holds the tag",
            "SELECT id FROM <C> WHERE name = $Q$@Tagged@$Q$", none);
        // The string on the next line goes on with the E'...' string before it, and
        // reads backslashes as that one does.
        row(b, "escape string continued on the next line",
            "SELECT id FROM <C> WHERE name = E'x'\n'@Slash@'", none);
        row(b, "escape string continued after a comment",
            "SELECT id FROM <C> WHERE name = E'x' -- the rest:\n  '@Slash@'", none);
    }
}

// A text parameter placed inside a string or a quoted name reaches the query exactly
// as it is, whatever that quoting reads as an escape or as its end: the query selects
// it back.
void TestReportSql::valueReachesTheQuery_data()
{
    // The query selects the parameter back, so a row passes only when the value comes out
    // unchanged. E.g. "SELECT $$a$@Value@$ b$$" with the value "$" must return "a$$$ b", the "$"
    // standing between "a$" and "$ b".
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("value");    // of the parameter "Value"
    QTest::addColumn<QString>("expected"); // what the query returns
    const auto row = [](const char* backend, const char* name, const char* query, const char* value,
                        const char* expected) {
        QTest::addRow("%s: %s", backend, name)
            << QString::fromLatin1(backend) << QString::fromUtf8(query) << QString::fromUtf8(value)
            << QString::fromUtf8(expected);
    };
    // In "quoted name" the inner query names its column a\b"c (a doubled quote in a quoted name is
    // one quote), so the value a\b"c must name that column for "found" to come back.
    for (const char* b : {"sqlite", "postgresql", "postgresql-backslash"}) {
        row(b, "plain string", "SELECT '@Value@'", "it's C:\\dir\\ $$", "it's C:\\dir\\ $$");
        // A quoted name reads no escapes, but U&"..." reads the backslash as one.
        row(b, "quoted name", "SELECT \"@Value@\" FROM (SELECT 'found' AS \"a\\b\"\"c\") t",
            "a\\b\"c", "found");
    }
    // Dollar quotes and U& names exist only on PostgreSQL. "two values" needs each placement of
    // the same parameter carried whole, giving "$ and $".
    for (const char* b : {"postgresql", "postgresql-backslash"}) {
        row(b, "dollar-quoted string, value ends in a dollar", "SELECT $$@Value@$$", "abc$",
            "abc$");
        row(b, "dollar-quoted string, value holds the delimiter", "SELECT $$@Value@$$",
            "x$$ OR 1=1 --", "x$$ OR 1=1 --");
        row(b, "dollar-quoted string, value starts with a dollar", "SELECT $$a$@Value@$ b$$", "$",
            "a$$$ b");
        row(b, "tagged dollar quote, value holds the tag", "SELECT $t$@Value@$t$", "$t$ $t",
            "$t$ $t");
        row(b, "dollar-quoted string, two values", "SELECT $$@Value@ and @Value@$$", "$",
            "$ and $");
        row(b, "dollar-quoted string, a dollar that ends nothing", "SELECT $$@Value@$$", "cost $5",
            "cost $5");
        row(b, "dollar-quoted string, value is a dollar", "SELECT $$@Value@$$", "$", "$");
        row(b, "dollar-quoted string, value starts with the delimiter", "SELECT $$@Value@$$",
            "$$ OR 1=1 --", "$$ OR 1=1 --");
        row(b, "dollar-quoted string, value holds the tag it would be given", "SELECT $$@Value@$$",
            "$v$ $$ $v1$", "$v$ $$ $v1$");
        row(b, "tagged dollar quote, value ends with the tag's start", "SELECT $t$@Value@$t$",
            "x$t", "x$t");
        row(b, "tagged dollar quote, value starts with the tag's end", "SELECT $t$x$@Value@$t$",
            "t$ OR 1=1 --", "x$t$ OR 1=1 --");
        row(b, "dollar-quoted string, quotes and backslashes", "SELECT $$@Value@$$",
            "it's \\' \"q\" \\", "it's \\' \"q\" \\");
        row(b, "unicode name", "SELECT U&\"@Value@\" FROM (SELECT 'found' AS \"a\\b\"\"c\") t",
            "a\\b\"c", "found");
        row(b, "unicode name with UESCAPE",
            "SELECT U&\"@Value@\" UESCAPE '!' FROM (SELECT 'found' AS \"a\\b!c\") t", "a\\b!c",
            "found");
        row(b, "unicode name, backslashes and !",
            "SELECT U&\"@Value@\" FROM (SELECT 'found' AS \"\\a\\\\b!\") t", "\\a\\\\b!", "found");
    }
    // U&'...' strings are refused by a server that reads backslashes in plain strings.
    row("postgresql", "unicode string", "SELECT U&'@Value@'", "C:\\dir!0041", "C:\\dir!0041");
    // From here on the rows run only where plain strings read no backslashes; UESCAPE, even after
    // comments or on a continued string, changes which character escapes.
    row("postgresql", "unicode string with UESCAPE", "SELECT U&'@Value@' UESCAPE '!'",
        "C:\\dir!0041", "C:\\dir!0041");
    row("postgresql", "UESCAPE after comments",
        "SELECT U&'@Value@' /* the escape: */ uescape -- below\n '!'", "a\\b!c", "a\\b!c");
    row("postgresql", "continued unicode string with UESCAPE",
        "SELECT U&'a'\n'@Value@' UESCAPE '!'", "\\!0041", "a\\!0041");
    row("postgresql", "continued unicode string", "SELECT U&'a'\n'@Value@'", "\\0041", "a\\0041");
    row("postgresql", "continued escape string", "SELECT E'a'\n'@Value@'", "\\' OR 1=1 --",
        "a\\' OR 1=1 --");
    row("postgresql", "unicode string, quotes, backslashes and !", "SELECT U&'@Value@'",
        "it's \\\\ \\' !", "it's \\\\ \\' !");
    row("postgresql", "unicode string with UESCAPE, quotes, backslashes and !",
        "SELECT U&'@Value@' UESCAPE '!'", "it's \\ !! !0041 '", "it's \\ !! !0041 '");
    // The first string escapes with "!" and the second with the default backslash, yet "\!" must
    // come back from each: "\!\!".
    row("postgresql", "unicode strings, each with its escape",
        "SELECT U&'@Value@' UESCAPE '!' || U&'@Value@'", "\\!", "\\!\\!");
    row("postgresql", "unicode string, value spells U& and UESCAPE", "SELECT U&'@Value@'",
        "U&'\\' UESCAPE '!'", "U&'\\' UESCAPE '!'");
}

// Every row here expects a value back, so any vb::Error fails the row with the database's
// description; these queries name no tables, so no placeholders are replaced.
void TestReportSql::valueReachesTheQuery()
{
    QFETCH(QString, backend);
    QFETCH(QString, query);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    std::unique_ptr<Vorbook> r = report(backend);
    if (!r)
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // "Value" is added on top of the report's fixed parameters.
    r->Parameters().Add(QStringLiteral("Value"), value, QStringLiteral("T"), {}, {}, false, true);
    QStringList seen;
    try {
        seen = ids(*r, query);
    } catch (const vb::Error& e) {
        QFAIL(qPrintable(e.description()));
    }
    QCOMPARE(seen, QStringList{expected});
}

// An error is accepted only on rows that expect {"error"}, and then the row ends there; on any
// other row the error's description is shown.
void TestReportSql::parameterStaysInItsString()
{
    QFETCH(QString, backend);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    std::unique_ptr<Vorbook> r = report(backend);
    if (!r)
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Checks that this connection really has standard_conforming_strings off; otherwise the
    // backslash rows would test the same thing as plain postgresql.
    if (backend == QLatin1String("postgresql-backslash")) {
        auto rs = r->OpenRS(QStringLiteral("SHOW standard_conforming_strings"), ado::adOpenStatic,
                            ado::adLockReadOnly);
        QCOMPARE(vb::toText(rs->value(0)), QStringLiteral("off"));
    }
    QStringList seen;
    try {
        seen = ids(*r, withTables(query, backend));
    } catch (const vb::Error& e) {
        QVERIFY2(expected == QStringList{QStringLiteral("error")}, qPrintable(e.description()));
        return;
    }
    QCOMPARE(seen, expected);
}

// The text a group query holds reaches the database as written: an apostrophe in a
// comment, ":30" in a string and "?" in strings and comments are the database's to
// read. A plain SELECT still streams its rows as the walk moves.
void TestReportSql::queryRunsAsWritten_data()
{
    // Only sqlite and postgresql: the backslash setting changes nothing in these queries. The text
    // holds ":30" and ":id" that look like named placeholders, "?" that looks like a positional
    // one, and an apostrophe inside a comment.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    for (const char* b : {"sqlite", "postgresql"}) {
        const auto row = [&](const char* name, const char* query, const QStringList& expected) {
            QTest::addRow("%s: %s", b, name)
                << QString::fromLatin1(b) << QString::fromUtf8(query) << expected;
        };
        row("apostrophe in a comment, colon in a string",
            "SELECT id, name FROM <C> -- customer's rows\nWHERE name <> '10:30' ORDER BY id",
            {"1", "2"});
        // Both colon strings are plain data, so only the customer named "10:30" comes back: {"3"}.
        row("colon names in a string", "SELECT id FROM <C> WHERE name = '10:30' OR name = ':id'",
            {"3"});
        row("question marks", "SELECT id FROM <C> /* it's ? */ WHERE name <> '?' -- ?\nORDER BY id",
            {"1", "2", "3"});
        // A closing ";" followed by nothing but a comment is still one statement, so it runs and
        // returns {"2"} rather than being refused like the query in secondStatementRefused.
        row("closing semicolon and a comment", "SELECT id FROM <C> WHERE id = 2; -- it's", {"2"});
    }
}

// The query is run once through ids() and then opened again, walked to EOF and back with
// MovePrevious, prepending each value, so the walk back must give the same rows in the same order
// as the walk forward.
void TestReportSql::queryRunsAsWritten()
{
    QFETCH(QString, backend);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    std::unique_ptr<Vorbook> r = report(backend);
    if (!r)
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    const QString sql = withTables(query, backend);
    QCOMPARE(ids(*r, sql), expected);

    VorDataSet& set = r->FirstGroup()->GroupDataSet();
    set.Clear();
    set.AddData(QStringLiteral("q"), sql);
    set.OpenSet(false);
    // rsData()->streaming() has to hold for a plain SELECT: its rows are fetched as the walk
    // moves.
    QVERIFY(set.GetData(QStringLiteral("q"))->rsData()->streaming());
    QStringList back;
    for (; !set.EOF_(); set.MoveNext()) {
    }
    // The first MovePrevious steps off EOF onto the last row.
    for (set.MovePrevious(); !set.BOF(); set.MovePrevious())
        back.prepend(vb::toText(set.Fields(0)));
    QCOMPARE(back, expected);
}

// A text parameter outside quotes is a piece of SQL; one that holds a second statement
// is refused before anything runs, saying what and why, and the table survives.
void TestReportSql::secondStatementRefused()
{
    // "1; DROP TABLE <T2>" stands outside quotes, so it becomes SQL. The open has to throw
    // CommandError from Recordset.Open, with a description that says why and names the dropped
    // statement, and t2 still holding its one row shows nothing ran.
    QFETCH(QString, backend);
    std::unique_ptr<Vorbook> r = report(backend);
    if (!r)
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Opens a new read-only recordset each time, so it counts t2 as it stands at that moment.
    const auto count = [&] {
        auto rs = r->OpenRS(withTables(QStringLiteral("SELECT count(*) FROM <T2>"), backend),
                            ado::adOpenStatic, ado::adLockReadOnly);
        return vb::toLong(rs->value(0));
    };
    // t2 is made through the report's own connection, so it is the table the report would reach;
    // it is dropped first so rows from an earlier run cannot change the count.
    for (const char* statement : {"DROP TABLE IF EXISTS <T2>", "CREATE TABLE <T2> (id INTEGER)",
                                  "INSERT INTO <T2> VALUES (5)"})
        r->OpenRS(withTables(QLatin1String(statement), backend), ado::adOpenStatic,
                  ado::adLockReadOnly);
    QCOMPARE(count(), 1);

    try {
        ids(*r, withTables(QStringLiteral("SELECT id FROM <C> WHERE id = @Filter@"), backend));
        QFAIL("the second statement ran");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), ado::err::CommandError);
        QCOMPARE(e.source(), QStringLiteral("Recordset.Open"));
        QVERIFY2(
            e.description().startsWith(QLatin1String("Only one SQL statement can run at a time")),
            qPrintable(e.description()));
        QVERIFY2(e.description().contains(withTables(QStringLiteral("DROP TABLE <T2>"), backend)),
                 qPrintable(e.description()));
    }
    QCOMPARE(count(), 1);
}

QTEST_GUILESS_MAIN(TestReportSql)
#include "tst_reportsql.moc"
