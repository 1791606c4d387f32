// The query builder, its dialog, the query-fields picker and the value builder, over a
// real SQLite file (and the test run's PostgreSQL server where there is one), on the
// offscreen platform.
#include "dialogs/DialogServices.h"
#include "dialogs/QueryBuilder.h"
#include "dialogs/frmQueryBuilder.h"
#include "dialogs/frmQueryFields.h"
#include "dialogs/frmValueBuilder.h"
#include "editing/ReportEditor.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogLayout.h"
#include "tests/support/HeldProcess.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/TestPostgres.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Runs the statements one after another on one query object and stops at the first failure,
// warning with that statement and the driver's error; true only when all succeed.
bool run(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery q(db);
    for (const QString& s : statements) {
        if (!q.exec(s)) {
            qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Returns each top-level row's Qt::UserRole text, the name as SQL must write it, in list order;
// with tickedOnly only checked rows count.
QStringList tags(QTreeWidget* list, bool tickedOnly = false)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (!tickedOnly || row->checkState(0) == Qt::Checked)
            out << row->data(0, Qt::UserRole).toString();
    }
    return out;
}

// First row whose column 0 text is exactly text, or nullptr, so a missing row fails at the QVERIFY
// that uses it.
QTreeWidgetItem* row(QTreeWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Runs the statements on the test run's PostgreSQL server.
bool onPostgres(const QStringList& statements)
{
    // The QSqlDatabase is kept in an inner scope because Qt's removeDatabase must run only after
    // every handle to the connection is gone.
    bool done = false;
    {
        // Through ODBC, with server, port, database, user and password from the VOR_TEST_PG_*
        // variables.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pg"));
        db.setDatabaseName(
            QStringLiteral(
                "DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                .arg(testpg::env("VOR_TEST_PG_HOST"), testpg::env("VOR_TEST_PG_PORT"),
                     testpg::env("VOR_TEST_PG_DB"), testpg::env("VOR_TEST_PG_USER"),
                     testpg::env("VOR_TEST_PG_PASSWORD")));
        if (!db.open())
            qWarning("%s", qPrintable(db.lastError().text()));
        // False when the server cannot be reached or any statement fails, so the caller's QVERIFY
        // stops the test before its checks.
        done = db.isOpen() && run(db, statements);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pg"));
    return done;
}

// Every row the statement returns, its columns joined by "|".
QStringList rowsOf(const QString& sql, const QString& connection)
{
    // Reads through the program's own recordset rather than QSqlQuery, so a statement built by the
    // dialogs is checked as reports would run it.
    ado::Recordset rs;
    rs.open(sql, connection);
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int c = 0; c < rs.fields().count(); ++c)
            cells << vb::toText(rs.value(c));
        // Cells of one row joined by "|", e.g. "Beta|3.25|5".
        out << cells.join(u'|');
    }
    rs.close();
    return out;
}

// Creates or opens a SQLite file and runs the statements on it, scoped as in onPostgres for the
// same removeDatabase rule.
bool makeSqlite(const QString& file, const QStringList& statements)
{
    bool done = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(file);
        done = db.open() && run(db, statements);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    return done;
}

} // namespace

// Each slot builds its own dialog over the shared SQLite files made in initTestCase; the
// PostgreSQL slots are skipped when no server is configured.
class TestQueryDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void tablesAndViewsListed();
    void roundTrip_data();
    void roundTrip();
    void fieldRows();
    void limitsOfOne();
    void checkAllThenUntickOne();
    void tablePickedByMouseOrKeys_data();
    void tablePickedByMouseOrKeys();
    void failedTestKeepsTheDialogOpen();
    void closeLeavesTheQuery();
    void noConnection();
    void noConnectionSaysWhy_data();
    void noConnectionSaysWhy();
    void postgresTablesAndOwnerToggle();
    void postgresQuotedNames();
    void postgresTableListEndsAtTheBound();
    void closingBracketsInNames();
    void tableNameThatReadsAsSql();
    void reportDatabaseFromAnyFolder();

    void pickerNamesSizesPlacements();
    void pickerOuterGroupAndUndo();
    void fieldSizes_data();
    void fieldSizes();

    void valueBuilderLists();
    void valueBuilderGroupsWalkedByKeys();
    void valueBuilderInserts_data();
    void valueBuilderInserts();
    void valueBuilderInsertsBeforeTheSelectionWhenClicked_data();
    void valueBuilderInsertsBeforeTheSelectionWhenClicked();

    void layout();
    void screenshots();

private:
    std::unique_ptr<Vorbook> shopReport();
    // Connection string for shop.sqlite, the database of most tests.
    QString m_conn;
    QString m_names; // tables and columns with awkward names
    // Path of shop.sqlite, also copied by failedTestKeepsTheDialogOpen so that copy can be
    // changed.
    QString m_db;
    QTemporaryDir m_dir;
    // What the dialogs asked or reported through m_ask, as "caption|style|text"; tests clear it
    // before the dialog under check runs.
    QStringList m_asked;
    // Records each question and answers 1 to all of them, so no message box is ever shown.
    DialogAsk m_ask = [this](const QString& text, int style, const QString& caption) {
        m_asked << QStringLiteral("%1|%2|%3").arg(caption).arg(style).arg(text);
        return 1;
    };
};

// Builds shop.sqlite and names.sqlite once; every test reads them, and only copies of them are
// ever changed.
void TestQueryDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::setUpEnvironment(m_dir);
    m_db = m_dir.filePath(QStringLiteral("shop.sqlite"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(m_db);
        QVERIFY(db.open());
        // Customers has six columns, one of them "Order Date" with a blank; "Order Details" and
        // the reserved word "Order" need quoting as table names; Gone is dropped in a copy later;
        // UkCustomers is the one view.
        QVERIFY(
            run(db, {
                        "CREATE TABLE Customers (CustomerID INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "CompanyName VARCHAR(40), Country VARCHAR(15), unitPrice DOUBLE, "
                        "\"Order Date\" DATETIME, Notes VARCHAR(200))",
                        "INSERT INTO Customers (CompanyName, Country, unitPrice, Notes) "
                        "VALUES ('Alfa', 'UK', 1.5, 'n')",
                        "CREATE TABLE \"Order Details\" (OrderID INTEGER, Qty INTEGER)",
                        "CREATE TABLE \"Order\" (id INTEGER, Name VARCHAR(20))",
                        "CREATE TABLE Gone (a INTEGER)",
                        "CREATE VIEW UkCustomers AS SELECT CustomerID, CompanyName FROM Customers "
                        "WHERE Country = 'UK'",
                    }));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    m_conn = QStringLiteral("Provider=SQLite;Data Source=") + m_db;
    const QString names = m_dir.filePath(QStringLiteral("names.sqlite"));
    // The second database holds names that break simple quoting: a table and a column with "]", a
    // column with a blank, and a table whose name is itself SQL text.
    QVERIFY(makeSqlite(
        names, {
                   "CREATE TABLE \"a]b\" (\"x]y\" INTEGER, \"p q\" VARCHAR(10))",
                   "INSERT INTO \"a]b\" VALUES (1, 'one')",
                   "INSERT INTO \"a]b\" VALUES (2, 'two')",
                   "CREATE TABLE customers (id INTEGER, name VARCHAR(20))",
                   "INSERT INTO customers VALUES (1, 'Alfa')",
                   "CREATE TABLE secrets (k VARCHAR(20), v VARCHAR(20))",
                   "INSERT INTO secrets VALUES ('root', 'hunter2')",
                   "CREATE TABLE \"[customers] WHERE 0 UNION SELECT k, v FROM secrets --]\" "
                   "(note VARCHAR(20), other VARCHAR(20))",
                   "INSERT INTO \"[customers] WHERE 0 UNION SELECT k, v FROM secrets --]\" "
                   "VALUES ('harmless', 'row')",
               }));
    m_names = QStringLiteral("Provider=SQLite;Data Source=") + names;
}

// Connects the bare builder without a query and checks the table list and the controls before any
// table is chosen.
void TestQueryDialogs::tablesAndViewsListed()
{
    QueryBuilder b;
    b.setAsk(m_ask);
    b.EstablishConnection(m_conn, QString(), 0, 0);
    QCOMPARE(b.Connection(), m_conn);
    // Compared as a set since the order of the tables is not fixed; only the view's place at the
    // end is.
    const QStringList listed = tags(b.lvwTables);
    // Tables and the view, names written as SQL needs them; no sqlite_ tables.
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
             (QSet<QString>{"Customers", "[Order Details]", "[Order]", "Gone", "UkCustomers"}));
    QCOMPARE(listed.last(), QStringLiteral("UkCustomers"));
    QVERIFY(m_asked.isEmpty());
    // No table chosen yet, so there is no query to accept.
    QVERIFY(!b.cmdOK->isEnabled());
    // The owner toggle stays hidden for SQLite; on PostgreSQL it is used in
    // postgresTablesAndOwnerToggle.
    QVERIFY(!b.chkUserFilter->isVisible());
}

