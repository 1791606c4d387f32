/*
 * Exercises the scripting binding of the report model with Qt Test. It checks that each model type
 * exposes its script members under the documented names, parameters and return types, that scripts
 * can read, set and call through the report, group and section objects, which error numbers bad
 * calls raise, and how long objects handed to a script stay usable. init loads a fresh report from
 * small.vor before each test and registers it, its DETAIL group and that group's body as VorT,
 * VorG and VorS; cleanup drops the script and then the report, so no test sees another's changes.
 * Data-driven rows are evaluated through run. The print-run tests build their own report in a
 * ReportRunner over a temporary SQLite file and collect script output through a Recorder placed in
 * ScriptObjects.
 */
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "output/VorPages.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/KelFont.h"
#include "report/ReportFile.h"
#include "report/ReportParameters.h"
#include "report/ScriptBinding.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"
#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportRunner.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// The members the script editor's reference document lists: name, P(roperty) or
// M(ethod), parameter text, return type. Scripts reach every public member of the
// model (see tst_scriptmodel); these are the ones the editor offers.
const QList<QPair<QString, QStringList>>& documentedMembers()
{
    // Each entry is name, P or M, parameter text and return type, split on the bar; an empty third
    // part means no parameters and an empty last part no listed return type. The order inside each
    // list is the order the member table must report these members in, because memberListAsData
    // compares lists, not sets.
    static const QList<QPair<QString, QStringList>> list{
        {QStringLiteral("Vorbook"),
         QStringList{
             QStringLiteral("Name|P||String"),
             QStringLiteral("sConnectionString|P||String"),
             QStringLiteral("iConnectionTimeout|P||Long"),
             QStringLiteral("iCommandTimeout|P||Long"),
             QStringLiteral("PreferredPrinter|P||String"),
             QStringLiteral("Orientation|P||OrientationEnum"),
             QStringLiteral("PaperSize|P||Integer"),
             QStringLiteral("Parameters|P||ReportParameters"),
             QStringLiteral("UsePrinterMargins|P||EvetHayirEnum"),
             QStringLiteral("UserMarginLeft|P||Long"),
             QStringLiteral("UserMarginTop|P||Long"),
             QStringLiteral("CurrentCopy|P||Integer"),
             QStringLiteral("FirstGroup|P||VorGroup"),
             QStringLiteral("Margins|P||RectClass"),
             QStringLiteral("PageStart|P||Long"),
             QStringLiteral("PageEnd|P||Long"),
             QStringLiteral("VorPages|P||VorPages"),
             QStringLiteral("Variables|P||PropertyCache"),
             QStringLiteral("PageWidth|P||Long"),
             QStringLiteral("PageHeight|P||Long"),
             QStringLiteral("PrintablePageWidth|P||Long"),
             QStringLiteral("PrintablePageHeight|P||Long"),
             QStringLiteral("PageHeightRemained|P||Long"),
             QStringLiteral("dbData|M|fpEstablishIfNothing As Boolean|Connection"),
             QStringLiteral("Groups|P||VorGroup"),
             QStringLiteral("CurrentPageNumber|P||Long"),
             QStringLiteral("TotalPageCount|P||Long"),
             QStringLiteral("OpenRS|M|spSql As String, ipCursorType As CursorTypeEnum, ipLockType "
                            "As LockTypeEnum|Recordset"),
         }},
        {QStringLiteral("VorGroup"),
         QStringList{
             QStringLiteral("Name|P||String"),
             QStringLiteral("ParentReport|P||Vorbook"),
             QStringLiteral("ParentGroup|P||VorGroup"),
             QStringLiteral("GroupCounter|P||Long"),
             QStringLiteral("SubGroup|P||VorGroup"),
             QStringLiteral("SubGroupCount|P||Long"),
             QStringLiteral("rsGroup|P||VorDataSet"),
             QStringLiteral("GroupDataSet|P||VorDataSet"),
             QStringLiteral("EndOfData|P||Boolean"),
             QStringLiteral("QueryString|P||String"),
             QStringLiteral("Header|P||VorSection"),
             QStringLiteral("Footer|P||VorSection"),
             QStringLiteral("Body|P||VorSection"),
             QStringLiteral("GroupByFields|P||String"),
             QStringLiteral("IsLastBodyData|M||Boolean"),
             QStringLiteral("IsLastData|M||Boolean"),
             QStringLiteral("NewPage|M||"),
             QStringLiteral("Fields|P||VorField"),
         }},
        {QStringLiteral("VorSection"),
         QStringList{
             QStringLiteral("SectionType|P||SectionTypeEnum"),
             QStringLiteral("Height|P||Long"),
             QStringLiteral("IsAutoSize|P||EvetHayirEnum"),
             QStringLiteral("AutoSizeGap|P||Integer"),
             QStringLiteral("ParentReport|P||Vorbook"),
             QStringLiteral("ParentGroup|P||VorGroup"),
             QStringLiteral("rsSection|P||VorDataSet"),
             QStringLiteral("VorObjs|P||VorObjects"),
             QStringLiteral("IsVisible|P||EvetHayirEnum"),
             QStringLiteral("CurrentHorzRepeat|P||Byte"),
             QStringLiteral("Visible|P||EvetHayirEnum"),
             QStringLiteral("IsAligned|P||EvetHayirEnum"),
             QStringLiteral("ForceNewPage|P||EvetHayirEnum"),
             QStringLiteral("RepeatEveryPage|P||EvetHayirEnum"),
             QStringLiteral("KeepTogether|P||EvetHayirEnum"),
             QStringLiteral("SectionTypeName|P||String"),
             QStringLiteral("Name|P||String"),
             QStringLiteral("HorizontalPosition|P||Long"),
             QStringLiteral("RepeatCount|P||Long"),
             QStringLiteral("RepeatWidth|P||Long"),
             QStringLiteral("Fields|P||VorField"),
             QStringLiteral("Shapes|P||VorShape"),
             QStringLiteral("RTFs|P||VorRTF"),
             QStringLiteral("FieldCount|P||Integer"),
             QStringLiteral("RTFCount|P||Integer"),
             QStringLiteral("ShapeCount|P||Integer"),
             QStringLiteral(
                 "CountObjects|M|ipFieldCount As Integer, ipRTFCount As Integer, ipLineCount As "
                 "Integer, ipRectCount As Integer, ipCircleCount As Integer|"),
             QStringLiteral("ResetHorizontalPosition|M||"),
             QStringLiteral("CalculateValues|M||"),
             QStringLiteral("ResetFields|M||"),
             QStringLiteral("CalcHeight|M|ipMinHeight As Long, ipMaxHeight As Long|Long"),
             QStringLiteral("CalcMinHeight|M||Long"),
         }},
        {QStringLiteral("VorObjects"),
         QStringList{
             QStringLiteral("ParentSection|P||VorSection"),
             QStringLiteral("ParentReport|P||Vorbook"),
             QStringLiteral("Objects|P||VorObject"),
             QStringLiteral("Fields|P||VorField"),
             QStringLiteral("RTFs|P||VorRTF"),
             QStringLiteral("Shapes|P||VorShape"),
             QStringLiteral(
                 "CountObjects|M|ipFieldCount As Integer, ipRTFCount As Integer, ipLineCount As "
                 "Integer, ipRectCount As Integer, ipCircleCount As Integer|"),
             QStringLiteral("CalcHeight|M|ipMinHeight As Long, ipMaxHeight As Long|"),
             QStringLiteral("CalcMinHeight|M||Long"),
             QStringLiteral("AddNewField|M|X1 As Single, Y1 As Single, X2 As Single, Y2 As Single, "
                            "fpDraw As Boolean|VorField"),
             QStringLiteral("AddNewRTF|M|X1 As Single, Y1 As Single, X2 As Single, Y2 As Single, "
                            "fpDraw As Boolean|VorRTF"),
             QStringLiteral("AddNewShape|M|ipShapeType As ShapeTypeEnum, X1 As Single, Y1 As "
                            "Single, X2 As Single, Y2 As Single, fpDraw As Boolean|VorShape"),
             QStringLiteral("Clear|M||"),
             QStringLiteral("Item|M|Index As Long|VorObject"),
             QStringLiteral("Count|M||Long"),
             QStringLiteral("CalculateValues|M||"),
             QStringLiteral("ResetFields|M||"),
         }},
        {QStringLiteral("VorObject"),
         QStringList{
             QStringLiteral("Name|P||String"),
             QStringLiteral("Index|P||Long"),
             QStringLiteral("ParentSection|P||VorSection"),
             QStringLiteral("X1|P||Long"),
             QStringLiteral("Y1|P||Long"),
             QStringLiteral("X2|P||Long"),
             QStringLiteral("Y2|P||Long"),
             QStringLiteral("ForeColor|P||Long"),
             QStringLiteral("FillColor|P||Long"),
             QStringLiteral("DrawWidth|P||Byte"),
             QStringLiteral("DrawStyle|P||DrawStyleConstants"),
             QStringLiteral("FillStyle|P||FillStyleConstants"),
             QStringLiteral("RunTimeSectionID|P||Long"),
             QStringLiteral("Visible|P||EvetHayirEnum"),
             QStringLiteral("VorObjs|M| As VorObjects|"),
             QStringLiteral("dbData|P||Connection"),
             QStringLiteral("Left|P||Long"),
             QStringLiteral("LeftX|P||"),
             QStringLiteral("Right|P||Long"),
             QStringLiteral("RightX|P||"),
             QStringLiteral("Top|P||Long"),
             QStringLiteral("TopX|P||"),
             QStringLiteral("Bottom|P||Long"),
             QStringLiteral("BottomX|P||"),
             QStringLiteral("Width|P||Long"),
             QStringLiteral("Height|P||Long"),
             QStringLiteral("Center|P||Double"),
             QStringLiteral("Middle|P||Double"),
             QStringLiteral("DupplicateTo|M|obj As VorObject, fpCopyName As Boolean|"),
             QStringLiteral("Destroy|M||"),
         }},
        {QStringLiteral("VorField"),
         QStringList{
             QStringLiteral("FieldType|P||FieldTypeEnum"),
             QStringLiteral("TextColor|P||Long"),
             QStringLiteral("TextFormat|P||String"),
             QStringLiteral("TextFont|P||KelFont"),
             QStringLiteral("FontAngle|P||Long"),
             QStringLiteral("HorzAlign|P||HorizontalAlignmentEnum"),
             QStringLiteral("VertAlign|P||VerticalAlignmentEnum"),
             QStringLiteral("MultiLine|P||EvetHayirEnum"),
             QStringLiteral("NoClip|P||EvetHayirEnum"),
             QStringLiteral("WordBreak|P||EvetHayirEnum"),
             QStringLiteral("ExpandTabs|P||EvetHayirEnum"),
             QStringLiteral("CaseFormat|P||CaseFormatEnum"),
             QStringLiteral("Name|P||String"),
             QStringLiteral("Value|P||"),
             QStringLiteral("Visible|P||Byte"),
             QStringLiteral("ParentSection|P||VorSection"),
             QStringLiteral("ParentReport|P||Vorbook"),
             QStringLiteral("VorObj|P||VorObject"),
             QStringLiteral("CalcValue|P||"),
             QStringLiteral("CalcHeight|P||Long"),
             QStringLiteral("FormattedValue|P||String"),
             QStringLiteral("CalculateValue|M||String"),
             QStringLiteral("Reset|M||"),
         }},
        {QStringLiteral("VorShape"),
         QStringList{
             QStringLiteral("ExtendTo|P||ExtendToEnum"),
             QStringLiteral("ShapeType|P||ShapeTypeEnum"),
             QStringLiteral("Name|P||String"),
             QStringLiteral("Visible|P||Byte"),
             QStringLiteral("ParentSection|P||VorSection"),
             QStringLiteral("ParentReport|P||Vorbook"),
             QStringLiteral("VorObj|P||VorObject"),
         }},
        {QStringLiteral("VorRTF"),
         QStringList{
             QStringLiteral("Value|P||String"),
             QStringLiteral("CanShrink|P||EvetHayirEnum"),
             QStringLiteral("CanExpand|P||EvetHayirEnum"),
             QStringLiteral("CanSplit|P||EvetHayirEnum"),
             QStringLiteral("EvaluateValue|P||EvetHayirEnum"),
             QStringLiteral("LoadFile|M|spFileName As String|Boolean"),
             QStringLiteral("Name|P||String"),
             QStringLiteral("Visible|P||Byte"),
             QStringLiteral("ParentSection|P||VorSection"),
             QStringLiteral("ParentReport|P||Vorbook"),
             QStringLiteral("VorObj|P||VorObject"),
         }},
        {QStringLiteral("PropertyCache"),
         QStringList{
             QStringLiteral("Add|M|spName As String, spValue As Variant, spType As String, "
                            "spCaption As String|PropertyItem"),
             QStringLiteral("Count|P||Long"),
             QStringLiteral("Item|M|vpIndex As Variant|PropertyItem"),
             QStringLiteral("Clear|M||"),
             QStringLiteral("Remove|M|vpIndex As Variant|Variant"),
             QStringLiteral("ItemExists|M|vpIndex As Variant|Boolean"),
         }},
        {QStringLiteral("PropertyItem"),
         QStringList{
             QStringLiteral("Caption|P||String"),
             QStringLiteral("Name|P||String"),
             QStringLiteral("Value|P||Variant"),
             QStringLiteral("DataType|P||String"),
             QStringLiteral("Index|P||Long"),
         }},
        {QStringLiteral("ReportParameterDef"),
         QStringList{
             QStringLiteral("PrevParam|P||ReportParameterDef"),
             QStringLiteral("NextParam|P||ReportParameterDef"),
             QStringLiteral("Name|P||String"),
             QStringLiteral("Caption|P||String"),
             QStringLiteral("Value|P||String"),
             QStringLiteral("Values|P||String"),
             QStringLiteral("DataType|P||String"),
             QStringLiteral("Required|P||Boolean"),
             QStringLiteral("Visible|P||Boolean"),
         }},
        {QStringLiteral("ReportParameters"),
         QStringList{
             QStringLiteral("Count|P||Long"),
             QStringLiteral("FirstParam|P||ReportParameterDef"),
             QStringLiteral("LastParam|P||ReportParameterDef"),
             QStringLiteral("Add|M|spName As String, spValue As String, spDataType As String, "
                            "spCaption As String, spValues As String, fpRequired As Boolean, "
                            "fpVisible As Boolean|ReportParameterDef"),
             QStringLiteral("Remove|M|param As ReportParameterDef|"),
             QStringLiteral("Clear|M||"),
             QStringLiteral("CountVisible|M|fpVisible As Boolean|Long"),
             QStringLiteral("Item|M|vpIndex As Variant|ReportParameterDef"),
         }},
        {QStringLiteral("KelFont"),
         QStringList{
             QStringLiteral("Name|P||String"),
             QStringLiteral("Size|P||Single"),
             QStringLiteral("Bold|P||Boolean"),
             QStringLiteral("Italic|P||Boolean"),
             QStringLiteral("Underline|P||Boolean"),
             QStringLiteral("Strikethrough|P||Boolean"),
             QStringLiteral("CharSet|P||Integer"),
         }},
    };
    return list;
}

