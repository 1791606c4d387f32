// The group properties dialog on the offscreen platform: naming of the query rows, the
// checks of Update and what it writes.
#include "DialogTestSupport.h"
#include "dialogs/frmGroupProperties.h"
#include "platform/help/HelpViewer.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"
#include "tests/support/GroupNameCases.h"
#include "widgets/ScriptEditor.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// Builds a report with one group named MAIN, adds the given queries to it in order and then clears
// the dirty flag, so any later change to that flag comes from the dialog; rec records messages and
// supplies answers.
struct Fixture
{
    Vorbook report;
    VorGroup* group = nullptr;
    RecordedServices rec;

    explicit Fixture(const QList<QPair<QString, QString>>& queries = {})
    {
        group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        for (const auto& [name, sql] : queries)
            group->GroupDataSet().AddData(name, sql);
        report.setIsDirty(false);
    }
};

// Returns the texts of the query list in row order, which is what the dialog shows, not what the
// group stores.
QStringList rowNames(const frmGroupProperties& dlg)
{
    QStringList names;
    for (int i = 0; i < dlg.lvwQueries->count(); ++i)
        names << dlg.lvwQueries->item(i)->text();
    return names;
}

// Reads the group's stored queries as "name=sql" strings, keeping blanks and line ends; the data
// set is indexed from 1 to Count, with the index passed as a long variant.
QStringList groupQueries(VorGroup* group)
{
    QStringList out;
    VorDataSet& set = group->GroupDataSet();
    for (int i = 1; i <= set.Count(); ++i) {
        const VorDataPtr q = set.GetData(vb::Variant::fromLong(i));
        out << q->sName + u'=' + q->sQuery;
    }
    return out;
}

} // namespace

// Each private slot runs as one test case, with the _data slots supplying rows to the test of the
// same name without the suffix.
class TestFrmGroupProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initFillsTheControls();
    void queryNaming_data();
    void queryNaming();
    void renameRefused_data();
    void renameRefused();
    void updateChecks_data();
    void updateChecks();
    void nameRule_data();
    void nameRule();
    void storedNameKept();
    void keysOpenTheCurrentQuery_data();
    void keysOpenTheCurrentQuery();
    void typedSqlIsStoredTrimmed();
    void loadedSqlIsWrittenBackExactly();
    void cancelLeavesTheGroup();
    void updateWritesEverything();
    void hiddenSettingsAreCarried();
    void queryBuilder();
    void helpUsableWhileOpen();
    void layoutFits();
};

// With two queries and DataSourceType 1, Init lists both names, opens the first query in the
// editor (editedRow counts from 1), checks option 1, hides option 3 and limits the name box to 15
// characters.
void TestFrmGroupProperties::initFillsTheControls()
{
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")},
               {QStringLiteral("Lines"), QStringLiteral("SELECT 2")}});
    f.group->DataSourceType = 1;
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("VorGroup (MAIN) Properties"));
    QCOMPARE(rowNames(dlg), (QStringList{QStringLiteral("Main"), QStringLiteral("Lines")}));
    QCOMPARE(dlg.editedRow(), 1);
    QCOMPARE(dlg.txtQueryString->toPlainText(), QStringLiteral("SELECT 1"));
    QVERIFY(dlg.optDataSrcType[1]->isChecked());
    QVERIFY(!dlg.optDataSrcType[3]->isVisibleTo(&dlg));
    QCOMPARE(dialogkit::typingLimit(dlg.txtName), 15);
    // A group without queries opens with the editor and the row buttons disabled.
    Fixture empty;
    frmGroupProperties none(empty.rec.services());
    none.Init(&empty.report, empty.group);
    QVERIFY(!none.txtQueryString->isEnabled());
    QVERIFY(!none.cmdDelQuery->isEnabled());
    QVERIFY(!none.cmdQueryBuilder->isEnabled());
    QVERIFY(none.optDataSrcType[0]->isChecked());
}