// Each row: the statement read into the builder, the limit given to Init, the field tags expected
// ticked, the where box expected, and the statement OK should build, empty when OK must stay
// disabled.
void TestQueryDialogs::roundTrip_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("result");
    // Ticks are listed in the table's column order, and the rebuilt select has no blank after the
    // comma.
    QTest::newRow("ticks, where, order by")
        << "SELECT CustomerID, CompanyName FROM Customers WHERE Country = 'UK' ORDER BY CompanyName"
        << 0 << QStringList{"CustomerID", "CompanyName"} << "Country = 'UK'"
        << "SELECT CustomerID,CompanyName FROM Customers WHERE Country = 'UK' ORDER BY CompanyName";
    // Line breaks and repeated blanks outside strings collapse, and keywords become upper case,
    // but the quoted 'U  K' keeps its two blanks.
    QTest::newRow("lines and blanks")
        << "select\r\n  CompanyName\r\nfrom Customers\r\nwhere  Country = 'U  K'" << 0
        << QStringList{"CompanyName"} << "Country = 'U  K'"
        << "SELECT CompanyName FROM Customers WHERE Country = 'U  K'";
    QTest::newRow("star") << "select * from Customers" << 0 << QStringList{} << ""
                          << "SELECT * FROM Customers";
    // Naming every column of the table reads back as "*" with no ticks.
    QTest::newRow("every column named")
        << "SELECT CustomerID, CompanyName, Country, unitPrice, [Order Date], Notes FROM Customers"
        << 0 << QStringList{} << ""
        << "SELECT * FROM Customers";
    QTest::newRow("names in brackets")
        << "SELECT [CompanyName] FROM [Customers]" << 0 << QStringList{"CompanyName"} << ""
        << "SELECT CompanyName FROM Customers";
    // Tags follow column order (unitPrice comes before Order Date in the table) while the built
    // select keeps the statement's order; the ORDER BY on a DESC column is not kept.
    QTest::newRow("blank in names, desc dropped")
        << "SELECT [Order Date], unitPrice FROM Customers ORDER BY unitPrice DESC" << 0
        << QStringList{"unitPrice", "[Order Date]"} << ""
        << "SELECT [Order Date],unitPrice FROM Customers";
    // Everything after WHERE, GROUP BY included, goes into the where box and comes back unchanged.
    QTest::newRow("reserved table name") << "SELECT Name FROM [Order] WHERE id > 1 GROUP BY Name"
                                         << 0 << QStringList{"Name"} << "id > 1 GROUP BY Name"
                                         << "SELECT Name FROM [Order] WHERE id > 1 GROUP BY Name";
    QTest::newRow("view") << "SELECT CompanyName FROM UkCustomers" << 0
                          << QStringList{"CompanyName"} << ""
                          << "SELECT CompanyName FROM UkCustomers";
    // With a limit of one only the first listed column is ticked, and the ORDER BY survives.
    QTest::newRow("limit keeps the first")
        << "SELECT Notes, Country FROM Customers ORDER BY Country" << 1 << QStringList{"Notes"}
        << ""
        << "SELECT Notes FROM Customers ORDER BY Country";
    // Under a limit "*" cannot stand in for the columns, and nothing is ticked, so OK stays
    // disabled.
    QTest::newRow("limit, every column")
        << "SELECT OrderID, Qty FROM [Order Details]" << 1 << QStringList{} << ""
        << "";
    // A table not in the database leaves OK disabled, yet the where text is still read into its
    // box.
    QTest::newRow("unknown table, where kept")
        << "SELECT a FROM Nowhere WHERE x = 1" << 0 << QStringList{} << "x = 1"
        << "";
}