// Members whose behaviour is not written yet (group printing).
const QStringList& pendingMembers()
{
    // Entries take the form Type.Member and are matched against the first bar-separated part of a
    // documented row; while the list is empty, every documented member is expected to be bound.
    static const QStringList list{};
    return list;
}

// A small SQLite file with three orders.
bool makeOrders(const QString& path)
{
    // A fresh UUID names the connection, so this helper never reuses or clashes with another
    // QSqlDatabase connection registered in the process.
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        // The database handle lives in this inner block so that it is destroyed before
        // removeDatabase runs, which Qt expects once no handle to the connection remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // Three orders, Ada 10, Bo 25 and Cem 7, which later checks rely on: a count of 3, a sum
        // of 42 and Bo as the largest amount. ok stays true only while the open and every earlier
        // statement succeeded, and the && skips the remaining statements after the first failure.
        for (const char* sql :
             {"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT, amount INTEGER)",
              "INSERT INTO orders VALUES (1, 'Ada', 10)", "INSERT INTO orders VALUES (2, 'Bo', 25)",
              "INSERT INTO orders VALUES (3, 'Cem', 7)"})
            ok = ok && q.exec(QString::fromLatin1(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Rebuilds a documented row from a ScriptMemberDoc in the same name, P or M, params, return
// layout, so the table's view compares with documentedMembers as plain strings; a method doc for
// IsLastData gives "IsLastData|M||Boolean".
QString row(const ScriptMemberDoc& d)
{
    return d.name + QLatin1Char('|') + (d.isProperty ? QLatin1Char('P') : QLatin1Char('M')) +
           QLatin1Char('|') + d.params + QLatin1Char('|') + d.returnType;
}

} // namespace

// QTest runs each slot between init and cleanup; a slot with a matching _data slot runs once per
// row that the _data slot adds.
class TestScriptBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void memberListAsData_data();
    void memberListAsData();
    void tableOfAnObject();
    void dataAndPageTables_data();
    void dataAndPageTables();
    void callKinds();

    void scripts_data();
    void scripts();
    void errors_data();
    void errors();
    void menusAndLists();
    void propertyCacheTable();
    void borrowedObjectAfterClear();
    void ownerlessObjectOutlivesReport();
    void dataSetsInSectionScript();
    void scriptsDuringPrintRun();
    void recordSetDuringPrintRun();
    void loadRtfFile();

private:
    // Runs optional statements, then evaluates one expression in the same script, so the
    // expression sees any variables the statements assigned.
    vb::Variant run(const QString& code, const QString& expression);

    // Loaded anew by init for each test; tests that reset it early show how script references
    // behave once the report's objects are gone.
    std::unique_ptr<Vorbook> m_book;
    // Holds borrowed references into m_book, which is why cleanup releases it first.
    std::unique_ptr<vbs::ScriptControl> m_script;
};

void TestScriptBinding::initTestCase()
{
    // Expected strings such as "12.5" and "True" assume the English locale, which is set here once
    // for the whole run.
    vb::setLocale(vb::Locale::english());
}

void TestScriptBinding::init()
{
    m_book = std::make_unique<Vorbook>();
    // A failed load stops the test with the reader's error text as the message.
    QString error;
    QVERIFY2(LoadReportFile(*m_book, QStringLiteral(VOR_TEST_DATA_DIR "/scriptbinding/small.vor"),
                            &error),
             qPrintable(error));
    // Group lookup ignores case: init asks for "DETAIL" while other tests ask for "detail" and
    // "main".
    VorGroup* detail = m_book->Groups(QStringLiteral("DETAIL"));
    QVERIFY(detail && detail->Body());
    // The section script frame: the report, the section's group and the section.
    m_script = std::make_unique<vbs::ScriptControl>();
    // fromBorrowed gives the script non-owning references; once the report frees these objects,
    // script uses of them raise 424, as borrowedObjectAfterClear shows.
    m_script->AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(m_book.get()), true);
    m_script->AddObject(QStringLiteral("VorG"), vb::Variant::fromBorrowed(detail), true);
    m_script->AddObject(QStringLiteral("VorS"), vb::Variant::fromBorrowed(detail->Body()), true);
}