// A new query is named NewQuery, and a taken name gets the next free number appended; names are
// compared without regard to case, a name deleted in this session stays taken, and a name given up
// by a rename becomes free again.
void TestFrmGroupProperties::queryNaming_data()
{
    QTest::addColumn<QStringList>("start");
    // add | del (answered Yes) | delno (answered No) | rename:<row>:<name>
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("three adds") << QStringList() << QStringList{"add", "add", "add"}
                                << QStringList{"NewQuery", "NewQuery2", "NewQuery3"};
    QTest::newRow("a deleted name stays taken")
        << QStringList() << QStringList{"add", "del", "add"} << QStringList{"NewQuery2"};
    QTest::newRow("delete answered No keeps the row")
        << QStringList{"Main"} << QStringList{"delno"} << QStringList{"Main"};
    QTest::newRow("rename to another's name in other case")
        << QStringList{"Main", "Other"} << QStringList{"rename:1:mAIN"}
        << QStringList{"Main", "mAIN2"};
    QTest::newRow("rename to a case change of its own name")
        << QStringList{"Main", "Other"} << QStringList{"rename:0:MAIN"}
        << QStringList{"MAIN", "Other"};
    QTest::newRow("rename to a deleted name")
        << QStringList{"Main", "Other"} << QStringList{"del", "rename:0:Main"}
        << QStringList{"Main2"};
    QTest::newRow("add after renaming the first new query")
        << QStringList() << QStringList{"add", "rename:0:Orders", "add"}
        << QStringList{"Orders", "NewQuery"};
}

// Each step is applied in order, and the last column gives the list's names afterwards; the
// recorded answer 6 stands for Yes and 7 for No to the delete question.
void TestFrmGroupProperties::queryNaming()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, names);
    QList<QPair<QString, QString>> queries;
    for (const QString& n : start)
        queries.append({n, QStringLiteral("SELECT 1")});
    Fixture f(queries);
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    for (const QString& step : steps) {
        if (step == QStringLiteral("add")) {
            dlg.cmdAddQuery->click();
        } else if (step.startsWith(QStringLiteral("del"))) {
            f.rec.answer = step == QStringLiteral("del") ? 6 : 7;
            dlg.lvwQueries->setCurrentRow(0);
            dlg.cmdDelQuery->click();
        } else {
            const QStringList parts = step.split(u':');
            // What the in-place editor does when renaming ends.
            dlg.lvwQueries->item(parts[1].toInt())->setText(parts[2]);
        }
    }
    QCOMPARE(rowNames(dlg), names);
    // Any message recorded along the way must be a question about a query, carrying the dialog's
    // title.
    for (const QString& m : std::as_const(f.rec.messages))
        QVERIFY2(m.startsWith(QStringLiteral("36|VorGroup (MAIN) Properties|Query '")),
                 qPrintable(m));
}

// Each row pairs a refused name with the reason shown; for an illegal character, the character
// itself appears in the parentheses.
void TestFrmGroupProperties::renameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank") << ""
                           << "Name cannot be blank";
    QTest::newRow("digit first") << "1q"
                                 << "Name must begin with a letter or underscore";
    QTest::newRow("blank inside") << "my query"
                                  << "Name contains illegal character ( )";
    QTest::newRow("hyphen") << "my-query"
                            << "Name contains illegal character (-)";
}

// Editing the row's text runs the same check as the in-place editor; the refusal records one
// message and puts the old text back.
void TestFrmGroupProperties::renameRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")}});
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    QListWidgetItem* row = dlg.lvwQueries->item(0);
    row->setText(name);
    QCOMPARE(f.rec.messages,
             QStringList{QStringLiteral("48|VorGroup (MAIN) Properties|") + message});
    QCOMPARE(row->text(), QStringLiteral("Main"));
    // The name stays free for the row.
    dlg.renameRow(row, QStringLiteral("Main"));
    QCOMPARE(row->text(), QStringLiteral("Main"));
}