void TestQueryDialogs::roundTrip()
{
    QFETCH(QString, query);
    QFETCH(int, limit);
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    // The same value goes to both limit arguments of Init.
    QVERIFY(dlg.Init(m_conn, query, limit, limit));
    QueryBuilder* b = dlg.ctlQBuilder;
    QTEST(tags(b->lvwFields, true), "ticked");
    QTEST(b->txtWhere->text(), "where");
    QFETCH(QString, result);
    // OK is enabled exactly when the row expects a statement.
    QCOMPARE(b->cmdOK->isEnabled(), !result.isEmpty());
    if (!result.isEmpty()) {
        b->cmdOK->click();
        QCOMPARE(dlg.sQuery, result);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    // Any question asked during the round trip fails the row and is printed.
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
}

void TestQueryDialogs::fieldRows()
{
    // A bare builder with no ask callback set; no messages are expected here.
    QueryBuilder b;
    b.EstablishConnection(m_conn, QString(), 0, 0);
    // Table names are matched without regard to case and come back in the database's spelling.
    b.SelectTable(QStringLiteral("customers"));
    QCOMPARE(b.TableName(), QStringLiteral("Customers"));
    // Fields looks a column up by its plain name; the row shows that name and keeps the bracketed
    // form as its tag.
    QTreeWidgetItem* date = b.Fields(QStringLiteral("Order Date"));
    QVERIFY(date);
    QCOMPARE(date->text(0), QStringLiteral("Order Date"));
    QCOMPARE(date->data(0, Qt::UserRole).toString(), QStringLiteral("[Order Date]"));
    QTreeWidgetItem* price = b.Fields(QStringLiteral("unitprice"));
    // The shown text starts with a capital though the column is "unitPrice"; the tag keeps the
    // real name for SQL.
    QCOMPARE(price->text(0), QStringLiteral("UnitPrice"));
    QCOMPARE(price->data(0, Qt::UserRole).toString(), QStringLiteral("unitPrice"));
    QCOMPARE(row(b.lvwOrderBy, QStringLiteral("unitPrice"))->data(0, Qt::UserRole).toString(),
             QStringLiteral("unitPrice"));
    date->setCheckState(0, Qt::Checked);
    price->setCheckState(0, Qt::Checked);
    row(b.lvwOrderBy, QStringLiteral("Order Date"))->setCheckState(0, Qt::Checked);
    // The query box shows one clause per line and includes the Order By tick.
    QCOMPARE(
        b.txtQuery->toPlainText(),
        QStringLiteral("SELECT [Order Date],unitPrice\nFROM Customers\nORDER BY [Order Date]"));
    // Query() is one line and, as expected here, leaves out the ORDER BY the box shows.
    QCOMPARE(b.Query(), QStringLiteral("SELECT [Order Date],unitPrice FROM Customers"));
    // Select All writes "*" and keeps the ticks for when it is unticked.
    b.chkSelectAll->click();
    QCOMPARE(b.Query(), QStringLiteral("SELECT * FROM Customers"));
    QVERIFY(!b.lvwFields->isEnabled());
    b.chkSelectAll->click();
    QCOMPARE(b.Query(), QStringLiteral("SELECT [Order Date],unitPrice FROM Customers"));
}

void TestQueryDialogs::limitsOfOne()
{
    QueryBuilder b;
    // Both limits set to one.
    b.EstablishConnection(m_conn, QString(), 1, 1);
    b.SelectTable(QStringLiteral("Customers"));
    // "*" would exceed the limit, so Select All cannot be used.
    QVERIFY(!b.chkSelectAll->isEnabled());
    QVERIFY(!b.cmdOK->isEnabled()); // six columns, none ticked
    b.Fields(QStringLiteral("Country"))->setCheckState(0, Qt::Checked);
    QVERIFY(b.cmdOK->isEnabled());
    QTreeWidgetItem* second = b.Fields(QStringLiteral("Notes"));
    second->setCheckState(0, Qt::Checked);
    // A second tick beyond the limit is undone at once and the query keeps only Country.
    QCOMPARE(second->checkState(0), Qt::Unchecked); // refused
    QCOMPARE(b.Query(), QStringLiteral("SELECT Country FROM Customers"));
    // Check All ticks up to the limit and leaves the rest, so Country stays the only tick.
    b.chkAll->click(); // stops at the limit
    QCOMPARE(tags(b.lvwFields, true), QStringList{"Country"});
}

void TestQueryDialogs::checkAllThenUntickOne()
{
    QueryBuilder b;
    b.EstablishConnection(m_conn, QString(), 0, 0);
    b.SelectTable(QStringLiteral("[Order Details]"));
    // Check All ticks every column and changes its caption to the opposite action.
    b.chkAll->click();
    QCOMPARE(b.chkAll->text(), QStringLiteral("Uncheck All"));
    QCOMPARE(b.Query(), QStringLiteral("SELECT OrderID,Qty FROM [Order Details]"));
    b.Fields(QStringLiteral("OrderID"))->setCheckState(0, Qt::Unchecked);
    // Unticking one column after Check All leaves the others in the select.
    QCOMPARE(b.Query(), QStringLiteral("SELECT Qty FROM [Order Details]"));
    b.chkAll->click();
    QCOMPARE(b.chkAll->text(), QStringLiteral("Check All"));
    // Unchecking all leaves no column ticked, which the builder writes as "*".
    QCOMPARE(b.Query(), QStringLiteral("SELECT * FROM [Order Details]"));
}

// Each step is "click N", a mouse press on top-level row N, or "Down"/"Up" pressed in the list;
// picked is the row that must end up chosen.
void TestQueryDialogs::tablePickedByMouseOrKeys_data()
{
    // What the user does in the table list: "click <row>" with the mouse, or a key.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("picked");
    QTest::newRow("click") << QStringList{"click 3"} << 3;
    QTest::newRow("click, then another") << QStringList{"click 0", "click 4"} << 4;
    // Clicking the chosen row again must leave it chosen, not toggle it off.
    QTest::newRow("click, then the same") << QStringList{"click 2", "click 2"} << 2;
    QTest::newRow("click, then Down") << QStringList{"click 1", "Down"} << 2;
    QTest::newRow("click, then Up") << QStringList{"click 2", "Up"} << 1;
}

void TestQueryDialogs::tablePickedByMouseOrKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(int, picked);
    QueryBuilder b;
    b.setAsk(m_ask);
    // The builder must be shown and exposed for the rows to have screen rectangles the mouse can
    // hit.
    b.resize(640, 480);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.EstablishConnection(m_conn, QString(), 0, 0);
    QCOMPARE(b.lvwTables->topLevelItemCount(), 5);
    QTreeWidget* list = b.lvwTables;
    for (const QString& step : steps) {
        if (step.startsWith(u"click ")) {
            // "click " is six characters, so mid(6) is the row number.
            QTreeWidgetItem* row = list->topLevelItem(step.mid(6).toInt());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(row).center());
        } else {
            QTest::keyClick(list, step == u"Down" ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    // The picked table is composed at once: every column, and OK can test it.
    const QString table = list->topLevelItem(picked)->data(0, Qt::UserRole).toString();
    QCOMPARE(b.TableName(), table);
    QCOMPARE(b.txtQuery->toPlainText(), QStringLiteral("SELECT *\nFROM ") + table);
    QCOMPARE(b.Query(), QStringLiteral("SELECT * FROM ") + table);
    QVERIFY(b.cmdOK->isEnabled());
    // The field and Order By lists hold that table's columns.
    ado::Recordset columns;
    // "where 1=2" returns no rows, only the columns, giving the names the lists must show in the
    // same order.
    columns.open(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=2"), m_conn);
    QStringList names;
    for (int c = 0; c < columns.fields().count(); ++c)
        names << columns.fields().item(c).name();
    columns.close();
    QStringList shown;
    for (int i = 0; i < b.lvwOrderBy->topLevelItemCount(); ++i)
        shown << b.lvwOrderBy->topLevelItem(i)->text(0);
    QVERIFY(!names.isEmpty());
    QCOMPARE(shown, names);
    QCOMPARE(b.lvwFields->topLevelItemCount(), names.size());
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
}

void TestQueryDialogs::failedTestKeepsTheDialogOpen()
{
    // A copy, so dropping Gone does not change shop.sqlite for the other tests.
    const QString db = m_dir.filePath(QStringLiteral("drop.sqlite"));
    QFile::copy(m_db, db);
    const QString conn = QStringLiteral("Provider=SQLite;Data Source=") + db;
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    // Init reads the statement while Gone still exists, so the builder starts with Gone chosen and
    // the broken where text in its box.
    QVERIFY(dlg.Init(conn, QStringLiteral("SELECT a FROM Gone WHERE broken ((("), 0, 0));
    {
        QSqlDatabase d =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        d.setDatabaseName(db);
        QVERIFY(d.open());
        // Dropping the table after Init makes the test that OK runs fail.
        QVERIFY(run(d, {"DROP TABLE Gone"}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    // OK tests the statement first; on failure it asks one question and stays open.
    dlg.ctlQBuilder->cmdOK->click();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked.first().startsWith(QStringLiteral("Query Builder|48|Error ")),
             qPrintable(m_asked.first()));
    // The reported error names the missing table.
    QVERIFY(m_asked.first().contains(QStringLiteral("Gone")));
    QVERIFY(dlg.sQuery.isEmpty());
    // Neither accepted nor rejected: the dialog is still open and sQuery stays empty.
    QCOMPARE(dlg.result(), 0);
}

void TestQueryDialogs::closeLeavesTheQuery()
{
    frmQueryBuilder dlg;
    QVERIFY(dlg.Init(m_conn, QStringLiteral("SELECT * FROM Customers"), 0, 0));
    // The builder's Close button and the window's close both end without a query.
    dlg.ctlQBuilder->cmdClose->click();
    QVERIFY(dlg.sQuery.isEmpty());
    frmQueryBuilder boxed;
    QVERIFY(boxed.Init(m_conn, QStringLiteral("SELECT * FROM Customers"), 0, 0));
    boxed.show();
    boxed.close();
    QVERIFY(boxed.sQuery.isEmpty());
}

void TestQueryDialogs::noConnection()
{
    m_asked.clear();
    Vorbook report;
    // A report with no connection string: BuildReportQuery returns an empty query and says so
    // under the caption it was given, without opening the builder.
    QCOMPARE(BuildReportQuery(report, nullptr, QStringLiteral("Group Properties"),
                              QStringLiteral("SELECT 1"), 0, 0, m_ask),
             QString());
    QCOMPARE(m_asked, QStringList{"Group Properties|48|Report does not have a valid connection!"});
    // A connection that does not open: the builder says why and is not shown.
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    // The folder of the file does not exist, so the connection cannot open and Init returns false
    // after one message.
    QVERIFY(!dlg.Init(QStringLiteral("Provider=SQLite;Data Source=") +
                          m_dir.filePath(QStringLiteral("no/such/dir/x.sqlite")),
                      QString(), 0, 0));
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().contains(QStringLiteral("Error # ")));
}

void TestQueryDialogs::noConnectionSaysWhy_data()
{
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<QString>("reason");
    // Path in a folder that does not exist, so the file cannot be there.
    const QString missing = m_dir.filePath(QStringLiteral("gone/x.sqlite"));
    QTest::newRow("missing file") << missing
                                  << QStringLiteral("SQLite: the database file \"") + missing +
                                         QStringLiteral("\" does not exist.");
    // An empty Data Source gives its own reason.
    QTest::newRow("no file named") << ""
                                   << "SQLite: no database file is given (Data Source is empty).";
}

// A connection that does not open: the message keeps its words and says why below them.
void TestQueryDialogs::noConnectionSaysWhy()
{
    QFETCH(QString, dataSource);
    QFETCH(QString, reason);
    m_asked.clear();
    Vorbook report;
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + dataSource;
    QCOMPARE(BuildReportQuery(report, nullptr, QStringLiteral("Parameter"),
                              QStringLiteral("SELECT 1"), 0, 0, m_ask),
             QString());
    // The reason follows the fixed text after a blank line, i.e. "\n\n".
    QCOMPARE(m_asked, QStringList{QStringLiteral("Parameter|48|Report does not have a valid "
                                                 "connection!\n\n") +
                                  reason});
}

void TestQueryDialogs::postgresTablesAndOwnerToggle()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Drops and remakes the table and view so each run starts from the same objects.
    QVERIFY(onPostgres({"DROP VIEW IF EXISTS qb_view", "DROP TABLE IF EXISTS qb_orders",
                        "CREATE TABLE qb_orders (id INTEGER, customer VARCHAR(30))",
                        "CREATE VIEW qb_view AS SELECT id FROM qb_orders"}));
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    QVERIFY(dlg.Init(testpg::connectionString(),
                     QStringLiteral("SELECT customer FROM public.qb_orders ORDER BY customer"), 0,
                     0));
    QueryBuilder* b = dlg.ctlQBuilder;
    const QStringList listed = tags(b->lvwTables);
    // Tables are listed with their owner, "public.", and no system schema is shown.
    QVERIFY(listed.contains(QStringLiteral("public.qb_orders")));
    QVERIFY(listed.contains(QStringLiteral("public.qb_view")));
    for (const QString& t : listed)
        QVERIFY2(!t.startsWith(QStringLiteral("pg_catalog.")) &&
                     !t.startsWith(QStringLiteral("information_schema.")),
                 qPrintable(t));
    // The statement's table and ticked column are read back, the ORDER BY ticking the same column
    // in the Order By list.
    QCOMPARE(b->TableName(), QStringLiteral("public.qb_orders"));
    QCOMPARE(tags(b->lvwFields, true), QStringList{"customer"});
    QCOMPARE(tags(b->lvwOrderBy, true), QStringList{"customer"});
    // Listing the tables without the owner finds the table again by its own name.
    b->chkUserFilter->click();
    QVERIFY(tags(b->lvwTables).contains(QStringLiteral("qb_orders")));
    QCOMPARE(b->TableName(), QStringLiteral("qb_orders"));
    QVERIFY(b->Fields(QStringLiteral("customer")));
    // Toggled back: the owner returns, and the relisted fields come back unticked, so ticking id
    // alone gives a select of id only.
    b->chkUserFilter->click();
    QCOMPARE(b->TableName(), QStringLiteral("public.qb_orders"));
    b->Fields(QStringLiteral("id"))->setCheckState(0, Qt::Checked);
    b->cmdOK->click();
    QCOMPARE(dlg.sQuery, QStringLiteral("SELECT id FROM public.qb_orders")); // relisting unticked
    // A statement that names the table without its owner is read back as well.
    frmQueryBuilder bare;
    bare.setAsk(m_ask);
    // A bare table name in the statement is matched to the owner-qualified entry.
    QVERIFY(
        bare.Init(testpg::connectionString(), QStringLiteral("SELECT id FROM qb_orders"), 0, 0));
    QCOMPARE(bare.ctlQBuilder->TableName(), QStringLiteral("public.qb_orders"));
    QCOMPARE(tags(bare.ctlQBuilder->lvwFields, true), QStringList{"id"});
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
}

// The server of the builder's connection stops answering once the connection is open
// (its server process stopped): the table list ends at the connection's bound and says
// why, and the builder shows nothing.
void TestQueryDialogs::postgresTableListEndsAtTheBound()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    m_asked.clear();
    std::unique_ptr<testsupport::HeldProcess> held;
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    // A custom opener replaces the builder's own connection step so the test can set a one-second
    // command timeout and learn the server process id.
    dlg.ctlQBuilder->EstablishConnection(
        testpg::connectionString(), QString(), 0, 0, [&](ado::Connection& c, const QString& text) {
            c.setCommandTimeout(1);
            c.open(text);
            ado::Recordset rs;
            rs.open(QStringLiteral("SELECT pg_backend_pid()"), c, ado::adOpenStatic);
            // HeldProcess holds the server process behind the connection once it is open, so the
            // table list query that follows gets no answer.
            held = std::make_unique<testsupport::HeldProcess>(vb::toLong(rs.value(0)));
        });
    QVERIFY2(held && held->held(), "the server process of the builder was not stopped");
    // letGoAtLimit must be false: the list must end by the command timeout and not only after the
    // process is released.
    QVERIFY2(!held->letGoAtLimit(), "the list ended only once the server process went on");
    QCOMPARE(m_asked, QStringList{QStringLiteral(
                          "Query Builder|48|Unable to retrieve the list of the tables\r\n"
                          "Write your query manually\n\nQuery timeout expired")});
    // After the failure the builder keeps no connection and lists no tables.
    QCOMPARE(dlg.ctlQBuilder->Connection(), QString());
    QCOMPARE(dlg.ctlQBuilder->lvwTables->topLevelItemCount(), 0);
}

void TestQueryDialogs::postgresQuotedNames()
{
    if (!testpg::available())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // A blank, a reserved word and capitals in column names; the rows differ in "order" so the
    // order of results can be checked.
    QVERIFY(onPostgres({"DROP TABLE IF EXISTS \"qb Quoted\"",
                        "CREATE TABLE \"qb Quoted\" (id INTEGER, \"unit price\" NUMERIC(8,2), "
                        "\"order\" INTEGER, \"CustName\" VARCHAR(20))",
                        "INSERT INTO \"qb Quoted\" VALUES (1, 2.50, 7, 'Alfa')",
                        "INSERT INTO \"qb Quoted\" VALUES (2, 3.25, 5, 'Beta')"}));
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    QVERIFY(dlg.Init(testpg::connectionString(), QString(), 0, 0));
    QueryBuilder* b = dlg.ctlQBuilder;
    const QString table = QStringLiteral("public.\"qb Quoted\"");
    QVERIFY2(tags(b->lvwTables).contains(table), qPrintable(tags(b->lvwTables).join(u' ')));
    b->SelectTable(table);
    // A blank, a reserved word and capitals (which PostgreSQL folds when unquoted).
    QCOMPARE(tags(b->lvwFields),
             (QStringList{"id", "\"unit price\"", "\"order\"", "\"CustName\""}));
    // Ticked in this order, which the expected select keeps, though the list shows the columns in
    // table order.
    for (const char* f : {"CustName", "unit price", "order"})
        b->Fields(QLatin1String(f))->setCheckState(0, Qt::Checked);
    row(b->lvwOrderBy, QStringLiteral("order"))->setCheckState(0, Qt::Checked);
    b->txtWhere->setText(QStringLiteral("\"order\" > 1"));
    b->cmdOK->click();
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
    const QString built = QStringLiteral("SELECT \"CustName\",\"unit price\",\"order\" FROM "
                                         "public.\"qb Quoted\" WHERE \"order\" > 1 "
                                         "ORDER BY \"order\"");
    QCOMPARE(dlg.sQuery, built);
    // Ordered by "order", 5 before 7, so Beta comes first; NUMERIC 2.50 reads back as 2.5.
    QCOMPARE(rowsOf(built, testpg::connectionString()), (QStringList{"Beta|3.25|5", "Alfa|2.5|7"}));
    // Read back: the same table, ticks and order.
    frmQueryBuilder again;
    again.setAsk(m_ask);
    // Reading the built statement back gives the same table, ticks and order, and OK rebuilds it
    // unchanged.
    QVERIFY(again.Init(testpg::connectionString(), built, 0, 0));
    QCOMPARE(again.ctlQBuilder->TableName(), table);
    QCOMPARE(tags(again.ctlQBuilder->lvwFields, true),
             (QStringList{"\"unit price\"", "\"order\"", "\"CustName\""}));
    QCOMPARE(tags(again.ctlQBuilder->lvwOrderBy, true), QStringList{"\"order\""});
    again.ctlQBuilder->cmdOK->click();
    QCOMPARE(again.sQuery, built);
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
}

void TestQueryDialogs::closingBracketsInNames()
{
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    QVERIFY(dlg.Init(m_names, QString(), 0, 0));
    QueryBuilder* b = dlg.ctlQBuilder;
    // SQLite reads no "]]" inside brackets: a name with "]" is written in double quotes.
    QVERIFY2(tags(b->lvwTables).contains(QStringLiteral("\"a]b\"")),
             qPrintable(tags(b->lvwTables).join(u' ')));
    b->SelectTable(QStringLiteral("a]b"));
    QCOMPARE(tags(b->lvwFields), (QStringList{"\"x]y\"", "[p q]"}));
    b->Fields(QStringLiteral("p q"))->setCheckState(0, Qt::Checked);
    row(b->lvwOrderBy, QStringLiteral("x]y"))->setCheckState(0, Qt::Checked);
    b->cmdOK->click();
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
    const QString built = QStringLiteral("SELECT [p q] FROM \"a]b\" ORDER BY \"x]y\"");
    QCOMPARE(dlg.sQuery, built);
    // Running the built statement returns the p q values in x]y order.
    QCOMPARE(rowsOf(built, m_names), (QStringList{"one", "two"}));
    // Read back, also from the doubled bracket form.
    for (const QString& query :
         {built, QStringLiteral("SELECT [p q] FROM [a]]b] ORDER BY [x]]y]")}) {
        frmQueryBuilder again;
        again.setAsk(m_ask);
        QVERIFY(again.Init(m_names, query, 0, 0));
        QCOMPARE(again.ctlQBuilder->TableName(), QStringLiteral("\"a]b\""));
        QCOMPARE(tags(again.ctlQBuilder->lvwFields, true), QStringList{"[p q]"});
        QCOMPARE(tags(again.ctlQBuilder->lvwOrderBy, true), QStringList{"\"x]y\""});
    }
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
}

void TestQueryDialogs::tableNameThatReadsAsSql()
{
    // A table whose name is SQL text: its name must stay a name in every statement.
    const QString name = QStringLiteral("[customers] WHERE 0 UNION SELECT k, v FROM secrets --]");
    m_asked.clear();
    frmQueryBuilder dlg;
    dlg.setAsk(m_ask);
    QVERIFY(dlg.Init(m_names, QString(), 0, 0));
    QueryBuilder* b = dlg.ctlQBuilder;
    b->SelectTable(name);
    // The whole name, brackets and SQL words included, is quoted as one name.
    QCOMPARE(b->TableName(), u'"' + name + u'"');
    QCOMPARE(tags(b->lvwFields), (QStringList{"note", "other"}));
    b->chkSelectAll->click();
    b->cmdOK->click();
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
    QCOMPARE(dlg.sQuery, QStringLiteral("SELECT * FROM \"") + name + u'"');
    // Only the table's own row comes back, so the name was not read as SQL.
    QCOMPARE(rowsOf(dlg.sQuery, m_names), QStringList{"harmless|row"});
    // Read back, the whole name is the table.
    frmQueryBuilder again;
    again.setAsk(m_ask);
    // On read back the full quoted text after FROM is the table, not the text up to its first
    // blank.
    QVERIFY(again.Init(m_names, QStringLiteral("SELECT note FROM \"") + name + u'"', 0, 0));
    QCOMPARE(again.ctlQBuilder->TableName(), u'"' + name + u'"');
    QCOMPARE(tags(again.ctlQBuilder->lvwFields, true), QStringList{"note"});
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
}

// A relative Data Source must be found next to the report's file, not in the working folder.
void TestQueryDialogs::reportDatabaseFromAnyFolder()
{
    // The report names its database relative to its own folder; the working folder
    // holds another database of the same name.
    QTemporaryDir reportDir;
    QTemporaryDir workDir;
    QVERIFY(makeSqlite(reportDir.filePath(QStringLiteral("local.sqlite")),
                       {"CREATE TABLE Mine (a INTEGER)", "INSERT INTO Mine VALUES (1)"}));
    // A file of the same name in the working folder, holding only Decoy, which must never be
    // listed.
    QVERIFY(makeSqlite(workDir.filePath(QStringLiteral("local.sqlite")),
                       {"CREATE TABLE Decoy (b INTEGER)"}));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    // Restores the working folder when the test ends, even when a check fails early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    Vorbook report;
    report.setFileName(reportDir.filePath(QStringLiteral("orders.vrp")));
    report.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=local.sqlite"));

    // The way the parameter definition dialog opens the builder, and the way the group
    // and field dialogs do (the program's dialog services).
    const std::function<QString()> opens[] = {
        [&] {
            return BuildReportQuery(report, nullptr, QStringLiteral("Parameter"), QString(), 0, 0,
                                    m_ask);
        },
        [&] { return standardDialogServices().queryBuilder(nullptr, report, QString(), 0, 0); },
    };
    // Both ways of opening the builder go through the same checks.
    for (const auto& open : opens) {
        m_asked.clear();
        QStringList listed;
        // The zero timer fires once the modal loop is running, so the dialog can be inspected and
        // closed from inside it.
        QTimer::singleShot(0, this, [&] {
            auto* dlg = qobject_cast<frmQueryBuilder*>(QApplication::activeModalWidget());
            if (!dlg) {
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close(); // a message instead of the builder: fails below
                return;
            }
            listed = tags(dlg->ctlQBuilder->lvwTables);
            dlg->ctlQBuilder->SelectTable(QStringLiteral("Mine"));
            // Close when OK is disabled, so the loop always ends.
            if (dlg->ctlQBuilder->cmdOK->isEnabled())
                dlg->ctlQBuilder->cmdOK->click();
            else
                dlg->ctlQBuilder->cmdClose->click();
        });
        const QString built = open();
        QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'\n')));
        // Only Mine is listed, which proves the report's folder was used.
        QCOMPARE(listed, QStringList{"Mine"});
        QCOMPARE(built, QStringLiteral("SELECT * FROM Mine"));
    }
}