void TestScriptBinding::cleanup()
{
    // The script is dropped first, while the objects it borrows still exist.
    m_script.reset();
    m_book.reset();
}

vb::Variant TestScriptBinding::run(const QString& code, const QString& expression)
{
    // Empty code skips ExecuteStatement, so a row can test a pure expression.
    if (!code.isEmpty())
        m_script->ExecuteStatement(code);
    return m_script->Eval(expression);
}

void TestScriptBinding::memberListAsData_data()
{
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QStringList>("expected");
    // Adds one row per documented interface, named after it; members listed in pendingMembers as
    // Type.Member are dropped from the expected list.
    for (const auto& [name, members] : documentedMembers()) {
        QStringList bound;
        for (const QString& m : members)
            if (!pendingMembers().contains(name + QLatin1Char('.') +
                                           m.section(QLatin1Char('|'), 0, 0)))
                bound.append(m);
        QTest::newRow(qPrintable(name)) << name << bound;
    }
}

void TestScriptBinding::memberListAsData()
{
    QFETCH(QString, interfaceName);
    QFETCH(QStringList, expected);
    // Finds the interface by name in scriptInterfaces; a missing name leaves table null and fails
    // the QVERIFY below.
    const automation::MemberTable* table = nullptr;
    for (const ScriptInterface& i : scriptInterfaces())
        if (i.name == interfaceName)
            table = i.table;
    QVERIFY(table);
    QCOMPARE(table->typeName(), interfaceName);
    // Each listed member is bound as listed, in the document's order; the tables hold
    // the model's other public members besides.
    QStringList listed;
    // Names alone decide which table docs are kept; those docs are then rebuilt with row and
    // compared whole, so a wrong kind, parameter text, return type or order fails, while
    // undocumented extra members are ignored.
    for (const QString& e : expected)
        listed.append(e.section(QLatin1Char('|'), 0, 0));
    QStringList actual;
    for (const ScriptMemberDoc& d : scriptMemberDocs(*table))
        if (listed.contains(d.name))
            actual.append(row(d));
    QCOMPARE(actual, expected);
}

void TestScriptBinding::tableOfAnObject()
{
    // scriptMemberTable maps a live object to the static table of its class, so the section's and
    // the field's tables are the very objects that members() returns.
    VorSection* body = m_book->Groups(QStringLiteral("detail"))->Body();
    QCOMPARE(scriptMemberTable(body), &VorSection::members());
    QCOMPARE(scriptMemberTable(body->Fields(vb::Variant(QStringLiteral("Amount"))).get()),
             &VorField::members());
    // Margins is a member object with its own table, typed RectClass to match the Vorbook Margins
    // row.
    QCOMPARE(scriptMemberTable(&m_book->Margins)->typeName(), QStringLiteral("RectClass"));
    // Thirteen matches the interfaces in documentedMembers, so adding an interface to
    // scriptInterfaces changes this count.
    QCOMPARE(scriptInterfaces().size(), 13);

    // Real parameters of a parameterised property, as the type inspector shows them.
    const automation::MemberEntry* groups =
        Vorbook::members().find(QStringLiteral("groups"), vb::CallType::PropertyGet);
    QVERIFY(groups);
    QCOMPARE(groups->info.params.size(), 1);
    QCOMPARE(groups->info.params.at(0).name, QStringLiteral("GrpName"));
    const automation::MemberEntry* count =
        VorSection::members().find(QStringLiteral("CountObjects"), vb::CallType::Method);
    // CountObjects hands its counts back through its arguments, so its first parameter must be by
    // reference; the byref counts script relies on this.
    QVERIFY(count && count->info.params.at(0).byRef);
}