// option is the index of the data source button to check; focus is the object name expected to
// hold focus afterwards, or empty to skip that check; openRow is the 1-based query the editor must
// show, or 0 to skip it.
void TestFrmGroupProperties::updateChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("queries"); // name=sql
    QTest::addColumn<QString>("groupBy");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("openRow");
    QTest::newRow("name blank") << "  " << 0 << QStringList() << ""
                                << "Name cannot be blank"
                                << "txtName" << 0;
    QTest::newRow("name with a blank") << "my group" << 0 << QStringList() << ""
                                       << "Name contains illegal character ( )"
                                       << "txtName" << 0;
    QTest::newRow("self RS without queries")
        << "MAIN" << 1 << QStringList() << ""
        << "There must be at least one Query when SelfRS selected !"
        << "" << 0;
    // The first empty query is B, so the editor must move to row 2 to show it.
    QTest::newRow("self RS with an empty query")
        << "MAIN" << 1 << QStringList{"A=SELECT 1", "B=", "C="} << ""
        << "Query string cannot be empty !"
        << "txtQueryString" << 2;
    // Blanks alone count as empty, and the refused group-by box is left empty.
    QTest::newRow("parent RS with blanks for group-by")
        << "MAIN" << 2 << QStringList() << "   "
        << "GroupByFields cannot be empty when ParentRS selected !"
        << "txtGroupByFields" << 0;
}

// Every row must be refused without writing anything: the dialog stays open, the report stays
// clean, and the name and queries are as before.
void TestFrmGroupProperties::updateChecks()
{
    QFETCH(QString, name);
    QFETCH(int, option);
    QFETCH(QStringList, queries);
    QFETCH(QString, groupBy);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, openRow);
    QList<QPair<QString, QString>> list;
    for (const QString& q : queries)
        list.append({q.section(u'=', 0, 0), q.section(u'=', 1)});
    Fixture f(list);
    const QStringList before = groupQueries(f.group);
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    // The dialog is shown and activated so that focus changes are real and can be checked through
    // QApplication::focusWidget.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Starting on tab 2 shows that a failed check outside the name box brings the first tab back;
    // a name error is only checked for focus.
    dlg.tabFrames->setCurrentIndex(2);
    dlg.txtName->setText(name);
    dlg.optDataSrcType[option]->setChecked(true);
    dlg.txtGroupByFields->setPlainText(groupBy);
    dlg.cmdUpdate->click();
    QCOMPARE(f.rec.messages,
             QStringList{QStringLiteral("48|VorGroup (MAIN) Properties|") + message});
    QVERIFY(dlg.isVisible());
    QVERIFY(!f.report.IsDirty());
    QCOMPARE(f.group->Name(), QStringLiteral("MAIN"));
    QCOMPARE(groupQueries(f.group), before);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (focus != QStringLiteral("txtName"))
        QCOMPARE(dlg.tabFrames->currentIndex(), 0);
    if (openRow)
        QCOMPARE(dlg.editedRow(), openRow);
    if (!groupBy.isEmpty())
        QCOMPARE(dlg.txtGroupByFields->toPlainText(), QString());
}

// Update names the group by the rule of group names, MAIN inside "Customers" renamed:
// a name it refuses is refused saying why, with the focus in the name box and the group
// as it was; one it takes is written, trimmed. A name the group has already is kept,
// whatever file gave it (storedNameKept).
void TestFrmGroupProperties::nameRule_data()
{
    groupnames::addRows();
}

// typed is the text entered, asMain is the expected refusal (empty when the name is taken), and
// given is the name the group must end up with.
void TestFrmGroupProperties::nameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, asMain);
    QFETCH(QString, given);
    Vorbook report;
    groupnames::fillReport(report);
    VorGroup* group = report.Groups(QStringLiteral("MAIN"));
    RecordedServices rec;
    frmGroupProperties dlg(rec.services());
    dlg.Init(&report, group);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.txtName->setText(typed);
    dlg.cmdUpdate->click();
    // A refusal leaves the dialog open, with focus back in the name box and the group's name and
    // clean state unchanged, so the test ends there.
    if (!asMain.isEmpty()) {
        QCOMPARE(rec.messages,
                 QStringList{QStringLiteral("48|VorGroup (MAIN) Properties|") + asMain});
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), dlg.txtName);
        QCOMPARE(group->Name(), QStringLiteral("MAIN"));
        QVERIFY(!report.IsDirty());
        return;
    }
    QCOMPARE(rec.messages, QStringList());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(group->Name(), given);
    // Accepting the name closes the dialog and renames only this group; the first group is still
    // named Customers.
    QCOMPARE(report.FirstGroup()->Name(), QStringLiteral("Customers"));
    QVERIFY(report.IsDirty());
}