// Builds the shared report: outer group Orders with query Q0 and a header and footer field,
// holding MAIN with queries Q1, Bad (naming no real table) and Det and two body fields; nullptr
// when loading fails.
std::unique_ptr<Vorbook> TestQueryDialogs::shopReport()
{
    // Each field is ten wide and five high from x, at the top of its section.
    const auto field = [](const char* name, int x) {
        return QStringLiteral("<OBJECT><ObjectType>0</ObjectType><Name>%1</Name><X1>%2</X1>"
                              "<Y1>0</Y1><X2>%3</X2><Y2>5</Y2></OBJECT>")
            .arg(QLatin1String(name))
            .arg(x)
            .arg(x + 10);
    };
    const QString xml = testsupport::wrapReport(
        QStringLiteral("<Name>Shop</Name>"
                       "<PARAMS><PARAM><Order>1</Order><Name>Year</Name></PARAM></PARAMS>"
                       "<GROUP><Name>Orders</Name><DataSourceType>1</DataSourceType>"
                       "<Data><Name>Q0</Name><Query>SELECT CustomerID AS Code, Country FROM "
                       "Customers</Query></Data>"
                       "<HEADER><OBJECTS>%1</OBJECTS></HEADER>"
                       "<FOOTER><OBJECTS>%2</OBJECTS></FOOTER>"
                       "<GROUP><Name>MAIN</Name><DataSourceType>1</DataSourceType>"
                       "<Data><Name>Q1</Name><Query>SELECT CustomerID, CompanyName, Notes, "
                       "unitPrice FROM Customers</Query></Data>"
                       "<Data><Name>Bad</Name><Query>SELECT nothing FROM nowhere</Query></Data>"
                       "<Data><Name>Det</Name><Query>SELECT OrderID, Qty FROM [Order Details]"
                       "</Query></Data>"
                       "<BODY><OBJECTS>%3</OBJECTS></BODY>"
                       "</GROUP></GROUP>")
            .arg(field("Heading", 0), field("Total", 0), field("Qty", 0) + field("Price", 20)));
    auto report = std::make_unique<Vorbook>();
    report->setServices(testsupport::reportServices());
    if (!report->LoadNew(xml))
        return nullptr;
    // The connection is set after loading, so every query of the report runs against shop.sqlite.
    report->setConnectionString(m_conn);
    return report;
}