void TestScriptBinding::dataAndPageTables_data()
{
    // The public members of the classes behind rsGroup and VorPages, in their order;
    // the record cache and page output stay with the engine.
    QTest::addColumn<QString>("typeName");
    // Unlike memberListAsData, these rows list every member, so the whole table is compared, order
    // included.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("VorDataSet") << QStringLiteral("VorDataSet")
                                << QStringLiteral(
                                       "ParentGroup ParentReport Count Position BOF EOF Fields "
                                       "Clear Destroy IsDataAvailable IsFirstData IsLastData "
                                       "OpenSet MoveFirst MoveNext MovePrevious CloseSet AddData "
                                       "GetData RemoveData")
                                       .split(u' ');
    // VorData is the per-query object a data set hands out through GetData.
    QTest::newRow("VorData") << QStringLiteral("VorData")
                             << QStringLiteral("sName sQuery ParentList rsData BOF EOF Position "
                                               "Fields Destroy OpenRS MoveFirst MoveNext "
                                               "MovePrevious IsLastData CloseRS")
                                    .split(u' ');
    QTest::newRow("VorPages") << QStringLiteral("VorPages")
                              << QStringLiteral("CurrentPage Count BOP EOP TwipsPerPixelX "
                                                "TwipsPerPixelY NewPage RemoveTrailingBlanks "
                                                "FirstPage PrevPage NextPage LastPage Item Destroy")
                                     .split(u' ');
    QTest::newRow("VorPage") << QStringLiteral("VorPage")
                             << QStringLiteral("PageNumber VorObjects NewField NewShape NewRTF "
                                               "Destroy")
                                    .split(u' ');
}

void TestScriptBinding::dataAndPageTables()
{
    QFETCH(QString, typeName);
    QFETCH(QStringList, names);
    // The main group's set, which small.vor gives one query, so GetData with 1 yields a VorData.
    VorDataSet& set = m_book->FirstGroup()->GroupDataSet();
    VorPages pages;
    // NewPage gives the page store a current page, so CurrentPage has a VorPage to inspect for the
    // VorPage row.
    pages.NewPage();
    // The data set is the object checked unless typeName picks one of the other three.
    vb::Object* object = &set;
    if (typeName == u"VorData")
        object = set.GetData(vb::Variant::fromLong(1)).get();
    else if (typeName == u"VorPages")
        object = &pages;
    else if (typeName == u"VorPage")
        object = pages.CurrentPage();
    const automation::MemberTable* table = scriptMemberTable(object);
    QVERIFY(table);
    QCOMPARE(table->typeName(), typeName);
    QStringList actual;
    for (const ScriptMemberDoc& d : scriptMemberDocs(*table))
        actual.append(d.name);
    QCOMPARE(actual, names);
    // The record cache is the engine's alone.
    QVERIFY(!table->hasMember(QStringLiteral("UseCache")));
    // Page output members are absent from the VorPages table as well.
    QVERIFY(!table->hasMember(QStringLiteral("OutputPages")));
}

void TestScriptBinding::callKinds()
{
    // FirstGroup is MAIN, whose SubGroup is the DETAIL group the script knows as VorG.
    VorGroup* main = m_book->FirstGroup();
    // A property reached as a method call, a method reached as a value read.
    QCOMPARE(main->invoke(QStringLiteral("NAME"), vb::CallType::Method, {}).string(),
             QStringLiteral("MAIN"));
    // invoke accepts a CallType that differs from the member's kind: Name is a property asked for
    // as a method in upper case, and the header's CalcMinHeight, 12, is a method read as a
    // property get.
    VorSection* header = main->Header();
    QCOMPARE(
        vb::toLong(header->invoke(QStringLiteral("CalcMinHeight"), vb::CallType::PropertyGet, {})),
        12);
    // A parameterised get, and a let with an index.
    std::vector<vb::Variant> args{vb::Variant(QStringLiteral("detail"))};
    // Groups takes the group name as its argument and returns a non-owning reference, because the
    // report keeps ownership of the group.
    const vb::Variant g = m_book->invoke(QStringLiteral("Groups"), vb::CallType::PropertyGet, args);
    QVERIFY(g.isObject() && !g.object().isOwning());
    QCOMPARE(static_cast<VorGroup*>(g.object().get()), main->SubGroup());
    // For a let, the index comes first and the new value last; the let names the query "main"
    // while the read below uses position 1, and both reach the same query.
    std::vector<vb::Variant> let{vb::Variant(QStringLiteral("main")),
                                 vb::Variant(QStringLiteral("SELECT 2"))};
    main->invoke(QStringLiteral("QueryString"), vb::CallType::PropertyLet, let);
    QCOMPARE(main->QueryString(vb::Variant(qint32(1))), QStringLiteral("SELECT 2"));
}