// A group whose file gives it a name the rule refuses (another's name, too long, a blank
// inside) keeps it through Update with nothing typed.
void TestFrmGroupProperties::storedNameKept()
{
    // With the name box left as Init filled it, Update must accept each stored name: one taken by
    // another group, one too long for the box, and one with a blank inside.
    for (const QString& stored :
         {QStringLiteral("Customers"), QStringLiteral("CustomerTotalsByRegion1"),
          QStringLiteral("Sales 2026")}) {
        Vorbook report;
        groupnames::fillReport(report);
        VorGroup* group = report.Groups(QStringLiteral("MAIN"));
        group->setName(stored);
        RecordedServices rec;
        frmGroupProperties dlg(rec.services());
        dlg.Init(&report, group);
        dlg.cmdUpdate->click();
        QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.messages.join(u'\n')));
        // Update accepts the dialog even though it was never shown.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(group->Name(), stored);
    }
}

// The query box holds the row the list's keys make current, and what is typed there
// goes to that row: the keys walk the list, SQL is typed, then the keys walk on
// before Update writes the queries.
void TestFrmGroupProperties::keysOpenTheCurrentQuery_data()
{
    // Keys pressed on the list: a key's name, or one letter typed to find a row.
    QTest::addColumn<QStringList>("keys");
    // The fixture stores "SELECT n" for row n, which is how the editor's text is predicted.
    QTest::addColumn<int>("row"); // the row the box then holds, 1-based
    QTest::addColumn<QStringList>("queries");
    QTest::newRow("Down") << QStringList{"Down"} << 2
                          << QStringList{"Main=SELECT 1", "Lines=typed", "Notes=SELECT 3"};
    QTest::newRow("Up after End") << QStringList{"End", "Up"} << 2
                                  << QStringList{"Main=SELECT 1", "Lines=typed", "Notes=SELECT 3"};
    QTest::newRow("End") << QStringList{"End"} << 3
                         << QStringList{"Main=SELECT 1", "Lines=SELECT 2", "Notes=typed"};
    QTest::newRow("Home after Down")
        << QStringList{"Down", "Home"} << 1
        << QStringList{"Main=typed", "Lines=SELECT 2", "Notes=SELECT 3"};
    // One typed letter moves the list to the first row whose name starts with it, Notes at row 3.
    QTest::newRow("a letter") << QStringList{"n"} << 3
                              << QStringList{"Main=SELECT 1", "Lines=SELECT 2", "Notes=typed"};
}