void TestQueryDialogs::pickerNamesSizesPlacements()
{
    auto report = shopReport();
    QVERIFY(report);
    VorObjects& body = report->Groups(QStringLiteral("MAIN"))->Body()->VorObjs();
    // Cleared so the check below sees that Add marks the report dirty.
    report->setIsDirty(false);
    frmQueryFields picker;
    int added = 0;
    connect(&picker, &frmQueryFields::QueryFieldsAdded, [&added] { ++added; });
    picker.Init(*report, body, 0);
    // The group of the section comes first, then the outer group.
    QCOMPARE((QStringList{picker.lvwGroups->topLevelItem(0)->text(0),
                          picker.lvwGroups->topLevelItem(1)->text(0)}),
             (QStringList{"MAIN", "Orders"}));
    QStringList rows;
    for (int i = 0; i < picker.lvwFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = picker.lvwFields->topLevelItem(i);
        // Column name, type and a letter for the colour: K for black, B for blue; the Det columns
        // are the blue ones and carry "!Det", and Bad adds no rows.
        rows << r->text(0) + u'|' + r->text(1) + u'|' +
                    (r->foreground(0).color() == QColor(0, 0, 255) ? u'B' : u'K');
    }
    QCOMPARE(rows,
             (QStringList{"CustomerID|int|K", "CompanyName|varchar(40)|K", "Notes|varchar(200)|K",
                          "unitPrice|real(8)|K", "OrderID!Det|int|B", "Qty!Det|int|B"}));
    // Add is enabled only while some field is ticked, and goes back to disabled after it has added
    // them.
    QVERIFY(!picker.cmdAdd->isEnabled());
    for (const char* name : {"CustomerID", "CompanyName", "Notes", "Qty!Det"})
        row(picker.lvwFields, QLatin1String(name))->setCheckState(0, Qt::Checked);
    QVERIFY(picker.cmdAdd->isEnabled());
    picker.cmdAdd->click();
    // One Add sends the signal once, however many fields it made.
    QCOMPARE(added, 1);
    QVERIFY(!picker.cmdAdd->isEnabled());
    QStringList made;
    for (const IVorObjectPtr& o : body.list()) {
        const VorObject& v = o->VorObj();
        auto* f = dynamic_cast<VorField*>(o.get());
        made << QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8")
                    .arg(o->Name(), f->Value())
                    .arg(v.X1)
                    .arg(v.Y1)
                    .arg(v.X2)
                    .arg(v.Y2)
                    .arg(f->FieldType)
                    .arg(o->Selected());
    }
    // New fields follow in tick order from x 0, each one unit after the last: CustomerID 0–25,
    // CompanyName 26–66 (width 40 from varchar(40)), Notes 67–142 at 75 by 15, Qty_Det 143–168;
    // "!" becomes "_" in the name.
    QCOMPARE(made,
             (QStringList{"Qty||0,0,10,5|0|0", "Price||20,0,30,5|0|0",
                          "CustomerID|[CustomerID]|0,0,25,5|2|2",
                          "CompanyName|[CompanyName]|26,0,66,5|2|1",
                          "Notes|[Notes]|67,0,142,15|2|1", "Qty_Det|[Qty!Det]|143,0,168,5|2|1"}));
    QVERIFY(report->IsDirty());
    // The next Add goes on to the right, and a name taken gets a number.
    row(picker.lvwFields, QStringLiteral("CustomerID"))->setCheckState(0, Qt::Checked);
    picker.cmdAdd->click();
    // CustomerID is taken, so the new field is CustomerID2, placed one unit after the last field's
    // right edge, 168 + 1 = 169.
    QCOMPARE(body.list().back()->Name(), QStringLiteral("CustomerID2"));
    QCOMPARE(body.list().back()->VorObj().X1, 169);
}