void TestScriptBinding::scripts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // Each row holds statements to run, possibly empty, an expression, and the expected result as
    // converted by vb::toString.
    auto add = [](const char* name, const char* code, const char* expr, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(code) << QString::fromUtf8(expr)
                            << QString::fromUtf8(expected);
    };
    // Reading through the three objects and the chains behind them.
    add("report name", "", "VorT.Name", "Sales");
    // Unqualified names are looked up across the global objects: Name resolves on the report,
    // giving Sales rather than the section's "DETAIL Body", and SectionTypeName resolves on the
    // section, giving Body.
    add("visible member", "", "Name & \"/\" & SectionTypeName", "Sales/Body");
    add("group by name", "", "VorT.Groups(\"main\").Name", "MAIN");
    // A missing group reads as Nothing, whereas reading Name from a missing field raises 424 in
    // errors_data.
    add("no such group", "", "VorT.Groups(\"none\") Is Nothing", "True");
    add("group chain", "", "VorT.FirstGroup.SubGroup Is VorG", "True");
    add("parent group", "", "VorG.ParentGroup.Name & \" \" & VorG.ParentGroup.Header.Name",
        "MAIN MAIN Header");
    add("section name", "", "VorS.Name", "DETAIL Body");
    // Outside a print run, Value returns the field's stored expression text unchanged.
    add("field of group", "", "VorT.FirstGroup.Fields(\"total\").Value", "@sumof(Amount)@");
    // Section Fields counts from 1, so Amount, the first object, is Fields(1); record-set Fields
    // in the print-run tests counts from 0.
    add("field by position", "", "VorS.Fields(1).Name", "Amount");
    add("type names", "",
        "TypeName(VorS.VorObjs) & TypeName(VorS.RTFs(\"Note\")) & TypeName(VorS.Shapes(\"Box\"))",
        "VorObjectsVorRTFVorShape");
    // The values concatenate as 1, 1, 1 and 3: one field, one rich-text object, one shape and
    // three objects in all.
    add("counts", "", "VorS.FieldCount & VorS.RTFCount & VorS.ShapeCount & VorS.VorObjs.Count",
        "1113");
    // Item and Objects both take a 1-based position over all objects: 2 is Note and 3 is Box.
    add("object item", "", "VorS.VorObjs.Item(2).Name & VorS.VorObjs.Objects(3).Name", "NoteBox");
    // Item past the end gives Nothing, while Objects(9) raises 9 in errors_data.
    add("item out of range", "", "VorS.VorObjs.Item(9) Is Nothing", "True");
    // Box is reached both as Shapes("Box") and as Shapes(3), its position among all of the
    // section's objects; its VorObj is 38 wide and centred at 21.
    add("inner object", "",
        "VorS.Shapes(\"Box\").VorObj.Width & \",\" & VorS.Shapes(3).VorObj.Center", "38,21");
    add("font", "", "VorS.Fields(1).TextFont.Name & VorS.Fields(1).TextFont.Size", "Courier New10");
    // Reads 2, From, Region and 1: the parameter count, the caption of start, the name of the
    // parameter after the first, and the count from CountVisible(False).
    add("parameters", "",
        "VorT.Parameters.Count & VorT.Parameters.Item(\"start\").Caption & "
        "VorT.Parameters.FirstParam.NextParam.Name & VorT.Parameters.CountVisible(False)",
        "2FromRegion1");
    add("margins", "", "VorT.Margins.Left + VorT.Margins.Bottom", "0");
    add("variables outside a run", "", "VorT.Variables Is Nothing", "True");
    // Concatenates "SELECT 1", the main query's text, with a GroupCounter of 0 into "SELECT 10".
    add("group data", "", "VorG.ParentGroup.QueryString(\"main\") & VorG.GroupCounter",
        "SELECT 10");
    // The body's minimum height is 50; the same call on the header gives 12 in callKinds.
    add("method read as a value", "", "VorS.CalcMinHeight", "50");
    // The main set holds one query, found here by the name "MAIN"; GetData accepts either a name
    // or a 1-based position.
    add("group data set", "",
        "TypeName(VorG.ParentGroup.GroupDataSet) & VorG.ParentGroup.GroupDataSet.Count & "
        "VorG.ParentGroup.GroupDataSet.GetData(\"MAIN\").sQuery & "
        "TypeName(VorG.ParentGroup.GroupDataSet.GetData(1))",
        "VorDataSet1SELECT 1VorData");
    add("data set parents", "",
        "VorG.ParentGroup.GroupDataSet.ParentGroup Is VorG.ParentGroup And "
        "VorG.GroupDataSet.ParentReport Is VorT And "
        "VorG.ParentGroup.GroupDataSet.GetData(1).ParentList Is VorG.ParentGroup.GroupDataSet",
        "True");
    // Before OpenSet, a query has no record set and the set's Position is 0.
    add("closed query", "",
        "(VorG.ParentGroup.GroupDataSet.GetData(1).rsData Is Nothing) & "
        "VorG.ParentGroup.GroupDataSet.Position",
        "True0");
    add("no record set outside a run", "",
        "(VorG.rsGroup Is Nothing) & (VorS.rsSection Is Nothing)", "TrueTrue");
    // RemoveData matches "Q1" to q1 regardless of case, leaving only q2, so the loop collects q2
    // and Count reads 1.
    add("add and remove query",
        "VorG.GroupDataSet.AddData \"q1\", \"SELECT 1\" : VorG.GroupDataSet.AddData \"q2\", \"\" : "
        "VorG.GroupDataSet.RemoveData \"Q1\" : s = \"\" : "
        "For Each d In VorG.GroupDataSet : s = s & d.sName : Next",
        "s & VorG.GroupDataSet.Count", "q21");
    // The data object's sQuery and the group's QueryString address the same text.
    add("set query text",
        "VorG.GroupDataSet.AddData \"q\", \"\" : "
        "VorG.GroupDataSet.GetData(1).sQuery = \"SELECT 3\"",
        "VorG.QueryString(\"q\")", "SELECT 3");
    add("no connection", "",
        "(VorT.dbData(False) Is Nothing) & (VorS.Fields(1).VorObj.dbData Is Nothing)", "TrueTrue");
    // Outside a run, both page numbers read 0 and there is no page store.
    add("pages outside a run", "",
        "VorT.CurrentPageNumber & VorT.TotalPageCount & (VorT.VorPages Is Nothing)", "00True");
    // CalculateValue returns the CalcValue just set, so "7" appears twice.
    add("calculated value", "VorS.Fields(1).CalcValue = \"7\"",
        "VorS.Fields(1).CalcValue & VorS.Fields(1).CalculateValue", "77");
    // Only checks that these four calls run without error; the expression is a constant.
    add("section values",
        "VorS.CalculateValues : VorS.ResetFields : VorS.VorObjs.CalculateValues : "
        "VorS.VorObjs.ResetFields",
        "1", "1");

    // Setting properties.
    add("set name", "VorT.Name = \"Other\"", "VorT.Name", "Other");
    // With these values PageHeightRemained reads PageEnd minus PageStart: 40 - 12 = 28.
    add("set page", "VorT.PageStart = 12 : VorT.PageEnd = 40", "VorT.PageHeightRemained", "28");
    add("set field value", "VorS.Fields(\"Amount\").Value = \"x\"", "VorS.Fields(1).Value", "x");
    // Left moves the whole object: its width stays 38, so X2 and Right both read 10 + 38 = 48.
    add("set geometry", "VorS.Shapes(\"Box\").VorObj.Left = 10",
        "VorS.Shapes(\"Box\").VorObj.X2 & \",\" & VorS.Shapes(\"Box\").VorObj.Right", "48,48");
    // LeftX moves only the left edge, so the right edge stays put and Width drops from 38 to 35.
    add("set edge only", "VorS.Shapes(\"Box\").VorObj.LeftX = 5",
        "VorS.Shapes(\"Box\").VorObj.Width", "35");
    add("set font", "VorS.Fields(1).TextFont.Bold = True : VorS.Fields(1).TextFont.Size = 12.5",
        "VorS.Fields(1).TextFont.Bold & VorS.Fields(1).TextFont.Size", "True12.5");
    add("set margins", "VorT.Margins.Top = 7", "VorT.Margins.Top", "7");
    // Spaces around each comma-separated name are trimmed on set: " a , b " reads back as "a,b".
    add("set group by", "VorG.GroupByFields = \" a , b \"", "VorG.GroupByFields", "a,b");
    add("set query", "VorG.ParentGroup.QueryString(\"main\") = \"SELECT 2\"",
        "VorG.ParentGroup.QueryString(1)", "SELECT 2");
    // Item(2) is the last of the two parameters, so the new value shows through LastParam.
    add("set parameter", "VorT.Parameters.Item(2).Value = \"South\"",
        "VorT.Parameters.LastParam.Value", "South");
    // Count goes from 2 to 3, and the new parameter is appended as LastParam.
    add("add parameter", "VorT.Parameters.Add \"P3\", \"7\", \"N\", \"Cap\", \"\", False, True",
        "VorT.Parameters.Count & VorT.Parameters.LastParam.Name", "3P3");
    // Removing start leaves Region first and Count at 1.
    add("remove parameter", "VorT.Parameters.Remove VorT.Parameters.FirstParam",
        "VorT.Parameters.Count & VorT.Parameters.FirstParam.Name", "1Region");
    // AddNewField returns the new field; FieldCount rises to 2 and Y2 is the 8 passed in.
    add("add field", "Set f = VorS.VorObjs.AddNewField(1, 2, 30, 8, False)",
        "TypeName(f) & VorS.FieldCount & f.VorObj.Y2", "VorField28");
    // The five by-reference arguments come back as Integers 1, 1, 0, 1 and 0, in the parameter
    // order field, RTF, line, rectangle, circle.
    add("byref counts", "Dim a, b, c, d, e : VorS.CountObjects a, b, c, d, e",
        "a & b & c & d & e & TypeName(a)", "11010Integer");
    // CalcHeight fills both by-reference bounds and also returns the height; all three are 50 for
    // this body.
    add("byref heights", "Dim lo, hi : h = VorS.CalcHeight(lo, hi)", "lo & \",\" & hi & \",\" & h",
        "50,50,50");
    // With False, the target keeps its own name Amount while its Y2 becomes 50.
    add("duplicate", "VorS.Shapes(3).VorObj.DupplicateTo VorS.Fields(1), False",
        "VorS.Fields(1).VorObj.Y2 & VorS.Fields(1).Name", "50Amount");
    // Passing the section's own collection is accepted; another section's collection raises 5 in
    // errors_data.
    add("owning collection", "VorS.Fields(1).VorObj.VorObjs VorS.VorObjs", "1", "1");
    // Call on a property get is accepted as a statement.
    add("property by call", "Call VorT.Groups(\"MAIN\")", "1", "1");

    // Yes/no settings store 1 for True, as the file reader does.
    add("field flags", "VorS.Fields(1).MultiLine = True : VorS.Fields(1).WordBreak = -1",
        "VorS.Fields(1).MultiLine & VorS.Fields(1).WordBreak", "11");
    // Visible is typed Byte, and setting it on the field also shows through the field's VorObj.
    add("field visible", "VorS.Fields(1).Visible = True",
        "VorS.Fields(1).Visible & TypeName(VorS.Fields(1).Visible) & VorS.Fields(1).VorObj.Visible",
        "1Byte1");
    // Setting Visible through the inner VorObj shows on the shape.
    add("inner visible", "VorS.Shapes(3).VorObj.Visible = True", "VorS.Shapes(3).Visible", "1");
    // Any non-zero value, even 5, stores 1.
    add("rtf flags", "VorS.RTFs(2).CanSplit = True : VorS.RTFs(2).EvaluateValue = 5",
        "VorS.RTFs(2).CanSplit & VorS.RTFs(2).EvaluateValue", "11");
    // IsVisible reads 1 after being set False and then setting Visible True, so the two names
    // share one setting.
    add("section flags", "VorS.IsVisible = False : VorS.IsAutoSize = True : VorS.Visible = True",
        "VorS.IsVisible & VorS.IsAutoSize", "11");
    add("report flag", "VorT.UsePrinterMargins = True", "VorT.UsePrinterMargins", "1");
    // False stores 0, replacing the earlier True.
    add("no", "VorS.Fields(1).NoClip = True : VorS.Fields(1).NoClip = False",
        "VorS.Fields(1).NoClip", "0");

    // For Each over a section's objects.
    add("for each", "n = \"\" : For Each o In VorS.VorObjs : n = n & o.Name & \";\" : Next", "n",
        "Amount;Note;Box;");
}