void TestFrmGroupProperties::keysOpenTheCurrentQuery()
{
    QFETCH(QStringList, keys);
    QFETCH(int, row);
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")},
               {QStringLiteral("Lines"), QStringLiteral("SELECT 2")},
               {QStringLiteral("Notes"), QStringLiteral("SELECT 3")}});
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // A one-character key is typed as text for the list's keyboard search, and any other name is
    // mapped to a navigation key, with Home for anything not listed.
    const auto press = [&](const QString& key) {
        if (key.size() == 1)
            QTest::keyClicks(dlg.lvwQueries, key);
        else
            QTest::keyClick(dlg.lvwQueries, key == u"Down"  ? Qt::Key_Down
                                            : key == u"Up"  ? Qt::Key_Up
                                            : key == u"End" ? Qt::Key_End
                                                            : Qt::Key_Home);
    };
    dlg.lvwQueries->setFocus();
    for (const QString& key : std::as_const(keys))
        press(key);
    // currentRow counts from 0 while editedRow counts from 1, hence the +1.
    QCOMPARE(dlg.lvwQueries->currentRow() + 1, row);
    QCOMPARE(dlg.editedRow(), row);
    QCOMPARE(dlg.txtQueryString->toPlainText(), QStringLiteral("SELECT %1").arg(row));
    QVERIFY(dlg.cmdDelQuery->isEnabled());

    // Typed into the box, then the keys move on: the text stays with its own row, and
    // the box shows each row the keys reach.
    dlg.txtQueryString->setFocus();
    dlg.txtQueryString->selectAll();
    QTest::keyClicks(dlg.txtQueryString, QStringLiteral("typed"));
    dlg.lvwQueries->setFocus();
    // From any start, Home, End, Up, Down visit rows 1, 3, 2, 3; the typed text must show only
    // when its own row comes back.
    for (const QString& key : {QStringLiteral("Home"), QStringLiteral("End"), QStringLiteral("Up"),
                               QStringLiteral("Down")}) {
        press(key);
        const int at = dlg.lvwQueries->currentRow() + 1;
        QCOMPARE(dlg.editedRow(), at);
        QCOMPARE(dlg.txtQueryString->toPlainText(),
                 at == row ? QStringLiteral("typed") : QStringLiteral("SELECT %1").arg(at));
    }
    dlg.cmdUpdate->click();
    // QTEST compares against this row's "queries" column: only the row that was current when
    // "typed" was entered changes.
    QTEST(groupQueries(f.group), "queries");
}

// SQL the user types is stored with the blanks at both ends removed.
void TestFrmGroupProperties::typedSqlIsStoredTrimmed()
{
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")}});
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    dlg.txtQueryString->setPlainText(QStringLiteral("  SELECT 2 FROM t  "));
    dlg.cmdUpdate->click();
    QCOMPARE(groupQueries(f.group), QStringList{QStringLiteral("Main=SELECT 2 FROM t")});
}

// Queries the user leaves as they were go back as they came, blanks at either end
// included: the one Init opens, one opened and left, and one never opened.
void TestFrmGroupProperties::loadedSqlIsWrittenBackExactly()
{
    // The second stored query keeps its CRLF and trailing blanks; none of the three is trimmed
    // because none was edited.
    const QStringList stored = {QStringLiteral("Main=  SELECT 1  "),
                                QStringLiteral("Other= SELECT 2\r\n   "),
                                QStringLiteral("Third=  SELECT 3  ")};
    Fixture f({{QStringLiteral("Main"), QStringLiteral("  SELECT 1  ")},
               {QStringLiteral("Other"), QStringLiteral(" SELECT 2\r\n   ")},
               {QStringLiteral("Third"), QStringLiteral("  SELECT 3  ")}});
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    dlg.cmdUpdate->click();
    QCOMPARE(groupQueries(f.group), stored);
    frmGroupProperties again(f.rec.services());
    again.Init(&f.report, f.group);
    // Moving to row 2 and back opens each query without typing, which must not count as an edit.
    again.lvwQueries->setCurrentRow(1);
    QCOMPARE(again.editedRow(), 2);
    again.lvwQueries->setCurrentRow(0);
    QCOMPARE(again.editedRow(), 1);
    again.cmdUpdate->click();
    QCOMPARE(groupQueries(f.group), stored);
}

// Adding, renaming and deleting queries and renaming the group all happen only inside the dialog
// until Update, so Cancel leaves the group's queries, name and clean state as they were.
void TestFrmGroupProperties::cancelLeavesTheGroup()
{
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")},
               {QStringLiteral("Other"), QStringLiteral("SELECT 2")}});
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    dlg.cmdAddQuery->click();
    QListWidgetItem* row = dlg.lvwQueries->item(1);
    dlg.renameRow(row, QStringLiteral("Renamed"));
    dlg.lvwQueries->setCurrentRow(0);
    dlg.cmdDelQuery->click();
    dlg.txtName->setText(QStringLiteral("Changed"));
    dlg.cmdCancel->click();
    QCOMPARE(groupQueries(f.group),
             (QStringList{QStringLiteral("Main=SELECT 1"), QStringLiteral("Other=SELECT 2")}));
    QCOMPARE(f.group->Name(), QStringLiteral("MAIN"));
    QVERIFY(!f.report.IsDirty());
}