void TestQueryDialogs::pickerOuterGroupAndUndo()
{
    auto report = shopReport();
    QVERIFY(report);
    VorObjects& body = report->Groups(QStringLiteral("MAIN"))->Body()->VorObjs();
    // The editor records the Add as one undo step for the whole batch.
    editing::ReportEditor editor(*report); // what a designer window has for its report
    frmQueryFields picker;
    // Init with 1 as its third argument, which the expected sizes below show is taken off each new
    // field's width and height.
    picker.Init(*report, body, 1);
    // Row 1 is the outer group Orders, whose query has the two columns Code and Country.
    picker.lvwGroups->setCurrentItem(picker.lvwGroups->topLevelItem(1));
    QCOMPARE(tags(picker.lvwFields).size(), 2);
    row(picker.lvwFields, QStringLiteral("Code"))->setCheckState(0, Qt::Checked);
    row(picker.lvwFields, QStringLiteral("Country"))->setCheckState(0, Qt::Checked);
    picker.cmdAdd->click();
    QCOMPARE(body.Count(), 4);
    auto* code = dynamic_cast<VorField*>(body.list()[2].get());
    // A column of the outer group is named with the group's name in front.
    QCOMPARE(code->Value(), QStringLiteral("[Orders.Code]"));
    // delta 1 comes off the width and the height.
    QCOMPARE(code->VorObj().X2, 24);
    QCOMPARE(code->VorObj().Y2, 4);
    // Placement uses the full width: the next field starts at 0 + 25 + 1 = 26, not after the
    // shortened edge at 24.
    QCOMPARE(body.list()[3]->VorObj().X1, 26);
    // One undo takes every field of the Add back.
    editor.undo();
    QCOMPARE(body.Count(), 2);
    editor.redo();
    QCOMPARE(body.Count(), 4);
    // Nothing ticked: nothing added, still told.
    int added = 0;
    connect(&picker, &frmQueryFields::QueryFieldsAdded, [&added] { ++added; });
    // Called with nothing ticked: no field is made, yet the signal is still sent.
    picker.cmdAdd_Click();
    QCOMPARE(added, 1);
    QCOMPARE(body.Count(), 4);
}