void TestScriptBinding::scripts()
{
    QFETCH(QString, code);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    try {
        // A script error fails the row with its number and description instead of leaving an
        // uncaught exception to QTest.
        QCOMPARE(vb::toString(run(code, expression)), expected);
    } catch (const vb::Error& e) {
        QFAIL(qPrintable(QStringLiteral("error %1: %2").arg(e.number()).arg(e.description())));
    }
}

void TestScriptBinding::errors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("number");

    // Each row expects the number of the vb::Error that the statements or the expression throw.
    auto add = [](const char* name, const char* code, const char* expr, int number) {
        QTest::newRow(name) << QString::fromUtf8(code) << QString::fromUtf8(expr) << number;
    };
    add("unknown member", "", "VorT.Nothing2", 438);
    add("unknown on object", "", "VorS.Fields(1).Colour", 438);
    add("unknown assignment", "VorS.Fields(1).Colour = 1", "1", 438);
    // Assigning to a read-only property raises the same 438 as an unknown member.
    add("read-only property", "VorT.PrintablePageWidth = 3", "1", 438);
    // Concatenating the report object needs a default member, and Vorbook has none.
    add("no default member", "", "VorT & \"\"", 438);
    add("too many arguments", "", "VorT.Name(1, 2)", 450);
    // Too many arguments raise 450 and a left-out required one raises 449; AddNewField needs five.
    add("argument left out", "", "VorS.VorObjs.AddNewField(1, 2)", 449);
    // Fields returns Nothing for an unknown name, so reading Name from it raises 424.
    add("nothing found", "", "VorS.Fields(\"none\").Name", 424);
    add("objects out of range", "", "VorS.VorObjs.Objects(9).Name", 9);
    add("negative width", "VorS.Fields(1).VorObj.Width = -1", "1", 50000);
    // 300 is refused with 6, while the negative width and the duplicate parameter raise 50000.
    add("repeat overflow", "VorS.RepeatCount = 300", "1", 6);
    // start already exists in small.vor, so Add refuses it.
    add("duplicate parameter",
        "VorT.Parameters.Add \"start\", \"\", \"T\", \"\", \"\", False, True", "1", 50000);
    // Each object accepts only the VorObjects of its own section; the MAIN header's collection
    // raises 5.
    add("foreign collection", "VorS.Fields(1).VorObj.VorObjs VorG.ParentGroup.Header.VorObjs", "1",
        5);
    // The report itself is refused as a target and raises 13.
    add("duplicate onto a non-object", "VorS.Fields(1).VorObj.DupplicateTo VorT, True", "1", 13);
    // Parameters offers no enumeration, unlike VorObjs and data sets.
    add("no for each", "For Each p In VorT.Parameters : Next", "1", 451);
    // The DETAIL group's data set starts with no queries; field reads, OpenSet and a query name
    // containing a space all raise this same number.
    add("empty data set", "", "VorG.GroupDataSet.Fields(\"x\")", int(0x80040000));
    add("open on empty set", "VorG.GroupDataSet.OpenSet False", "1", int(0x80040000));
    add("bad query name", "VorG.GroupDataSet.AddData \"a b\", \"\"", "1", int(0x80040000));
    // A name GetData does not know raises 5 rather than returning Nothing.
    add("no query of that name", "", "VorG.ParentGroup.GroupDataSet.GetData(\"none\").sName", 5);
    // A query whose set was never opened cannot be moved and raises 91.
    add("closed query moved", "VorG.ParentGroup.GroupDataSet.GetData(1).MoveNext", "1", 91);
    // A missing file raises 53.
    add("no rich-text file", "", "VorS.RTFs(\"Note\").LoadFile(\"/nonexistent/x.rtf\")", 53);
    // A script may name any path: a device is refused, not read without end.
    add("rich text from a device", "", "VorS.RTFs(\"Note\").LoadFile(\"/dev/zero\")", 75);
}

void TestScriptBinding::errors()
{
    QFETCH(QString, code);
    QFETCH(QString, expression);
    QFETCH(int, number);
    // got stays 0 when nothing throws, so a row that expects an error fails on the comparison.
    int got = 0;
    try {
        run(code, expression);
    } catch (const vb::Error& e) {
        got = e.number();
    }
    QCOMPARE(got, number);
}

void TestScriptBinding::menusAndLists()
{
    // Menus belong to the MAIN header; History is a local list capped at two items.
    VorSection* header = m_book->FirstGroup()->Header();
    VorList history;
    history.iMaxItems = 2;
    m_script->AddObject(QStringLiteral("Menus"), vb::Variant::fromBorrowed(&header->Menus()));
    m_script->AddObject(QStringLiteral("History"), vb::Variant::fromBorrowed(&history));
    // The script adds two Drill menus, collects each one's Name and ValueFromField, then pushes a,
    // b and c into History and pops the last one.
    m_script->ExecuteStatement(QStringLiteral(
        "Set m = Menus.Add(\"Drill\", \"One\", \"First\", \"Amount\", True) : "
        "Menus.Add \"Drill\", \"Two\", \"Second\", \"\", 0 : "
        "s = \"\" : For Each e In Menus : s = s & e.Name & e.ValueFromField & \";\" : Next : "
        "History.PushItem \"a\" : History.PushItem \"b\", Nothing, 5 : History.PushItem \"c\" : "
        "Set popped = History.PopItem"));
    // Reads One1;Two0; then Count 2, True for the lookup in a different case, and the caption
    // First: True stored ValueFromField as 1 and 0 stored 0.
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral(
                 "s & Menus.Count & Menus.ItemExists(\"drill\", \"TWO\") & m.MenuCaption"))),
             QStringLiteral("One1;Two0;2TrueFirst"));
    // The C++ side sees the same menu: the first item's ValueFromField is the 1 that True stored.
    QCOMPARE(header->Menus().Item(vb::Variant(qint32(1)))->ValueFromField, 1);
    // With iMaxItems 2, pushing c drops a; popping takes c and leaves one item, b with value 5,
    // hence 1b5c.
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral(
                 "History.Count & History.LastItem.Name & History.LastItem.Value & popped.Name"))),
             QStringLiteral("1b5c"));
    int got = 0;
    try {
        // An item already in the list cannot be pushed again and raises 5.
        m_script->ExecuteStatement(QStringLiteral("History.PushItem \"d\", History.FirstItem"));
    } catch (const vb::Error& e) {
        got = e.number();
    }
    QCOMPARE(got, 5);
    // The popped item belongs to the script now.
    history.Clear();
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral("popped.Name"))), QStringLiteral("c"));
}