// Update writes every control back to the group, trimming the name and removing the blanks around
// each group-by item, so " id, name " becomes "id,name".
void TestFrmGroupProperties::updateWritesEverything()
{
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")}});
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    // Without a change Update still writes and marks the report changed.
    dlg.cmdUpdate->click();
    QVERIFY(f.report.IsDirty());
    QCOMPARE(f.rec.messages, QStringList());

    frmGroupProperties again(f.rec.services());
    again.Init(&f.report, f.group);
    again.txtName->setText(QStringLiteral("  Orders "));
    again.optDataSrcType[0]->setChecked(true);
    again.txtGroupByFields->setPlainText(QStringLiteral(" id, name "));
    // The scripts come back as the editor holds them, line ends and blanks included.
    again.txtPreScript->setScript(QStringLiteral("\n  x = 1  \n"));
    again.txtScript->setScript(QStringLiteral("  y = 2  "));
    again.cmdUpdate->click();
    QCOMPARE(f.group->Name(), QStringLiteral("Orders"));
    QCOMPARE(f.group->DataSourceType, 0);
    // Option 0 keeps the queries.
    QCOMPARE(groupQueries(f.group), QStringList{QStringLiteral("Main=SELECT 1")});
    QCOMPARE(f.group->GroupByFields(), QStringLiteral("id,name"));
    QCOMPARE(f.group->PreScript, QStringLiteral("\n  x = 1  \n"));
    QCOMPARE(f.group->Script, QStringLiteral("  y = 2  "));
}

// DataSourceType 3 and the cross-tab settings have no visible control, yet Update must write back
// the same values when nothing is touched.
void TestFrmGroupProperties::hiddenSettingsAreCarried()
{
    Fixture f;
    f.group->DataSourceType = 3;
    f.group->CrossTabType = 2;
    f.group->CrossTabRowsField = QStringLiteral("r");
    f.group->CrossTabColsField = QStringLiteral("c");
    f.group->CrossTabCellsField = QStringLiteral("v");
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    dlg.cmdUpdate->click();
    QCOMPARE(f.group->DataSourceType, 3);
    QCOMPARE(f.group->CrossTabType, 2);
    QCOMPARE(f.group->CrossTabRowsField, QStringLiteral("r"));
    QCOMPARE(f.group->CrossTabColsField, QStringLiteral("c"));
    QCOMPARE(f.group->CrossTabCellsField, QStringLiteral("v"));
    // A type no option shows is kept too.
    f.group->DataSourceType = 7;
    frmGroupProperties odd(f.rec.services());
    odd.Init(&f.report, f.group);
    odd.cmdUpdate->click();
    QCOMPARE(f.group->DataSourceType, 7);
}