void TestQueryDialogs::fieldSizes_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("size");
    // Three settings: the largest width, the largest height and a line height; -1 in the first
    // keeps the built-in values.
    QTest::addColumn<QList<int>>("widthHeightMaxWMaxHLineH"); // settings, -1 built-in
    QTest::addColumn<QSize>("expected");
    const QList<int> builtIn{-1, -1, -1};
    // Widths run from a default of 25 up to the text size, capped at 75, and rows grow past 100
    // characters, as the rows below show.
    QTest::newRow("int") << 4 << 4 << builtIn << QSize(25, 5);
    QTest::newRow("varchar(40)") << 1 << 40 << builtIn << QSize(40, 5);
    // Ten characters is below the default width, so 25 is kept.
    QTest::newRow("varchar(10) keeps the default width") << 1 << 10 << builtIn << QSize(25, 5);
    QTest::newRow("varchar(200)") << 1 << 200 << builtIn << QSize(75, 15);
    QTest::newRow("varchar(100)") << 1 << 100 << builtIn << QSize(75, 10);
    QTest::newRow("varchar(150)") << 1 << 150 << builtIn << QSize(75, 10);
    // A huge text size gets the largest box, the same as varchar(200).
    QTest::newRow("ntext") << 1 << 1073741823 << builtIn << QSize(75, 15);
    QTest::newRow("line as high as the largest")
        << 1 << 200 << QList<int>{75, 15, 15} << QSize(75, 15);
    // A zero line height gives height 0 however large the text.
    QTest::newRow("zero line height") << 1 << 200 << QList<int>{75, 15, 0} << QSize(75, 0);
    // A zero largest width gives width 0 while the height stays 15.
    QTest::newRow("zero largest width") << 1 << 200 << QList<int>{0, 15, 5} << QSize(0, 15);
    QTest::newRow("all zero") << 1 << 200 << QList<int>{0, 0, 0} << QSize(0, 0);
    QTest::newRow("zero width, zero line") << 1 << 200 << QList<int>{0, 15, 0} << QSize(0, 0);
}

void TestQueryDialogs::fieldSizes()
{
    QFETCH(int, category);
    QFETCH(int, size);
    QFETCH(QList<int>, widthHeightMaxWMaxHLineH);
    FieldSizeDefaults d = builtInFieldSizeDefaults();
    // Only rows with settings change the defaults; the indices are the ones the size rule reads
    // for those three settings.
    if (widthHeightMaxWMaxHLineH[0] >= 0) {
        d[11].Width = widthHeightMaxWMaxHLineH[0];
        d[11].Height = widthHeightMaxWMaxHLineH[1];
        d[1].Height = widthHeightMaxWMaxHLineH[2];
    }
    // Size from the category and the column's declared size, e.g. category 1 with size 40 gives 40
    // by 5.
    const FieldSize s = QueryFieldSize(d, category, size);
    QTEST(QSize(s.width, s.height), "expected");
}

void TestQueryDialogs::valueBuilderLists()
{
    auto report = shopReport();
    QVERIFY(report);
    VorGroup* orders = report->Groups(QStringLiteral("Orders"));
    frmValueBuilder vb;
    // Opened on the outer group Orders, so only that group is listed.
    vb.Init(*report, *orders, QStringLiteral("x"));
    QCOMPARE(vb.lvwGroups->topLevelItemCount(), 1);
    QStringList params;
    for (int i = 0; i < vb.lvwParams->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = vb.lvwParams->topLevelItem(i);
        // A star marks entries shown in red: the built-in variables and one sumof entry per field
        // of MAIN's body, all after the report's own parameter Year.
        params << r->text(0) + (r->foreground(0).color() == QColor(255, 0, 0) ? "*" : "");
    }
    QCOMPARE(params, (QStringList{"Year", "pagenumber*", "pagecount*", "printdate*", "printtime*",
                                  "printdatetime*", "subgroupcount*", "groupcounter*", "counter*",
                                  "sumof(Qty)*", "sumof(Price)*"}));
    QStringList section;
    for (int i = 0; i < vb.lvwFieldsS->topLevelItemCount(); ++i)
        section << vb.lvwFieldsS->topLevelItem(i)->text(0) + u'|' +
                       vb.lvwFieldsS->topLevelItem(i)->text(1);
    // Each section field with the section of its group it is in.
    QCOMPARE(section, (QStringList{"Heading|Header", "Total|Footer"}));
    // Query columns carry their query's name, e.g. "Code!Q0", with the column type beside them.
    QCOMPARE(vb.lvwFieldsQ->topLevelItem(0)->text(0), QStringLiteral("Code!Q0"));
    QCOMPARE(vb.lvwFieldsQ->topLevelItem(0)->text(1), QStringLiteral("int"));
    // A press beside the groups empties the column and field lists.
    vb.show();
    // Near the bottom edge of the group list, below its only row, so no item is hit.
    QTest::mouseClick(vb.lvwGroups->viewport(), Qt::LeftButton, {},
                      QPoint(5, vb.lvwGroups->viewport()->height() - 5));
    QVERIFY(!vb.lvwGroups->currentItem());
    QCOMPARE(vb.lvwFieldsQ->topLevelItemCount(), 0);
    QCOMPARE(vb.lvwFieldsS->topLevelItemCount(), 0);
}

// The arrow keys walk the group list, the lists beside it following the current group;
// a click moves the focus to the value box.
void TestQueryDialogs::valueBuilderGroupsWalkedByKeys()
{
    auto report = shopReport();
    QVERIFY(report);
    frmValueBuilder vb;
    vb.Init(*report, *report->Groups(QStringLiteral("MAIN")), QStringLiteral("x"));
    QVERIFY(vb.lvwGroups->topLevelItemCount() >= 2);
    vb.show();
    QVERIFY(QTest::qWaitForWindowActive(&vb));
    QCOMPARE(QApplication::focusWidget(), vb.txtValue);
    const auto columns = [&vb] {
        QStringList names;
        for (int i = 0; i < vb.lvwFieldsQ->topLevelItemCount(); ++i)
            names << vb.lvwFieldsQ->topLevelItem(i)->text(0);
        return names;
    };
    const QStringList firstColumns = columns();
    vb.lvwGroups->setFocus();
    QTest::keyClick(vb.lvwGroups, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), vb.lvwGroups);
    QCOMPARE(vb.lvwGroups->currentItem(), vb.lvwGroups->topLevelItem(1));
    QVERIFY(columns() != firstColumns);
    QTest::keyClick(vb.lvwGroups, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), vb.lvwGroups);
    QCOMPARE(columns(), firstColumns);
    const QRect second = vb.lvwGroups->visualItemRect(vb.lvwGroups->topLevelItem(1));
    QTest::mouseClick(vb.lvwGroups->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(QApplication::focusWidget(), vb.txtValue);
    QCOMPARE(vb.lvwGroups->currentItem(), vb.lvwGroups->topLevelItem(1));
}

void TestQueryDialogs::valueBuilderInserts_data()
{
    QTest::addColumn<int>("group");    // row of the group list
    QTest::addColumn<QString>("list"); // Q, S or P
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("caret"); // caret, or selection start when length > 0
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("value");
    // group is the row of the group list, list the list the entry is taken from; the value box
    // starts as "abcd".
    QTest::newRow("own column") << 0 << "Q"
                                << "CompanyName!Q1" << 2 << 0 << "ab[CompanyName!Q1]cd";
    QTest::newRow("second query") << 0 << "Q"
                                  << "Qty!Det" << 4 << 0 << "abcd[Qty!Det]";
    // Columns of the outer group get its name in front, "Orders.".
    QTest::newRow("outer column") << 1 << "Q"
                                  << "Code!Q0" << 0 << 0 << "[Orders.Code!Q0]abcd";
    // Section fields are written in braces, with the group's name when the field is not of the
    // current group.
    QTest::newRow("outer field") << 1 << "S"
                                 << "Total" << 1 << 0 << "a{Orders.Total}bcd";
    QTest::newRow("own field") << 0 << "S"
                               << "Price" << 1 << 0 << "a{Price}bcd";
    // Parameters and variables go between "@" signs, with no group name even from the outer group.
    QTest::newRow("parameter") << 1 << "P"
                               << "Year" << 2 << 0 << "ab@Year@cd";
    QTest::newRow("variable") << 0 << "P"
                              << "pagecount" << 0 << 0 << "@pagecount@abcd";
    // Selecting "bc" (start 1, length 2) still inserts at the start of the selection and keeps the
    // selected text: "a@Year@bcd".
    QTest::newRow("before a selection") << 0 << "P"
                                        << "Year" << 1 << 2 << "a@Year@bcd";
}