void TestScriptBinding::propertyCacheTable()
{
    // The describing table calls the same functions the cache answers scripts with.
    PropertyCache cache;
    // propertyCacheMembers is the same table that scriptMemberTable returns for a PropertyCache,
    // as checked below.
    const automation::MemberTable& t = propertyCacheMembers();
    std::vector<vb::Variant> add{vb::Variant(QStringLiteral("Total")), vb::Variant(qint32(4))};
    // Add is called by its lowercase name with only a name and a value; it returns an owning
    // reference to the new item.
    const vb::Variant item = t.invoke(&cache, QStringLiteral("add"), vb::CallType::Method, add);
    QVERIFY(item.isObject() && item.object().isOwning());
    QCOMPARE(cache.Count(), 1);
    std::vector<vb::Variant> key{vb::Variant(QStringLiteral("TOTAL"))};
    // An empty member name with a property get calls the default member, here a key lookup that
    // ignores case: TOTAL finds Total.
    const vb::Variant found = t.invoke(&cache, QString(), vb::CallType::PropertyGet, key);
    // defaultValue reads the item's own default member, its value 4.
    QCOMPARE(vb::toLong(automation::defaultValue(found)), 4);
    QCOMPARE(scriptMemberTable(&cache), &t);
    // enumerate yields the single item, as For Each would.
    QCOMPARE(t.enumerate(&cache).size(), 1);
}

void TestScriptBinding::borrowedObjectAfterClear()
{
    // Binds script variables to a field, a group, a parameter and a field's font, all borrowed
    // from the report.
    m_script->ExecuteStatement(
        QStringLiteral("Set f = VorS.Fields(\"Amount\") : Set g = VorT.FirstGroup : "
                       "Set p = VorT.Parameters.Item(1) : Set fnt = f.TextFont"));
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral("f.Name & g.Name & p.Name"))),
             QStringLiteral("AmountMAINStart"));
    // ClearReport frees these objects; every borrowed reference then raises 424, including the
    // global VorS.
    m_book->ClearReport();
    const QStringList uses{QStringLiteral("f.Name"), QStringLiteral("g.Name"),
                           QStringLiteral("p.Name"), QStringLiteral("fnt.Bold"),
                           QStringLiteral("VorS.Name")};
    for (const QString& use : uses) {
        int got = 0;
        try {
            m_script->Eval(use);
        } catch (const vb::Error& e) {
            got = e.number();
        }
        QCOMPARE(got, 424);
    }
    // The report itself is still there and empty.
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral("VorT.FirstGroup Is Nothing"))),
             QStringLiteral("True"));
}

void TestScriptBinding::ownerlessObjectOutlivesReport()
{
    // Objects created by scripts belong to the script; report objects do not.
    m_script->ExecuteStatement(QStringLiteral(
        "Set c = CreateObject(\"Vorlanelib.PropertyCache\") : c.Add \"k\", VorS.Fields(1).Name"));
    // Destroying the whole report leaves c usable, and its entry still reads Amount.
    m_book.reset();
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral("c(\"k\")"))), QStringLiteral("Amount"));
}

void TestScriptBinding::dataSetsInSectionScript()
{
    // A section script reads the group's record set as the print loop leaves it.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("orders.sqlite"));
    QVERIFY(makeOrders(db));
    m_book->setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + db);
    VorGroup* main = m_book->FirstGroup();
    VorDataSet& set = main->GroupDataSet();
    // Clear drops the queries small.vor gave the set, leaving two: orders, all three rows in id
    // order, and top, one row naming the customer with the largest amount.
    set.Clear();
    set.AddData(QStringLiteral("orders"),
                QStringLiteral("SELECT id, customer, amount FROM orders ORDER BY id"));
    set.AddData(QStringLiteral("top"),
                QStringLiteral("SELECT customer AS best FROM orders ORDER BY amount DESC LIMIT 1"));
    // OpenSet(false) opens both queries before the script runs; setRsGroup makes this set the one
    // that rsGroup and rsSection return.
    set.OpenSet(false);
    main->setRsGroup(&set);
    VorSection* header = main->Header();
    auto rec = std::make_shared<printfixtures::Recorder>();
    // The section script calls Rec.Log by name, reaching the Recorder stored in ScriptObjects.
    m_book->ScriptObjects = std::make_shared<PropertyCache>();
    m_book->ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
    // Record-set Fields by number counts from 0: Fields(2) of id, customer, amount is amount 10.
    // "best!top" and Fields("best", "top") both read field best of query top.
    header->Script = QStringLiteral(
        "Rec.Log VorG.rsGroup.Fields(\"customer\") & \"/\" & VorS.rsSection.Fields(2) & \"/\" & "
        "VorS.rsSection.Fields(\"best!top\") & \"/\" & VorG.rsGroup.Fields(\"best\", \"top\") & "
        "\"/\" & VorS.rsSection.Position\n"
        "Rec.Log VorG.rsGroup.EOF & VorG.rsGroup.GetData(\"top\").EOF & "
        "VorG.rsGroup.IsDataAvailable & VorG.rsGroup.GetData(1).Fields(\"amount\") & "
        "VorG.rsGroup.GetData(1).rsData.Fields(\"id\").Value\n"
        "VorS.rsSection.MoveNext : VorS.rsSection.MoveNext\n"
        "Rec.Log VorG.rsGroup.Fields(\"customer\") & VorG.rsGroup.IsLastData & "
        "VorG.rsGroup.GetData(1).IsLastData & \"|\" & VorG.rsGroup.Fields(\"best!top\")\n"
        "VorS.rsSection.MoveFirst\n"
        "Rec.Log VorG.rsGroup.Fields(\"customer\") & VorG.rsGroup.IsFirstData & "
        "TypeName(VorT.dbData(False)) & TypeName(VorS.Fields(1).VorObj.dbData)\n"
        "Set rs = VorT.OpenRS(\"SELECT SUM(amount) AS total FROM orders\", 3, 1)\n"
        "Rec.Log TypeName(rs) & rs.Fields(\"total\").Value");
    // Line one is Ada, 10, Bo twice and Position 1. Line two shows neither query at its end, data
    // available, then amount 10 and id 1 run together as 101. Two moves reach Cem, the last row,
    // where the one-row top query reads empty. MoveFirst returns to Ada. Both dbData reads give a
    // Connection, and OpenRS sums 10 + 25 + 7 = 42.
    header->RunSectionScript(false);
    QCOMPARE(
        rec->log,
        (QStringList{QStringLiteral("Ada/10/Bo/Bo/1"), QStringLiteral("FalseFalseTrue101"),
                     QStringLiteral("CemTrueTrue|"), QStringLiteral("AdaTrueConnectionConnection"),
                     QStringLiteral("Recordset42")}));
    // The set is the group's: gone with the report, scripts holding it read 424.
    m_script->AddObject(QStringLiteral("Set1"), vb::Variant::fromBorrowed(&set));
    // q is the VorData for orders and r is its open record set.
    m_script->ExecuteStatement(QStringLiteral("Set q = Set1.GetData(1) : Set r = q.rsData"));
    // CloseSet ends r, while q survives until the report does.
    set.CloseSet();
    int got = 0;
    try {
        m_script->Eval(QStringLiteral("r.EOF"));
    } catch (const vb::Error& e) {
        got = e.number();
    }
    QCOMPARE(got, 424);
    main->setRsGroup(nullptr);
    // Destroying the report destroys the set, so q now raises 424 as well.
    m_book.reset();
    got = 0;
    try {
        m_script->Eval(QStringLiteral("q.sName"));
    } catch (const vb::Error& e) {
        got = e.number();
    }
    QCOMPARE(got, 424);
}