void TestFrmGroupProperties::queryBuilder()
{
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT 1")}});
    DialogServices services = f.rec.services();
    QString answer;
    QStringList asked;
    // The replacement records the connection only when it is passed the fixture's report, then the
    // SQL and both int arguments, and returns whatever answer holds.
    services.queryBuilder = [&](QWidget*, const Vorbook& report, const QString& sql, int a, int b) {
        const QString connection = &report == &f.report ? report.ConnectionString() : QString();
        asked << connection + u'|' + sql + u'|' + QString::number(a) + QString::number(b);
        return answer;
    };
    frmGroupProperties dlg(services);
    dlg.Init(&f.report, f.group);
    dlg.cmdQueryBuilder->click();
    // Without a connection string, the builder is not called and one message is recorded.
    QCOMPARE(f.rec.messages,
             QStringList{QStringLiteral(
                 "48|VorGroup (MAIN) Properties|Report does not have a valid connection!")});
    QVERIFY(asked.isEmpty());

    // An empty database file is created in a temporary folder, and the inner block closes it
    // before the connection string names it.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("q.db"));
    {
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + db;
    f.report.setConnectionString(cs);
    dlg.cmdQueryBuilder->click();
    // Both int arguments are 0, so the string ends in "|00".
    QCOMPARE(asked, QStringList{cs + QStringLiteral("|SELECT 1|00")});
    // An empty answer leaves the SQL and keeps option 0, while a non-empty one replaces the SQL
    // and checks option 1.
    QCOMPARE(dlg.txtQueryString->toPlainText(), QStringLiteral("SELECT 1"));
    QVERIFY(dlg.optDataSrcType[0]->isChecked());
    answer = QStringLiteral("SELECT a FROM t");
    dlg.cmdQueryBuilder->click();
    QCOMPARE(dlg.txtQueryString->toPlainText(), answer);
    QVERIFY(dlg.optDataSrcType[1]->isChecked());
    dlg.cmdUpdate->click();
    QCOMPARE(groupQueries(f.group), QStringList{QStringLiteral("Main=SELECT a FROM t")});
}

// The help window the dialog's Help button opens answers the keyboard (its input goes
// the window system's way, where a window a modal dialog blocks gets none) while the
// dialog waits. With VOR_DIALOG_SHOTS set, the two are pictured side by side.
void TestFrmGroupProperties::helpUsableWhileOpen()
{
    // The help folder is located from the test data folder, two levels up and then into help.
    help::setHelpFolder(QDir::cleanPath(QStringLiteral(VOR_TEST_DATA_DIR "/../../help")));
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT * FROM Products")}});
    DialogServices services = f.rec.services();
    services.help = {}; // the program's help window
    frmGroupProperties dlg(services);
    dlg.Init(&f.report, f.group);
    QString page;
    int scrolled = 0;
    // The zero-delay timer fires only once exec's event loop is running, so the body runs while
    // the dialog is modal; the scope guard closes help and rejects the dialog even if a QVERIFY
    // returns early, so exec always returns.
    QTimer::singleShot(0, &dlg, [&] {
        const auto done = qScopeGuard([&] {
            CloseHelp();
            dlg.reject();
        });
        QVERIFY(dlg.isModal());
        dlg.cmdHelp->click();
        auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
        QVERIFY(w);
        w->resize(560, 480);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        page = w->source().fileName();
        // The keys go to the help window's QWindow handle, the way window system input travels, so
        // three PageDowns scrolling it shows that the modal dialog does not block it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w->windowHandle(), Qt::Key_PageDown);
        scrolled = w->verticalScrollBar()->value();
        const QString shots = qEnvironmentVariable("VOR_DIALOG_SHOTS");
        if (!shots.isEmpty()) {
            const QPixmap left = dlg.grab(), right = w->grab();
            // The picture is both grabs side by side with a 12-pixel margin, and the help window
            // is drawn 40 pixels lower than the dialog.
            QImage both(left.width() + right.width() + 24, qMax(left.height(), right.height()) + 24,
                        QImage::Format_RGB32);
            both.fill(QColor(0x6B, 0x7B, 0x8C));
            QPainter p(&both);
            p.drawPixmap(12, 12, left);
            p.drawPixmap(left.width() + 12, 12 + 40, right);
            p.end();
            both.save(QDir(shots).filePath(QStringLiteral("help-beside-group.png")));
        }
    });
    dlg.exec();
    QCOMPARE(page, QStringLiteral("Groups.htm"));
    QVERIFY2(scrolled > 0, "the help window did not scroll");
}

// Two queries and option 1 give the list, the editor and the options content while the macro
// checks the layout under the name "group-properties".
void TestFrmGroupProperties::layoutFits()
{
    Fixture f({{QStringLiteral("Main"), QStringLiteral("SELECT id, name FROM customers")},
               {QStringLiteral("Lines"), QStringLiteral("SELECT * FROM lines")}});
    f.group->DataSourceType = 1;
    frmGroupProperties dlg(f.rec.services());
    dlg.Init(&f.report, f.group);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("group-properties"));
}

// QTEST_MAIN builds the application and runs every slot, and the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFrmGroupProperties)
#include "tst_frmgroupproperties.moc"