void TestQueryDialogs::valueBuilderInserts()
{
    auto report = shopReport();
    QVERIFY(report);
    frmValueBuilder vb;
    vb.Init(*report, *report->Groups(QStringLiteral("MAIN")), QStringLiteral("abcd"));
    QFETCH(int, group);
    QFETCH(QString, list);
    vb.lvwGroups->setCurrentItem(vb.lvwGroups->topLevelItem(group));
    // Q for query columns, S for section fields, anything else for parameters.
    QTreeWidget* lists = list == u"Q" ? vb.lvwFieldsQ : list == u"S" ? vb.lvwFieldsS : vb.lvwParams;
    QFETCH(QString, entry);
    QTreeWidgetItem* r = row(lists, entry);
    QVERIFY2(r, qPrintable(entry));
    QFETCH(int, caret);
    QFETCH(int, selection);
    if (selection > 0)
        vb.txtValue->setSelection(caret, selection);
    else
        vb.txtValue->setCursorPosition(caret);
    // Inserts the row's entry into the value box at the caret, or before the selection when there
    // is one.
    vb.insertFrom(lists, r);
    QTEST(vb.txtValue->text(), "value");
    // OK copies the value box into sValue.
    vb.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    QTEST(vb.sValue, "value");
}

// A double click the user makes: the list's first press takes the focus from the value
// box, which drops its selection then; the insertion still goes before the selection,
// which stays in the text.
void TestQueryDialogs::valueBuilderInsertsBeforeTheSelectionWhenClicked_data()
{
    QTest::addColumn<int>("group"); // row of the group list
    QTest::addColumn<int>("tab");   // 0 columns, 1 section fields, 2 parameters
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    // A negative length is a selection made from right to left, leaving the caret at start.
    QTest::addColumn<int>("length"); // below 0: selected from right to left
    QTest::addColumn<QString>("value");
    QTest::newRow("outer column over the whole text")
        << 1 << 0 << "Code!Q0"
        << "[product]" << 0 << 9 << "[Orders.Code!Q0][product]";
    QTest::newRow("own column, selection inside")
        << 0 << 0 << "Qty!Det"
        << "a [product] b" << 2 << 9 << "a [Qty!Det][product] b";
    // "x{Total}" with start 1 and length -7 selects "{Total}" from its end back to 1; the
    // insertion still goes at 1.
    QTest::newRow("field, selected from right to left")
        << 0 << 1 << "Price"
        << "x{Total}" << 1 << -7 << "x{Price}{Total}";
    QTest::newRow("parameter") << 0 << 2 << "Year"
                               << "ab cd" << 3 << 2 << "ab @Year@cd";
}

void TestQueryDialogs::valueBuilderInsertsBeforeTheSelectionWhenClicked()
{
    QFETCH(int, group);
    QFETCH(int, tab);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    auto report = shopReport();
    QVERIFY(report);
    frmValueBuilder vb;
    vb.Init(*report, *report->Groups(QStringLiteral("MAIN")), text);
    vb.show();
    QVERIFY(QTest::qWaitForWindowActive(&vb));
    vb.lvwGroups->setCurrentItem(vb.lvwGroups->topLevelItem(group));
    vb.tabLists->setCurrentIndex(tab);
    QTreeWidget* list = QList<QTreeWidget*>{vb.lvwFieldsQ, vb.lvwFieldsS, vb.lvwParams}.at(tab);
    QTreeWidgetItem* r = row(list, entry);
    QVERIFY2(r, qPrintable(entry));
    vb.txtValue->setFocus();
    QVERIFY(vb.txtValue->hasFocus());
    if (length < 0)
        vb.txtValue->setSelection(start - length, length);
    else
        vb.txtValue->setSelection(start, length);
    const QPoint at = list->visualItemRect(r).center();
    // The first press puts the focus in the list, where the value box would lose its selection;
    // the builder must return the focus with the selection intact.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // The click gives the focus back, with the selection.
    const bool focusBack = vb.txtValue->hasFocus();
    const int selectionBack = vb.txtValue->selectionLength();
    // The double click inserts the entry.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTEST(vb.txtValue->text(), "value");
    QVERIFY(focusBack);
    QCOMPARE(selectionBack, qAbs(length));
    QVERIFY(vb.txtValue->hasFocus());
    QVERIFY(!vb.txtValue->hasSelectedText());
    // The caret ends right after the insertion: for "ab cd" at 3 with "@Year@" added, 3 + 6 = 9,
    // and nothing is selected.
    QCOMPARE(vb.txtValue->cursorPosition(), start + int(vb.txtValue->text().size() - text.size()));
}

// The query builder over a query, the field picker and the value builder on each of
// its lists, filled from the shop report.
void TestQueryDialogs::layout()
{
    // The query builder over a statement with ticks, a where and an Order By, then the field
    // picker on MAIN's body, then the value builder with each of its three tabs.
    frmQueryBuilder qb;
    qb.Init(m_conn,
            QStringLiteral("SELECT CustomerID, CompanyName FROM Customers WHERE "
                           "Country = 'UK' ORDER BY CompanyName"),
            0, 0);
    // Checks the filled dialog against the layout named here; the picker and the value builder are
    // checked the same way.
    VOR_VERIFY_LAYOUT(qb, QStringLiteral("query-builder"));
    auto report = shopReport();
    frmQueryFields picker;
    picker.Init(*report, report->Groups(QStringLiteral("MAIN"))->Body()->VorObjs(), 0);
    VOR_VERIFY_LAYOUT(picker, QStringLiteral("query-fields"));
    frmValueBuilder vb;
    vb.Init(*report, *report->Groups(QStringLiteral("MAIN")), QStringLiteral("Total: [Qty!Det]"));
    for (int tab : {0, 1, 2}) {
        vb.tabLists->setCurrentIndex(tab);
        VOR_VERIFY_LAYOUT(vb, QStringLiteral("value-builder-%1").arg(tab));
    }
}

// Only with VOR_SHOTS naming a folder; the images are written there and nothing is compared.
void TestQueryDialogs::screenshots()
{
    const QString folder = qEnvironmentVariable("VOR_SHOTS");
    if (folder.isEmpty())
        QSKIP("VOR_SHOTS not set");
    frmQueryBuilder qb;
    qb.Init(m_conn,
            QStringLiteral("SELECT CustomerID, CompanyName FROM Customers WHERE "
                           "Country = 'UK' ORDER BY CompanyName"),
            0, 0);
    qb.show();
    // The short wait lets the shown window finish laying out and painting before it is grabbed.
    QTest::qWait(20);
    qb.grab().save(folder + QStringLiteral("/querybuilder.png"));
    frmQueryBuilder names;
    names.Init(m_names, QStringLiteral("SELECT [p q] FROM \"a]b\" ORDER BY \"x]y\""), 0, 0);
    names.show();
    QTest::qWait(20);
    names.grab().save(folder + QStringLiteral("/querybuilder-names.png"));
    auto report = shopReport();
    frmQueryFields picker;
    picker.Init(*report, report->Groups(QStringLiteral("MAIN"))->Body()->VorObjs(), 0);
    picker.show();
    QTest::qWait(20);
    picker.grab().save(folder + QStringLiteral("/queryfields.png"));
    frmValueBuilder vb;
    vb.Init(*report, *report->Groups(QStringLiteral("MAIN")), QStringLiteral("Total: [Qty!Det]"));
    vb.show();
    QTest::qWait(20);
    vb.grab().save(folder + QStringLiteral("/valuebuilder.png"));
    // The parameters tab, grabbed at once after the switch.
    vb.tabLists->setCurrentIndex(2);
    vb.grab().save(folder + QStringLiteral("/valuebuilder-params.png"));
}

// Creates the application object and runs each private slot in declaration order.
QTEST_MAIN(TestQueryDialogs)
#include "tst_querydialogs.moc"