void TestScriptBinding::scriptsDuringPrintRun()
{
    // A real pagination over a SQLite file: the section script reads the report's
    // connection, page numbers, a record set it opens and a group's data set.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("orders.sqlite"));
    QVERIFY(makeOrders(db));
    // ReportRunner supplies the report and the paginating run; this report gets one MAIN group
    // whose 20-high body holds a single field, Label.
    vortest::ReportRunner runner;
    Vorbook& report = runner.report();
    report.InitNewReport();
    report.Name = QStringLiteral("Orders");
    VorGroup* group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
    group->setBody(std::make_unique<VorSection>());
    group->GroupDataSet().AddData(
        QStringLiteral("orders"),
        QStringLiteral("SELECT customer, amount FROM orders ORDER BY id"));
    VorSection& body = *group->Body();
    body.Height = 20;
    auto field = body.VorObjs().AddNewField(5, 2, 60, 8, false);
    field->setName(QStringLiteral("Label"));
    field->setValue(QStringLiteral("Orders"));
    auto rec = std::make_shared<printfixtures::Recorder>();
    report.ScriptObjects = std::make_shared<PropertyCache>();
    report.ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
    // The body script logs page numbers and the page store, both dbData reads, and a count from a
    // record set it opens; it then walks the group's set by hand and writes the result into Label.
    body.Script = QStringLiteral(
        "Rec.Log \"page \" & VorT.CurrentPageNumber & \" of \" & VorT.TotalPageCount & \" \" & "
        "TypeName(VorT.VorPages) & VorT.VorPages.Count & VorT.VorPages.CurrentPage.PageNumber\n"
        "Rec.Log TypeName(VorT.dbData(False)) & \" \" & TypeName(VorS.Fields(1).VorObj.dbData)\n"
        "Set rs = VorT.OpenRS(\"SELECT COUNT(*) AS n FROM orders\", 3, 1)\n"
        "Rec.Log rs.Fields(\"n\").Value\n"
        "Set ds = VorG.GroupDataSet\n"
        "ds.OpenSet False\n"
        "s = \"\"\n"
        "Do While Not ds.EOF\n"
        "  s = s & ds.Fields(\"customer\") & \"=\" & ds.Fields(1) & \";\"\n"
        "  ds.MoveNext\n"
        "Loop\n"
        "ds.CloseSet\n"
        "Rec.Log s\n"
        "VorS.Fields(\"Label\").CalcValue = s\n"
        "Rec.Log VorS.Fields(\"Label\").CalculateValue");
    runner.connect(QStringLiteral("Provider=SQLite;Data Source=") + db);
    QVERIFY(runner.run());
    // One page of one, two Connections, and a COUNT of 3; ds.Fields(1) is amount because
    // record-set positions count from 0, giving Ada=10;Bo=25;Cem=7; in both the logged text and
    // Label's calculated value.
    QCOMPARE(rec->log, (QStringList{QStringLiteral("page 1 of 1 VorPages11"),
                                    QStringLiteral("Connection Connection"), QStringLiteral("3"),
                                    QStringLiteral("Ada=10;Bo=25;Cem=7;"),
                                    QStringLiteral("Ada=10;Bo=25;Cem=7;")}));
    // The value the script set is what the page shows.
    bool found = false;
    // Scans the printed copies for a Label that carries the text the script set.
    for (const vortest::PageCopy& c : runner.copies())
        found = found || (c.name == QStringLiteral("Label") &&
                          c.text == QStringLiteral("Ada=10;Bo=25;Cem=7;"));
    QVERIFY(found);

    // The stored pages, as a script after the run sees them.
    vbs::ScriptControl script;
    script.AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(&report), true);
    // After the run, VorPages still holds the stored page; VorObjects returns an array of that
    // page's printed objects.
    script.ExecuteStatement(
        QStringLiteral("Set p = VorT.VorPages : Set pg = p.Item(1) : a = pg.VorObjects"));
    // Reads 1, 1, 0, VorField and Label: one page, page number 1, one object at index 0. It then
    // reads PrevPage False, BOP True, NextPage True and a current page that is still 1.
    QCOMPARE(vb::toString(script.Eval(
                 QStringLiteral("p.Count & pg.PageNumber & UBound(a) & TypeName(a(0)) & a(0).Name "
                                "& p.PrevPage & p.BOP & "
                                "p.NextPage & p.CurrentPage.PageNumber & (p.TwipsPerPixelX > 0)"))),
             QStringLiteral("110VorFieldLabelFalseTrueTrue1True"));
    int got = 0;
    try {
        // Item past the single page raises 5.
        script.Eval(QStringLiteral("p.Item(2)"));
    } catch (const vb::Error& e) {
        got = e.number();
    }
    QCOMPARE(got, 5);
    // A new run replaces the store; references to the old one read 424.
    report.ClearPages();
    got = 0;
    try {
        script.Eval(QStringLiteral("pg.PageNumber"));
    } catch (const vb::Error& e) {
        got = e.number();
    }
    QCOMPARE(got, 424);
}

void TestScriptBinding::recordSetDuringPrintRun()
{
    // The record loop's own set: a body script sees each record through rsGroup and
    // rsSection, and the group's look-ahead.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("orders.sqlite"));
    QVERIFY(makeOrders(db));
    vortest::ReportRunner runner;
    Vorbook& report = runner.report();
    report.InitNewReport();
    VorGroup* group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
    group->setBody(std::make_unique<VorSection>());
    // With DataSourceType set to 1, the expected log has one body run per order, and rsGroup is
    // GroupDataSet itself.
    group->DataSourceType = 1;
    group->GroupDataSet().AddData(
        QStringLiteral("orders"),
        QStringLiteral("SELECT customer, amount FROM orders ORDER BY id"));
    group->Body()->Height = 10;
    auto rec = std::make_shared<printfixtures::Recorder>();
    report.ScriptObjects = std::make_shared<PropertyCache>();
    report.ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
    // Each run logs the customer, the amount, Position, IsLastData, whether rsGroup is
    // GroupDataSet, and the page. Bo's run calls NewPage, so Bo then reads 2/2 and Cem, the last
    // record, prints on page 2.
    group->Body()->Script = QStringLiteral(
        "Rec.Log VorG.rsGroup.Fields(\"customer\") & VorS.rsSection.Fields(\"amount\") & "
        "VorS.rsSection.Position & VorG.IsLastData & (VorG.rsGroup Is VorG.GroupDataSet) & "
        "VorT.CurrentPageNumber\n"
        "If VorS.rsSection.Fields(\"customer\") = \"Bo\" Then VorG.NewPage\n"
        "Rec.Log VorT.CurrentPageNumber & \"/\" & VorT.TotalPageCount");
    runner.connect(QStringLiteral("Provider=SQLite;Data Source=") + db);
    QVERIFY(runner.run());
    // Ada101FalseTrue1 reads Ada, 10, position 1, not last, the same set, page 1; TotalPageCount
    // follows the pages made so far, 1 and then 2.
    QCOMPARE(rec->log, (QStringList{QStringLiteral("Ada101FalseTrue1"), QStringLiteral("1/1"),
                                    QStringLiteral("Bo252FalseTrue1"), QStringLiteral("2/2"),
                                    QStringLiteral("Cem73TrueTrue2"), QStringLiteral("2/2")}));
}

void TestScriptBinding::loadRtfFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A minimal RTF document; the checks below expect the loaded value to stay RTF text containing
    // the word Loaded.
    file.write("{\\rtf1\\ansi Loaded \\b text\\b0 here}");
    file.close();
    QCOMPARE(vb::toString(m_script->Eval(QStringLiteral("VorS.RTFs(\"Note\").LoadFile(\"") + path +
                                         QStringLiteral("\")"))),
             QStringLiteral("True"));
    // Reads the loaded text back through the model, from the same Note object the script reached.
    const QString value = m_book->Groups(QStringLiteral("DETAIL"))
                              ->Body()
                              ->RTFs(vb::Variant(QStringLiteral("Note")))
                              ->Value;
    QVERIFY2(value.startsWith(QStringLiteral("{\\rtf")) && value.contains(QStringLiteral("Loaded")),
             qPrintable(value));
}

// QTEST_MAIN builds the test application and runs every private slot; the moc include supplies the
// meta-object code for this class, which is declared only in this .cpp file.
QTEST_MAIN(TestScriptBinding)
#include "tst_scriptbinding.moc"
