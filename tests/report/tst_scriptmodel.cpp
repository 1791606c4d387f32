// The whole script object model from a section script during a real run over SQLite:
// every member of the report, its groups, sections, parameters, data sets and objects
// is read, and every member scripts may assign is written and read back.
//
// The report (tests/data/scriptbinding/model.vor) is a matrix group MATRIX over the
// orders, its row walker ROWS, and DETAIL with one record, whose body runs the script
// of each row once. The script sees, besides VorT, VorG (DETAIL) and VorS (its body):
// M (MATRIX), R (ROWS), F, N and B (the body's field, rich text and box), V (the
// field's inner object), O (the body's objects), P (the parameters), DS and D (DETAIL's
// data set and query), X (the unused data set of ROWS), c (a new property cache with
// one item, "Hint" = "second") and Rec.

#include "tests/support/DataSupport.h"
#include "tests/support/ReportFixtures.h"

#include "propcache/PropertyCache.h"
#include "report/ReportFile.h"
#include "report/ScriptBinding.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportRunner.h"

#include <QGuiApplication>
#include <QSet>
#include <QTest>

namespace {

// One Row becomes one data row of members(), and its tag also feeds the coverage check in
// everyMemberHasARow(). Rows with an empty assign only read; rows with an assign read, assign,
// then read again in the same script.
struct Row
{
    // Only the text before the first blank counts for coverage, compared in lower case. For
    // example, "Vorbook.OpenRS in one expression" counts as Vorbook.OpenRS.
    QString tag; // "Interface.Member", a second row of a member adds a blank and a word
    // Script statements run once, before the first read. They may be empty, and several statements
    // on one line are joined with ":".
    QString setup;
    QString expr;
    // The '|' decides in readCode() whether the read is a plain value read or a Set of an object.
    QString expected; // "Type|text" for a value, "Type" for an object, "text*" a prefix
    // everyMemberHasARow() also searches this text, in lower case, for "." plus the member name to
    // count the member as assigned.
    QString assign;   // an assignment of the member, when scripts may assign it
    QString after;    // the read of expr after the assignment
};

// Put in front of every test script, so every row sees the same short names. The order matters: D
// needs DS, X needs R, and V needs F. c starts with one item, so rows that add to it or assign it
// can check counts. For example, after c.Add "Rec", c holds 2 items.
const char* const kPrelude =
    "Dim M, R, F, N, B, V, O, P, DS, D, X, c, got\n"
    "Set M = VorT.FirstGroup : Set R = VorG.ParentGroup\n"
    "Set F = VorS.Fields(\"Amount\") : Set N = VorS.RTFs(\"Note\") : "
    "Set B = VorS.Shapes(\"Box\")\n"
    "Set V = F.VorObj : Set O = VorS.VorObjs : Set P = VorT.Parameters\n"
    "Set DS = VorG.GroupDataSet : Set D = DS.GetData(1) : Set X = R.GroupDataSet\n"
    "Set c = CreateObject(\"Vorlanelib.PropertyCache\") : c.Add \"Hint\", \"second\"\n";

// A read logs "TypeName|text" for a value and the type name alone for an object.
QString readCode(const QString& expr, const QString& expected)
{
    // For a value, "String|Model" gives "got = VorT.Name" followed by a log of TypeName and text,
    // which writes "String|Model". A plain assignment is used here because the logged line joins
    // the value as text.
    if (expected.contains(QLatin1Char('|')))
        return QStringLiteral("got = %1\nRec.Log TypeName(got) & \"|\" & got\n").arg(expr);
    // An object result needs Set, and only its type name is logged, for example "ReportParameters"
    // or "Connection".
    return QStringLiteral("Set got = %1\nRec.Log TypeName(got)\n").arg(expr);
}

// "text*" matches any text that starts with "text".
bool matches(const QString& got, const QString& expected)
{
    // chopped(1) drops the star. "String|Provider=SQLite;*" therefore matches any connection
    // string with that start, whatever temporary path follows.
    if (expected.endsWith(QLatin1Char('*')))
        return got.startsWith(expected.chopped(1));
    // Without a trailing star the whole line must match exactly, including an empty text after
    // "|".
    return got == expected;
}

// The interfaces whose every member a row must cover.
const QStringList& coveredInterfaces()
{
    // Built once on first call. Each name must equal the typeName() of the table that tableOf()
    // returns, which is checked in everyMemberHasARow().
    static const QStringList list{
        QStringLiteral("Vorbook"),
        QStringLiteral("VorGroup"),
        QStringLiteral("VorSection"),
        QStringLiteral("ReportParameters"),
        QStringLiteral("ReportParameterDef"),
        QStringLiteral("VorDataSet"),
        QStringLiteral("VorData"),
        QStringLiteral("VorObjects"),
        QStringLiteral("VorObject"),
        QStringLiteral("VorField"),
        QStringLiteral("VorShape"),
        QStringLiteral("VorRTF"),
        QStringLiteral("Collection"),
    };
    return list;
}

} // namespace

class TestScriptModel : public QObject
{
    Q_OBJECT
private:
    // The temporary directory lives as long as the test object, so the databases and the RTF file
    // stay on disk for every test function.
    QTemporaryDir m_dir;
    // Used both by runScript() to connect and by rows() to build the exact expected
    // ConnectionString.
    QString m_db;
    // Built from the same SQL script as m_db, so assigning a connection to it in the
    // ConnectionString row points at a second file with the same data.
    QString m_otherDb;
    // Path read by the VorRTF.LoadFile row.
    QString m_rtf;

    // Rebuilt on each call. It reads m_db, m_otherDb and m_rtf, so it gives usable rows only after
    // initTestCase() has set them.
    QList<Row> rows() const;
    // The member table of an interface, found on the report's own objects.
    static const automation::MemberTable* tableOf(const QString& interfaceName, Vorbook& report);
    // Runs a body script during a print of the model report; the lines it logged.
    QStringList runScript(const QString& code);

private Q_SLOTS:
    // QTest runs this before any test function and its data function, which is why rows() can rely
    // on the paths it sets.
    void initTestCase();
    void members_data();
    void members();
    void everyMemberHasARow();
    void leftOutOfReach_data();
    void leftOutOfReach();
};

void TestScriptModel::initTestCase()
{
    testsupport::setUpEnvironment(m_dir);
    // Both database files go in the temporary directory, so each test run starts from freshly
    // built data.
    m_db = m_dir.filePath(QStringLiteral("model.sqlite"));
    m_otherDb = m_dir.filePath(QStringLiteral("other.sqlite"));
    // VOR_TEST_DATA_DIR is joined to the rest of the path by string-literal concatenation at
    // compile time.
    const QString script = QStringLiteral(VOR_TEST_DATA_DIR "/scriptbinding/model.sql");
    // A failed QVERIFY here ends initTestCase, and QTest then skips every test function.
    QVERIFY(testsupport::buildSqlite(script, m_db));
    QVERIFY(testsupport::buildSqlite(script, m_otherDb));
    m_rtf = m_dir.filePath(QStringLiteral("note.rtf"));
    QFile rtf(m_rtf);
    QVERIFY(rtf.open(QIODevice::WriteOnly));
    // A minimal RTF document. The LoadFile row checks only that the loaded value starts with
    // "{\rtf", not this text.
    rtf.write("{\\rtf1\\ansi Loaded}");
}

QList<Row> TestScriptModel::rows() const
{
    QList<Row> list;
    // assign and after default to empty, so a call with four arguments makes a read-only row.
    auto row = [&list](const char* tag, const char* setup, const char* expr, const char* expected,
                       const char* assign = "", const char* after = "") {
        list.append({QString::fromUtf8(tag), QString::fromUtf8(setup), QString::fromUtf8(expr),
                     QString::fromUtf8(expected), QString::fromUtf8(assign),
                     QString::fromUtf8(after)});
    };
    // Built with the same prefix that runScript() passes to connect(), so the ConnectionString
    // read can be compared exactly rather than by prefix.
    const QByteArray connection = "Provider=SQLite;Data Source=" + m_db.toUtf8();
    const QByteArray otherConnection = "Provider=SQLite;Data Source=" + m_otherDb.toUtf8();

    // Vorbook ("VorT")
    row("Vorbook.Name", "", "VorT.Name", "String|Model", "VorT.Name = \"Other\"", "String|Other");
    // A prefix match, because the rest of the string holds the per-run temporary path.
    row("Vorbook.sConnectionString", "", "VorT.sConnectionString", "String|Provider=SQLite;*",
        "VorT.sConnectionString = \"x\"", "String|x");
    row("Vorbook.iConnectionTimeout", "", "VorT.iConnectionTimeout", "Long|20",
        "VorT.iConnectionTimeout = 45", "Long|45");
    row("Vorbook.iCommandTimeout", "", "VorT.iCommandTimeout", "Long|40",
        "VorT.iCommandTimeout = 50", "Long|50");
    row("Vorbook.PreferredPrinter", "", "VorT.PreferredPrinter", "String|",
        "VorT.PreferredPrinter = \"Lab\"", "String|Lab");
    row("Vorbook.Orientation", "", "VorT.Orientation", "Long|1", "VorT.Orientation = 2", "Long|2");
    // PaperSize reads as Integer while Orientation reads as Long. TypeName in the log makes the
    // row fail if the property returns a different numeric type.
    row("Vorbook.PaperSize", "", "VorT.PaperSize", "Integer|256", "VorT.PaperSize = 9",
        "Integer|9");
    row("Vorbook.Parameters", "", "VorT.Parameters", "ReportParameters");
    // Assigning the script's True reads back as Long 1. The same happens with F.NoClip = 7 further
    // down, so these flags store any true or nonzero value as 1.
    row("Vorbook.UsePrinterMargins", "", "VorT.UsePrinterMargins", "Long|0",
        "VorT.UsePrinterMargins = True", "Long|1");
    row("Vorbook.UserMarginLeft", "", "VorT.UserMarginLeft", "Long|3", "VorT.UserMarginLeft = 5",
        "Long|5");
    row("Vorbook.UserMarginTop", "", "VorT.UserMarginTop", "Long|4", "VorT.UserMarginTop = 6",
        "Long|6");
    row("Vorbook.CurrentCopy", "", "VorT.CurrentCopy", "Integer|0", "VorT.CurrentCopy = 2",
        "Integer|2");
    row("Vorbook.FirstGroup", "", "VorT.FirstGroup.Name", "String|MATRIX");
    row("Vorbook.Margins", "", "VorT.Margins.Right", "Long|0");
    row("Vorbook.PageStart", "", "VorT.PageStart", "Long|15", "VorT.PageStart = 20", "Long|20");
    row("Vorbook.PageEnd", "", "VorT.PageEnd", "Long|200", "VorT.PageEnd = 190", "Long|190");
    row("Vorbook.VorPages", "", "VorT.VorPages.Count", "Long|1");
    // The setup adds variable "k" with value 3, and the read goes through the default member of
    // Variables by key.
    row("Vorbook.Variables", "VorT.Variables.Add \"k\", 3", "VorT.Variables(\"k\")", "Integer|3");
    row("Vorbook.PageWidth", "", "VorT.PageWidth", "Long|150", "VorT.PageWidth = 160", "Long|160");
    row("Vorbook.PageHeight", "", "VorT.PageHeight", "Long|200", "VorT.PageHeight = 210",
        "Long|210");
    row("Vorbook.PrintablePageWidth", "", "VorT.PrintablePageWidth", "Long|150");
    row("Vorbook.PrintablePageHeight", "", "VorT.PrintablePageHeight", "Long|200");
    row("Vorbook.PageHeightRemained", "", "VorT.PageHeightRemained", "Long|185");
    row("Vorbook.dbData", "", "VorT.dbData(False)", "Connection");
    row("Vorbook.Groups", "", "VorT.Groups(\"rows\").Name", "String|ROWS");
    row("Vorbook.CurrentPageNumber", "", "VorT.CurrentPageNumber", "Long|1");
    row("Vorbook.TotalPageCount", "", "VorT.TotalPageCount", "Long|1");
    // The setup keeps the recordset in rs. The query sorts by id descending, so the first field of
    // the first record is the product of the highest id.
    row("Vorbook.OpenRS",
        "Set rs = VorT.OpenRS(\"SELECT product FROM orders ORDER BY id DESC\", 3, 1)",
        "rs.Fields(0).Value", "String|Ink");
    // The field keeps the recordset alive that nothing else holds.
    row("Vorbook.OpenRS in one expression", "",
        "VorT.OpenRS(\"SELECT product FROM orders ORDER BY id DESC\", 3, 1).Fields(0).Value",
        "String|Ink");
    // The Fields collection taken straight from an unnamed recordset must also keep that recordset
    // usable. Count is 1 because the query selects one column.
    row("Vorbook.OpenRS fields in one expression", "",
        "VorT.OpenRS(\"SELECT product FROM orders ORDER BY id DESC\", 3, 1).Fields.Count",
        "Long|1");
    // The map text reads back exactly as assigned. Applying it is tested separately by
    // ApplyCharacterMap.
    row("Vorbook.CharacterMap", "", "VorT.CharacterMap", "String|65=B",
        "VorT.CharacterMap = \"66=C\"", "String|66=C");
    // The runner names the report after the file it read.
    row("Vorbook.p_FileName", "", "Right(VorT.p_FileName, 23)", "String|scriptbinding/model.vor");
    // Right(..., 23) drops the temporary part of the path, so the row checks only the tail the
    // runner loaded.
    row("Vorbook.FileName", "", "Right(VorT.FileName, 23)", "String|scriptbinding/model.vor");
    row("Vorbook.p_DBType", "", "VorT.p_DBType", "String|SQLITE", "VorT.p_DBType = \"ORACLE\"",
        "String|ORACLE");
    row("Vorbook.PreScript", "", "VorT.PreScript", "String|' before the first group",
        "VorT.PreScript = \"' x\"", "String|' x");
    // The script text is read and written as a plain string; the row never runs it.
    row("Vorbook.Script", "", "VorT.Script", "String|' kept, never run", "VorT.Script = \"' y\"",
        "String|' y");
    row("Vorbook.PagePostScript", "", "VorT.PagePostScript", "String|' at every page",
        "VorT.PagePostScript = \"' z\"", "String|' z");
    row("Vorbook.PreScriptObject", "", "VorT.PreScriptObject", "String|pre object",
        "VorT.PreScriptObject = \"o\"", "String|o");
    row("Vorbook.fObjectsLocked", "", "VorT.fObjectsLocked", "Boolean|True",
        "VorT.fObjectsLocked = False", "Boolean|False");
    row("Vorbook.ExcelGraphExtend", "", "VorT.ExcelGraphExtend", "String|graph",
        "VorT.ExcelGraphExtend = \"g2\"", "String|g2");
    row("Vorbook.TargetDevice", "", "VorT.TargetDevice", "Long|2", "VorT.TargetDevice = 0",
        "Long|0");
    // Read only here. leftOutOfReach() checks that assigning this member fails with 438.
    row("Vorbook.sSSIniFile", "", "VorT.sSSIniFile", "String|/srv/store/srcsafe.ini");
    row("Vorbook.sSSProject", "", "VorT.sSSProject", "String|$/Reports",
        "VorT.sSSProject = \"$/Other\"", "String|$/Other");
    row("Vorbook.sSSUserName", "", "VorT.sSSUserName", "String|ayse", "VorT.sSSUserName = \"cem\"",
        "String|cem");
    row("Vorbook.FieldDefaults", "", "VorT.FieldDefaults.TextFont.Name", "String|Courier New");
    row("Vorbook.ShapeDefaults", "", "VorT.ShapeDefaults.VorObj.DrawStyle", "Long|0");
    row("Vorbook.RTFDefaults", "", "VorT.RTFDefaults.CanSplit", "Long|1");
    row("Vorbook.NumberOfCopies", "", "VorT.NumberOfCopies", "Integer|2", "VorT.NumberOfCopies = 3",
        "Integer|3");
    row("Vorbook.CollateCopies", "", "VorT.CollateCopies", "Long|1", "VorT.CollateCopies = 0",
        "Long|0");
    // The add-in is looked up with a key whose case differs from its NAME item, so the lookup by
    // key ignores case. Count and name are joined into one logged string.
    row("Vorbook.Addins", "",
        "VorT.Addins.Count & \":\" & VorT.Addins(\"acme.stamp\").Item(\"NAME\").Value",
        "String|1:Acme.Stamp");
    row("Vorbook.sXmlDataSource", "", "VorT.sXmlDataSource", "String|");
    row("Vorbook.Status", "", "VorT.Status", "Long|0", "VorT.Status = 2", "Long|2");
    row("Vorbook.ScaleFactor", "", "VorT.ScaleFactor", "Double|1", "VorT.ScaleFactor = 1.5",
        "Double|1.5");
    row("Vorbook.AutoRunning", "", "VorT.AutoRunning", "Integer|0", "VorT.AutoRunning = 1",
        "Integer|1");
    // runScript() gives the report a new cache holding only Rec, so the first read is 1. After the
    // setup adds Rec, c holds Hint and Rec, and assigning c makes the count 2.
    row("Vorbook.ScriptObjects", "c.Add \"Rec\", Rec", "VorT.ScriptObjects.Count", "Long|1",
        "Set VorT.ScriptObjects = c", "Long|2");
    row("Vorbook.stackRedo", "", "VorT.stackRedo.Count", "Long|0");
    row("Vorbook.stackUndo", "", "VorT.stackUndo.iMaxItems", "Long|21");
    // Is compares object identity: during a run the pages are drawn into the report's own page
    // collection.
    row("Vorbook.Destination", "", "VorT.Destination Is VorT.VorPages", "Boolean|True");
    row("Vorbook.HistoryOfCurrentPage", "", "VorT.HistoryOfCurrentPage.LastItem.Name",
        "String|ROWS");
    row("Vorbook.PrinterHorzSize", "", "VorT.PrinterHorzSize", "Long|150");
    row("Vorbook.PrinterVertSize", "", "VorT.PrinterVertSize", "Long|200");
    row("Vorbook.PhysicalPageWidth", "", "VorT.PhysicalPageWidth", "Long|150");
    row("Vorbook.PhysicalPageHeight", "", "VorT.PhysicalPageHeight", "Long|200");
    row("Vorbook.fPrinting", "", "VorT.fPrinting", "Boolean|True");
    row("Vorbook.FileTitle", "", "VorT.FileTitle", "String|model.vor");
    row("Vorbook.DBType", "", "VorT.DBType", "String|SQLITE");
    row("Vorbook.ReportTime", "", "VorT.ReportTime", "Long|0");
    row("Vorbook.IsDirty", "", "VorT.IsDirty", "Boolean|True", "VorT.IsDirty = False",
        "Boolean|False");
    // Appended directly instead of through row(), because the expected strings come from m_db and
    // m_otherDb at run time and the lambda takes only const char*. The assignment switches the
    // connection to the second database.
    list.append(
        {QStringLiteral("Vorbook.ConnectionString"), QString(),
         QStringLiteral("VorT.ConnectionString"),
         QStringLiteral("String|") + QString::fromUtf8(connection),
         QStringLiteral("VorT.ConnectionString = \"%1\"").arg(QString::fromUtf8(otherConnection)),
         QStringLiteral("String|") + QString::fromUtf8(otherConnection)});
    // After reopening the connection, the count query returns 2, which is the number of orders the
    // other rows walk through by id.
    row("Vorbook.OpenConnection",
        "VorT.OpenConnection False : "
        "Set rs = VorT.OpenRS(\"SELECT COUNT(*) AS n FROM orders\", 3, 1)",
        "rs.Fields(0).Value", "Long|2");
    // The replacements are those of the device a page is drawn on: none while paginating.
    row("Vorbook.ApplyCharacterMap", "", "VorT.ApplyCharacterMap(\"ABA\")", "String|ABA");
    // CR/LF pairs are turned into "/" so that the multi-line XML can be matched as one line
    // against a prefix.
    row("Vorbook.SaveNew", "", "Replace(VorT.SaveNew, vbCrLf, \"/\")",
        "String|<?xml version=\"1.0\" encoding=\"windows-1254\" ?>/<REPORT>/<Name>Model</Name>/*");
    // Two calls differ by one, so each call takes the next id.
    row("Vorbook.NextRunTimeSectionID", "a = VorT.NextRunTimeSectionID",
        "VorT.NextRunTimeSectionID - a", "Long|1");
    // The by-reference s and e come back unchanged in this run, giving "in" followed by the type
    // name of c.
    row("Vorbook.RaiseCalculateFieldValue",
        "s = \"in\" : Set e = c : VorT.RaiseCalculateFieldValue \"Amount\", \"p\", s, e",
        "s & TypeName(e)", "String|inPropertyCache");

    // VorGroup ("VorG" is DETAIL; R its parent ROWS; M the matrix group)
    row("VorGroup.Name", "", "VorG.Name", "String|DETAIL", "VorG.Name = \"LINES\"", "String|LINES");
    row("VorGroup.ParentReport", "", "VorG.ParentReport.Name", "String|Model");
    row("VorGroup.ParentGroup", "", "VorG.ParentGroup.Name", "String|ROWS");
    row("VorGroup.GroupCounter", "", "VorG.GroupCounter", "Long|1");
    row("VorGroup.SubGroup", "", "R.SubGroup.Name", "String|DETAIL");
    row("VorGroup.SubGroupCount", "", "R.SubGroupCount", "Long|1");
    row("VorGroup.rsGroup", "", "VorG.rsGroup.Fields(\"note\")", "String|a");
    row("VorGroup.GroupDataSet", "", "VorG.GroupDataSet.GetData(1).sName", "String|lines");
    row("VorGroup.EndOfData", "", "VorG.EndOfData", "Boolean|False");
    // The query can be read by index 1 and assigned by the name "main"; the read after the
    // assignment uses index 1 again and sees the new text.
    row("VorGroup.QueryString", "", "M.QueryString(1)", "String|SELECT region AS r*",
        "M.QueryString(\"main\") = \"SELECT 2\"", "String|SELECT 2");
    row("VorGroup.Header", "", "M.Header.Name", "String|MATRIX Header");
    row("VorGroup.Footer", "", "M.Footer.Name", "String|MATRIX Footer");
    row("VorGroup.Body", "", "VorG.Body.Name", "String|DETAIL Body");
    // Assigning " a , b " reads back "a,b", so the blanks around each field name are dropped.
    row("VorGroup.GroupByFields", "", "M.GroupByFields", "String|", "M.GroupByFields = \" a , b \"",
        "String|a,b");
    // Two Booleans joined with & become one String, so both groups are checked in a single log
    // line.
    row("VorGroup.IsLastBodyData", "", "R.IsLastBodyData & VorG.IsLastBodyData",
        "String|FalseFalse");
    row("VorGroup.IsLastData", "", "VorG.IsLastData", "Boolean|True");
    // NewPage in the setup moves the run to page 2 before the page number is read.
    row("VorGroup.NewPage", "VorG.NewPage", "VorT.CurrentPageNumber", "Long|2");
    // The value read is the field's expression text, not a computed sum.
    row("VorGroup.Fields", "", "R.Fields(\"total\").Value", "String|@sumof(Amount)@");
    row("VorGroup.PreScript", "", "VorG.PreScript", "String|' before the data opens",
        "VorG.PreScript = \"' p\"", "String|' p");
    row("VorGroup.Script", "", "R.Script", "String|' each matrix row", "R.Script = \"' s\"",
        "String|' s");
    row("VorGroup.DataSourceType", "", "M.DataSourceType", "Long|1", "M.DataSourceType = 2",
        "Long|2");
    // The group starts with one sum named amount. After c.Add, c holds Hint then amount, so
    // assigning it gives count 2, and Item(1) is Hint.
    row("VorGroup.FieldSums", "", "R.FieldSums.Count & R.FieldSums.Item(1).Name", "String|1amount",
        "c.Add \"amount\", 0 : Set R.FieldSums = c", "String|2Hint");
    row("VorGroup.CrossTabType", "", "M.CrossTabType", "Long|2", "M.CrossTabType = 1", "Long|1");
    row("VorGroup.CrossTabCellsField", "", "M.CrossTabCellsField", "String|v",
        "M.CrossTabCellsField = \"w\"", "String|w");
    row("VorGroup.CrossTabRowsField", "", "M.CrossTabRowsField", "String|r",
        "M.CrossTabRowsField = \"q\"", "String|q");
    row("VorGroup.CrossTabColsField", "", "M.CrossTabColsField", "String|c",
        "M.CrossTabColsField = \"k\"", "String|k");
    // Two columns; the first column's cell under key "K-1" is 12.5. Collection.Item below reads
    // 7.25 from the second column.
    row("VorGroup.CrossTabValues", "",
        "M.CrossTabValues.Count & \":\" & M.CrossTabValues(1)(\"K-1\")", "String|2:12.5");
    row("VorGroup.CrossTabCurrentRow", "", "R.CrossTabCurrentRow", "Long|1",
        "R.CrossTabCurrentRow = 5", "Long|5");
    // Assigning c, which holds one item "second", replaces the row headers: count 1, first value
    // "second".
    row("VorGroup.CrossTabRowHeaders", "",
        "M.CrossTabRowHeaders.Count & \":\" & M.CrossTabRowHeaders.Item(1).Value", "String|1:North",
        "Set M.CrossTabRowHeaders = c", "String|1:second");
    // c first gets a second item "Pen", so after the assignment Item(2) is Pen and the count is 2.
    row("VorGroup.CrossTabColHeaders", "",
        "M.CrossTabColHeaders.Count & \":\" & M.CrossTabColHeaders.Item(2).Value", "String|2:Ink",
        "c.Add \"K-Pen\", \"Pen\" : Set M.CrossTabColHeaders = c", "String|2:Pen");
    // True for the matrix and its row walker, False for DETAIL.
    row("VorGroup.IsCrossTab", "", "M.IsCrossTab & R.IsCrossTab & VorG.IsCrossTab",
        "String|TrueTrueFalse");
    // The by-reference argument keeps its value 7 through the call.
    row("VorGroup.ChildIsPrintingAlignedFooter", "s = 7 : M.ChildIsPrintingAlignedFooter s", "s",
        "Long|7");
    // Calling with 2 leaves PageEnd unchanged, so the difference is 0.
    row("VorGroup.SectionVisibilityChanged", "a = VorT.PageEnd : R.SectionVisibilityChanged 2",
        "VorT.PageEnd - a", "Long|0");
    row("VorGroup.InitAddins", "VorG.InitAddins", "VorT.Addins.Count", "Long|1");
    row("VorGroup.SaveNew", "", "Replace(VorG.SaveNew, vbCrLf, \"/\")",
        "String|<GROUP>/<Name>DETAIL</Name>/<DataSourceType>1</DataSourceType>/*");

    // VorSection ("VorS" is DETAIL's body)
    row("VorSection.SectionType", "", "VorS.SectionType", "Long|1", "VorS.SectionType = 0",
        "Long|0");
    row("VorSection.Height", "", "VorS.Height", "Long|60", "VorS.Height = 62", "Long|62");
    row("VorSection.IsAutoSize", "", "VorS.IsAutoSize", "Long|0", "VorS.IsAutoSize = True",
        "Long|1");
    row("VorSection.AutoSizeGap", "", "VorS.AutoSizeGap", "Integer|0", "VorS.AutoSizeGap = 2",
        "Integer|2");
    row("VorSection.ParentReport", "", "VorS.ParentReport.Name", "String|Model");
    row("VorSection.ParentGroup", "", "VorS.ParentGroup.Name", "String|DETAIL");
    row("VorSection.rsSection", "", "VorS.rsSection.Fields(\"note\")", "String|a");
    row("VorSection.VorObjs", "", "VorS.VorObjs.Count", "Long|3");
    row("VorSection.IsVisible", "", "VorS.IsVisible", "Long|1", "VorS.IsVisible = False", "Long|0");
    // The repeat counter is a Byte, unlike the Long counters above.
    row("VorSection.CurrentHorzRepeat", "", "VorS.CurrentHorzRepeat", "Byte|0");
    row("VorSection.Visible", "", "R.Footer.Visible", "Long|1", "R.Footer.Visible = 0", "Long|0");
    row("VorSection.IsAligned", "", "R.Footer.IsAligned", "Long|0", "R.Footer.IsAligned = 1",
        "Long|1");
    row("VorSection.ForceNewPage", "", "M.Header.ForceNewPage", "Long|0",
        "M.Header.ForceNewPage = 1", "Long|1");
    row("VorSection.RepeatEveryPage", "", "M.Header.RepeatEveryPage", "Long|0",
        "M.Header.RepeatEveryPage = 1", "Long|1");
    row("VorSection.KeepTogether", "", "M.Header.KeepTogether", "Long|1",
        "M.Header.KeepTogether = 0", "Long|0");
    row("VorSection.SectionTypeName", "", "M.Footer.SectionTypeName", "String|Footer");
    row("VorSection.Name", "", "VorS.Name", "String|DETAIL Body");
    row("VorSection.HorizontalPosition", "", "VorS.HorizontalPosition", "Long|0");
    row("VorSection.RepeatCount", "", "VorS.RepeatCount", "Long|1", "VorS.RepeatCount = 3",
        "Long|3");
    row("VorSection.RepeatWidth", "", "VorS.RepeatWidth", "Long|0", "VorS.RepeatWidth = 50",
        "Long|50");
    row("VorSection.Fields", "", "VorS.Fields(1).Name", "String|Amount");
    row("VorSection.Shapes", "", "VorS.Shapes(\"box\").Name", "String|Box");
    row("VorSection.RTFs", "", "VorS.RTFs(2).Name", "String|Note");
    row("VorSection.FieldCount", "", "VorS.FieldCount", "Integer|1");
    row("VorSection.RTFCount", "", "VorS.RTFCount", "Integer|1");
    row("VorSection.ShapeCount", "", "VorS.ShapeCount", "Integer|1");
    // Five by-reference counts are joined into one string of five digits, one per counter.
    row("VorSection.CountObjects", "Dim n1, n2, n3, n4, n5 : VorS.CountObjects n1, n2, n3, n4, n5",
        "n1 & n2 & n3 & n4 & n5", "String|11010");
    row("VorSection.ResetHorizontalPosition", "VorS.ResetHorizontalPosition",
        "VorS.CurrentHorzRepeat", "Byte|0");
    // Reset clears the field first, so the 12.5 read afterwards shows that CalculateValues
    // recomputed it from the record.
    row("VorSection.CalculateValues", "F.Reset : VorS.CalculateValues", "F.CalcValue",
        "String|12.5");
    // The "x" written to CalcValue is replaced by the computed 12.5.
    row("VorSection.ResetFields", "F.CalcValue = \"x\" : VorS.ResetFields", "F.CalcValue",
        "String|12.5");
    // The two by-reference bounds and the return value are logged together: all three are the
    // designed height 60.
    row("VorSection.CalcHeight", "Dim lo, hi : h = VorS.CalcHeight(lo, hi)",
        "lo & \",\" & hi & \",\" & h", "String|60,60,60");
    row("VorSection.CalcMinHeight", "", "VorS.CalcMinHeight", "Long|60");
    row("VorSection.PreScript", "", "R.Footer.PreScript", "String|", "R.Footer.PreScript = \"' f\"",
        "String|' f");
    // Left(..., 3) is "Dim" because the body script starts with kPrelude. After assigning "'
    // changed", the first three characters are "' c".
    row("VorSection.Script", "", "Left(VorS.Script, 3)", "String|Dim",
        "VorS.Script = \"' changed\"", "String|' c");
    row("VorSection.InterfaceID", "", "VorS.InterfaceID", "Long|-1", "VorS.InterfaceID = 4",
        "Long|4");
    row("VorSection.Menus", "VorS.Menus.Add \"Drill\", \"One\", \"First\", \"\", 0",
        "VorS.Menus.Count", "Long|1");
    row("VorSection.NextHorizontalPosition", "", "VorS.NextHorizontalPosition", "Boolean|False");
    // CrossTabType is set to 1 only for these calls and set back to 0 afterwards. The field's own
    // CrossTabValues is 'Pens', so the two "Pens" calls each add 12.5, the "Ink" call adds
    // nothing, and the result is 25.
    row("VorSection.CalcCrossValues",
        "VorG.CrossTabType = 1 : F.Reset : VorS.CalcCrossValues \"Pens\" : "
        "VorS.CalcCrossValues \"Ink\" : VorS.CalcCrossValues \"Pens\" : VorG.CrossTabType = 0",
        "F.CalcValue", "String|25");
    row("VorSection.SaveNew", "", "Replace(VorS.SaveNew, vbCrLf, \"/\")",
        "String|<BODY>/<Height>60</Height>/*");

    // ReportParameters, ReportParameterDef
    row("ReportParameters.Count", "", "P.Count", "Long|2");
    row("ReportParameters.FirstParam", "", "P.FirstParam.Name", "String|Start");
    row("ReportParameters.LastParam", "", "P.LastParam.Name", "String|Region");
    // Add puts the new parameter last: count 2 becomes 3, and LastParam is Extra.
    row("ReportParameters.Add", "P.Add \"Extra\", \"1\", \"N\", \"\", \"\", False, True",
        "P.Count & P.LastParam.Name", "String|3Extra");
    // Removing Start leaves Region as both the only and the first parameter.
    row("ReportParameters.Remove", "P.Remove P.FirstParam", "P.Count & P.FirstParam.Name",
        "String|1Region");
    row("ReportParameters.Clear", "P.Clear", "P.Count", "Long|0");
    // Of the two parameters, one is counted by CountVisible(False).
    row("ReportParameters.CountVisible", "", "P.CountVisible(False)", "Long|1");
    // The parameter named Region is found by "region", so lookup by name ignores case.
    row("ReportParameters.Item", "", "P.Item(\"region\").Value", "String|North");
    row("ReportParameters.Rename", "P.Rename P.Item(1), \"From\"", "P.FirstParam.Name",
        "String|From");
    // Moving the last of two up makes it first. MoveDown below does the reverse for the first.
    row("ReportParameters.MoveUp", "P.MoveUp P.LastParam", "P.FirstParam.Name", "String|Region");
    row("ReportParameters.MoveDown", "P.MoveDown P.FirstParam", "P.LastParam.Name", "String|Start");
    row("ReportParameters.SaveNew", "", "Replace(P.SaveNew, vbCrLf, \"/\")",
        "String|<PARAMS>/<PARAM>/<Order>1</Order>/<Name>Start</Name>/*");
    row("ReportParameterDef.PrevParam", "", "P.LastParam.PrevParam.Name", "String|Start");
    row("ReportParameterDef.NextParam", "", "P.FirstParam.NextParam.Name", "String|Region");
    row("ReportParameterDef.Name", "", "P.Item(1).Name", "String|Start",
        "P.Item(1).Name = \"Begin\"", "String|Begin");
    row("ReportParameterDef.Caption", "", "P.Item(1).Caption", "String|From",
        "P.Item(1).Caption = \"Since\"", "String|Since");
    row("ReportParameterDef.Value", "", "P.Item(1).Value", "String|5", "P.Item(1).Value = \"7.5\"",
        "String|7.5");
    // The blanks around " 1,2 " are dropped when it is stored.
    row("ReportParameterDef.Values", "", "P.Item(1).Values", "String|",
        "P.Item(1).Values = \" 1,2 \"", "String|1,2");
    // Assigning "date" reads back as "D", so the type is kept as a one-letter code.
    row("ReportParameterDef.DataType", "", "P.Item(1).DataType", "String|N",
        "P.Item(1).DataType = \"date\"", "String|D");
    row("ReportParameterDef.Required", "", "P.Item(1).Required", "Boolean|False",
        "P.Item(1).Required = True", "Boolean|True");
    row("ReportParameterDef.Visible", "", "P.Item(1).Visible", "Boolean|True",
        "P.Item(1).Visible = False", "Boolean|False");
    // The first parameter's extended properties start with Hint = "first"; assigning c, whose Hint
    // is "second", replaces them.
    row("ReportParameterDef.ExtentedProperties", "",
        "P.Item(1).ExtentedProperties.Item(\"Hint\").Value", "String|first",
        "Set P.Item(1).ExtentedProperties = c", "String|second");

    // VorDataSet, VorData: DETAIL's open set (DS, its query D) and the unused set of
    // ROWS (X) for the operations that open, move, clear and remove.
    row("VorDataSet.ParentGroup", "", "DS.ParentGroup.Name", "String|DETAIL");
    row("VorDataSet.ParentReport", "", "DS.ParentReport.Name", "String|Model");
    row("VorDataSet.Count", "", "DS.Count", "Long|1");
    row("VorDataSet.Position", "", "DS.Position", "Long|1");
    row("VorDataSet.BOF", "", "DS.BOF", "Boolean|False");
    row("VorDataSet.EOF", "", "DS.EOF", "Boolean|False");
    row("VorDataSet.Fields", "", "DS.Fields(\"note\", 1)", "String|a");
    // Every X row starts from the empty, unused set of ROWS in a fresh run, so it adds its own
    // query before the operation it tests.
    row("VorDataSet.Clear", "X.AddData \"q\", \"SELECT 1\" : X.Clear", "X.Count", "Long|0");
    // Destroy both empties the set and detaches it, so the logged text is count 0 followed by
    // True.
    row("VorDataSet.Destroy", "X.AddData \"q\", \"SELECT 1\" : X.Destroy",
        "X.Count & (X.ParentGroup Is Nothing)", "String|0True");
    row("VorDataSet.IsDataAvailable", "", "DS.IsDataAvailable", "Boolean|True");
    row("VorDataSet.IsFirstData", "", "DS.IsFirstData", "Boolean|True");
    row("VorDataSet.IsLastData", "", "DS.IsLastData", "Boolean|True");
    row("VorDataSet.OpenSet", "X.AddData \"q\", \"SELECT 'n7' AS n\" : X.OpenSet False",
        "X.Fields(\"n\")", "String|n7");
    row("VorDataSet.MoveFirst",
        "X.AddData \"q\", \"SELECT id FROM orders\" : X.OpenSet False : X.MoveNext : X.MoveFirst",
        "X.Position", "Long|1");
    // The orders have ids 1 and 2. After one MoveNext the position is 2 and the id is 2, logged as
    // "22".
    row("VorDataSet.MoveNext",
        "X.AddData \"q\", \"SELECT id FROM orders\" : X.OpenSet False : "
        "X.MoveNext",
        "X.Position & X.Fields(\"id\")", "String|22");
    // Moving back returns to position 1 and id 1, logged as "11".
    row("VorDataSet.MovePrevious",
        "X.AddData \"q\", \"SELECT id FROM orders\" : X.OpenSet False : X.MoveNext : "
        "X.MovePrevious",
        "X.Position & X.Fields(\"id\")", "String|11");
    // After CloseSet the position reads 0.
    row("VorDataSet.CloseSet", "X.AddData \"q\", \"SELECT 1\" : X.OpenSet False : X.CloseSet",
        "X.Position", "Long|0");
    // Added as "q" and found as "Q", so GetData by name ignores case.
    row("VorDataSet.AddData", "X.AddData \"q\", \"SELECT 1\"", "X.GetData(\"Q\").sQuery",
        "String|SELECT 1");
    row("VorDataSet.GetData", "", "DS.GetData(\"LINES\").sName", "String|lines");
    // Removing index 1 drops "q", leaving one query, "r", at index 1.
    row("VorDataSet.RemoveData", "X.AddData \"q\", \"\" : X.AddData \"r\", \"\" : X.RemoveData 1",
        "X.Count & X.GetData(1).sName", "String|1r");
    row("VorData.sName", "", "D.sName", "String|lines", "D.sName = \"other\"", "String|other");
    row("VorData.sQuery", "", "D.sQuery", "String|SELECT id, amount*", "D.sQuery = \"SELECT 3\"",
        "String|SELECT 3");
    row("VorData.ParentList", "", "D.ParentList Is DS", "Boolean|True");
    row("VorData.rsData", "", "D.rsData.Fields(\"note\").Value", "String|a");
    row("VorData.BOF", "", "D.BOF", "Boolean|False");
    row("VorData.EOF", "", "D.EOF", "Boolean|False");
    row("VorData.Position", "", "D.Position", "Long|1");
    // Read from the record, the amount is a Double 12.5. The field's CalcValue reads the same
    // number as a String.
    row("VorData.Fields", "", "D.Fields(\"Amount\")", "Double|12.5");
    // After Destroy, sQuery is empty and ParentList is Nothing, so the joined text is just "True".
    row("VorData.Destroy", "X.AddData \"q\", \"SELECT 1\" : Set Y = X.GetData(1) : Y.Destroy",
        "Y.sQuery & (Y.ParentList Is Nothing)", "String|True");
    row("VorData.OpenRS",
        "X.AddData \"q\", \"SELECT id FROM orders\" : Set Y = X.GetData(1) : Y.OpenRS False",
        "Y.Position & Y.Fields(\"id\")", "String|11");
    row("VorData.MoveFirst",
        "X.AddData \"q\", \"SELECT id FROM orders\" : Set Y = X.GetData(1) : Y.OpenRS False : "
        "Y.MoveNext : Y.MoveFirst",
        "Y.Position", "Long|1");
    row("VorData.MoveNext",
        "X.AddData \"q\", \"SELECT id FROM orders\" : Set Y = X.GetData(1) : Y.OpenRS False : "
        "Y.MoveNext",
        "Y.Position & Y.Fields(\"id\")", "String|22");
    row("VorData.MovePrevious",
        "X.AddData \"q\", \"SELECT id FROM orders\" : Set Y = X.GetData(1) : Y.OpenRS False : "
        "Y.MoveNext : Y.MovePrevious",
        "Y.Position", "Long|1");
    row("VorData.IsLastData",
        "X.AddData \"q\", \"SELECT id FROM orders\" : Set Y = X.GetData(1) : Y.OpenRS False",
        "Y.IsLastData", "Boolean|False");
    // CloseRS resets the position to 0 and releases the recordset.
    row("VorData.CloseRS",
        "X.AddData \"q\", \"SELECT id FROM orders\" : Set Y = X.GetData(1) : Y.OpenRS False : "
        "Y.CloseRS",
        "Y.Position & (Y.rsData Is Nothing)", "String|0True");

    // VorObjects (O, the body's objects)
    row("VorObjects.ParentSection", "", "O.ParentSection.Name", "String|DETAIL Body");
    row("VorObjects.ParentReport", "", "O.ParentReport.Name", "String|Model");
    // The body holds Amount, Note and Box at positions 1 to 3, and the other VorObjects rows index
    // them that way.
    row("VorObjects.Objects", "", "O.Objects(3).Name", "String|Box");
    row("VorObjects.Fields", "", "O.Fields(\"amount\").Name", "String|Amount");
    row("VorObjects.RTFs", "", "O.RTFs(2).Name", "String|Note");
    row("VorObjects.Shapes", "", "O.Shapes(\"BOX\").Name", "String|Box");
    row("VorObjects.CountObjects", "Dim n1, n2, n3, n4, n5 : O.CountObjects n1, n2, n3, n4, n5",
        "n1 & n2 & n3 & n4 & n5", "String|11010");
    // The objects need 55 while the section's own height, from VorSection.CalcHeight, is 60.
    row("VorObjects.CalcHeight", "Dim lo, hi : O.CalcHeight lo, hi", "lo & \",\" & hi",
        "String|55,55");
    row("VorObjects.CalcMinHeight", "", "O.CalcMinHeight", "Long|55");
    // The new field is named NewField, the count grows from 3 to 4, and its Y2 is the fourth
    // argument, 8, giving "NewField48".
    row("VorObjects.AddNewField", "Set z = O.AddNewField(1, 2, 30, 8, False)",
        "z.Name & O.Count & z.VorObj.Y2", "String|NewField48");
    row("VorObjects.AddNewRTF", "Set z = O.AddNewRTF(1, 2, 30, 8, False)", "z.Name & O.Count",
        "String|NewRTF4");
    // With first argument 2 the new shape is named NewCircle, matching ShapeType 2 used for
    // circles in SelCircleCount.
    row("VorObjects.AddNewShape", "Set z = O.AddNewShape(2, 1, 2, 30, 8, False)",
        "z.Name & O.Count", "String|NewCircle4");
    row("VorObjects.Clear", "O.Clear", "O.Count", "Long|0");
    // An index past the end gives Nothing instead of raising an error.
    row("VorObjects.Item", "", "O.Item(2).Name & (O.Item(9) Is Nothing)", "String|NoteTrue");
    row("VorObjects.Count", "", "O.Count", "Long|3");
    row("VorObjects.CalculateValues", "F.Reset : O.CalculateValues", "F.CalcValue", "String|12.5");
    row("VorObjects.ResetFields", "F.CalcValue = \"x\" : O.ResetFields", "F.CalcValue",
        "String|12.5");
    row("VorObjects.SizeIcon", "", "O.SizeIcon", "String|", "O.SizeIcon = \"NW\"", "String|NW");
    // Selected values 2 and 1 both count as selected, giving 2.
    row("VorObjects.SelCount", "V.Selected = 2 : B.VorObj.Selected = 1", "O.SelCount", "Integer|2");
    row("VorObjects.SelFieldCount", "V.Selected = 2 : B.VorObj.Selected = 1", "O.SelFieldCount",
        "Integer|1");
    row("VorObjects.SelRTFCount", "N.VorObj.Selected = 1", "O.SelRTFCount", "Integer|1");
    row("VorObjects.SelLineCount", "B.ShapeType = 0 : B.VorObj.Selected = 1", "O.SelLineCount",
        "Integer|1");
    row("VorObjects.SelRectCount", "B.VorObj.Selected = 1", "O.SelRectCount", "Integer|1");
    row("VorObjects.SelCircleCount", "B.ShapeType = 2 : B.VorObj.Selected = 1", "O.SelCircleCount",
        "Integer|1");
    // The field is selected too, but only the box counts as a shape.
    row("VorObjects.SelShapeCount", "B.VorObj.Selected = 1 : V.Selected = 1", "O.SelShapeCount",
        "Integer|1");
    // Both objects are selected; the one marked 2 is the one returned.
    row("VorObjects.SelectedObject", "B.VorObj.Selected = 1 : N.VorObj.Selected = 2",
        "O.SelectedObject.Name", "String|Note");
    row("VorObjects.NearestLeft", "V.Top = 12", "O.NearestLeft(F).Name", "String|Note");
    row("VorObjects.NearestRight", "V.Top = 12", "O.NearestRight(N).Name", "String|Amount");
    row("VorObjects.NearestUp", "", "O.NearestUp(B).Name", "String|Note");
    row("VorObjects.NearestDown", "N.VorObj.Selected = 2", "O.NearestDown().Name", "String|Box");
    row("VorObjects.CountSelObjects",
        "Dim n1, n2, n3, n4, n5 : V.Selected = 1 : O.CountSelObjects n1, n2, n3, n4, n5",
        "n1 & n2 & n3 & n4 & n5", "String|10000");
    // The rectangle 0,0 to 50,60 selects two objects, and the selected object reported is Note.
    row("VorObjects.SelectObjectsInRange", "O.SelectObjectsInRange 0, 0, 50, 60, 0",
        "O.SelCount & O.SelectedObject.Name", "String|2Note");
    // The point 20,45 falls inside the box only.
    row("VorObjects.HitTest", "", "O.HitTest(20, 45).Name", "String|Box");
    row("VorObjects.SaveNew", "", "Replace(O.SaveNew, vbCrLf, \"/\")",
        "String|<OBJECTS>/<OBJECT>/<ObjectType>0</ObjectType>/*");
    row("VorObjects.CalcCrossValues",
        "VorG.CrossTabType = 1 : F.Reset : O.CalcCrossValues \"Pens\" : O.CalcCrossValues "
        "\"Pens\" : VorG.CrossTabType = 0",
        "F.CalcValue", "String|25");

    // VorObject (V, the field's inner object)
    row("VorObject.Name", "", "V.Name", "String|Amount", "V.Name = \"Sum\"", "String|Sum");
    row("VorObject.Index", "", "V.Index", "Long|1", "V.Index = 7", "Long|7");
    row("VorObject.ParentSection", "", "V.ParentSection.Name", "String|DETAIL Body");
    row("VorObject.X1", "", "V.X1", "Long|100", "V.X1 = 90", "Long|90");
    row("VorObject.Y1", "", "V.Y1", "Long|1", "V.Y1 = 2", "Long|2");
    row("VorObject.X2", "", "V.X2", "Long|140", "V.X2 = 130", "Long|130");
    row("VorObject.Y2", "", "V.Y2", "Long|6", "V.Y2 = 7", "Long|7");
    row("VorObject.ForeColor", "", "V.ForeColor", "Long|0", "V.ForeColor = 255", "Long|255");
    row("VorObject.FillColor", "", "V.FillColor", "Long|16777215", "V.FillColor = 0", "Long|0");
    row("VorObject.DrawWidth", "", "V.DrawWidth", "Byte|1", "V.DrawWidth = 2", "Byte|2");
    row("VorObject.DrawStyle", "", "V.DrawStyle", "Long|5", "V.DrawStyle = 0", "Long|0");
    row("VorObject.FillStyle", "", "V.FillStyle", "Long|0", "V.FillStyle = 1", "Long|1");
    row("VorObject.RunTimeSectionID", "", "V.RunTimeSectionID", "Long|0", "V.RunTimeSectionID = 9",
        "Long|9");
    row("VorObject.Visible", "", "V.Visible", "Long|1", "V.Visible = False", "Long|0");
    row("VorObject.VorObjs", "V.VorObjs O", "V.Name", "String|Amount", "Set V.VorObjs = O",
        "String|Amount");
    row("VorObject.dbData", "", "V.dbData", "Connection");
    row("VorObject.Left", "", "V.Left", "Long|100", "V.Left = 90", "Long|90");
    // LeftX = 110 moves the left edge and keeps the right edge at 140, so the width goes from 40
    // to 30. Left = 90, by contrast, keeps the width.
    row("VorObject.LeftX", "", "V.Width", "Long|40", "V.LeftX = 110", "Long|30");
    row("VorObject.Right", "", "V.Right", "Long|140", "V.Right = 150", "Long|150");
    // RightX = 120 keeps the left edge at 100, so the width becomes 20.
    row("VorObject.RightX", "", "V.Width", "Long|40", "V.RightX = 120", "Long|20");
    row("VorObject.Top", "", "V.Top", "Long|1", "V.Top = 3", "Long|3");
    // TopX = 4 keeps the bottom at 6, so the height becomes 2.
    row("VorObject.TopX", "", "V.Height", "Long|5", "V.TopX = 4", "Long|2");
    row("VorObject.Bottom", "", "V.Bottom", "Long|6", "V.Bottom = 9", "Long|9");
    // BottomX = 10 keeps the top at 1, so the height becomes 9.
    row("VorObject.BottomX", "", "V.Height", "Long|5", "V.BottomX = 10", "Long|9");
    row("VorObject.Width", "", "V.Width", "Long|40", "V.Width = 20", "Long|20");
    row("VorObject.Height", "", "V.Height", "Long|5", "V.Height = 8", "Long|8");
    // 120 is halfway between 100 and 140. Assigning 100 moves the object so its center reads
    // exactly 100.
    row("VorObject.Center", "", "V.Center", "Double|120", "V.Center = 100", "Double|100");
    // 3.5 is halfway between 1 and 6. With the odd height 5, assigning 10 reads back 10.5 because
    // the edges stay whole numbers.
    row("VorObject.Middle", "", "V.Middle", "Double|3.5", "V.Middle = 10", "Double|10.5");
    // The box's geometry is copied onto the field's object, so its Y2 becomes 55 while its name
    // stays Amount.
    row("VorObject.DupplicateTo", "B.VorObj.DupplicateTo V, False", "V.Y2 & V.Name",
        "String|55Amount");
    // A default object is used so that destroying it does not touch the body's objects. Destroy
    // clears the cache just assigned.
    row("VorObject.Destroy",
        "Set VorT.FieldDefaults.VorObj.ExtentedProperties = c : "
        "VorT.FieldDefaults.VorObj.Destroy",
        "VorT.FieldDefaults.VorObj.ExtentedProperties Is Nothing", "Boolean|True");
    row("VorObject.fMoving", "", "V.fMoving", "Boolean|False", "V.fMoving = True", "Boolean|True");
    row("VorObject.ExtentedProperties", "", "TypeName(V.ExtentedProperties)", "String|Nothing",
        "Set V.ExtentedProperties = c", "String|PropertyCache");
    row("VorObject.Selected", "", "V.Selected", "Long|0", "V.Selected = 2", "Long|2");
    row("VorObject.DrawSelection", "V.DrawSelection", "V.Selected", "Long|0");
    row("VorObject.Draw", "V.Draw True, False", "V.Selected", "Long|0");
    // Zero width and height arguments keep the size: X1 and Y1 move to 5,6 and the width stays 40.
    row("VorObject.Move", "V.Move 5, 6, 0, 0", "V.X1 & \",\" & V.Y1 & \",\" & V.Width",
        "String|5,6,40");
    // X 120 lies inside 100 to 140 and X 99 lies outside, logged as "TrueFalse".
    row("VorObject.IsPointIn", "", "V.IsPointIn(120, 3, False) & V.IsPointIn(99, 3, False)",
        "String|TrueFalse");
    // The by-reference code reports which size handle was hit; the point is just outside the left
    // edge of the selected object.
    row("VorObject.IsPointInSizeIcon",
        "V.Selected = 1 : code = \"\" : hit = V.IsPointInSizeIcon(99, 0, code)", "hit & code",
        "String|TrueNW");
    row("VorObject.SaveNew", "", "Replace(V.SaveNew(VorT.FieldDefaults, False), vbCrLf, \"/\")",
        "String|<Name>Amount</Name>/<X1>100</X1>/*");

    // VorField (F), VorShape (B), VorRTF (N)
    row("VorField.FieldType", "", "F.FieldType", "Long|2", "F.FieldType = 0", "Long|0");
    row("VorField.TextColor", "", "F.TextColor", "Long|0", "F.TextColor = 255", "Long|255");
    row("VorField.TextFormat", "", "F.TextFormat", "String|", "F.TextFormat = \"0.00\"",
        "String|0.00");
    row("VorField.TextFont", "", "F.TextFont.Name", "String|Courier New");
    row("VorField.FontAngle", "", "F.FontAngle", "Long|0", "F.FontAngle = 900", "Long|900");
    row("VorField.HorzAlign", "", "F.HorzAlign", "Long|0", "F.HorzAlign = 2", "Long|2");
    row("VorField.VertAlign", "", "F.VertAlign", "Long|0", "F.VertAlign = 1", "Long|1");
    row("VorField.MultiLine", "", "F.MultiLine", "Long|0", "F.MultiLine = True", "Long|1");
    // Any nonzero value is stored as 1.
    row("VorField.NoClip", "", "F.NoClip", "Long|0", "F.NoClip = 7", "Long|1");
    row("VorField.WordBreak", "", "F.WordBreak", "Long|0", "F.WordBreak = True", "Long|1");
    row("VorField.ExpandTabs", "", "F.ExpandTabs", "Long|0", "F.ExpandTabs = True", "Long|1");
    row("VorField.CaseFormat", "", "F.CaseFormat", "Long|0", "F.CaseFormat = 1", "Long|1");
    row("VorField.Name", "", "F.Name", "String|Amount", "F.Name = \"Sum\"", "String|Sum");
    // Value holds the expression "[Amount]". CalcValue holds its result, 12.5.
    row("VorField.Value", "", "F.Value", "String|[Amount]", "F.Value = \"9\"", "String|9");
    row("VorField.Visible", "", "F.Visible", "Byte|1", "F.Visible = 0", "Byte|0");
    row("VorField.ParentSection", "", "F.ParentSection.Name", "String|DETAIL Body");
    row("VorField.ParentReport", "", "F.ParentReport.Name", "String|Model");
    row("VorField.VorObj", "", "F.VorObj.Name", "String|Amount");
    row("VorField.CalcValue", "", "F.CalcValue", "String|12.5", "F.CalcValue = \"8\"", "String|8");
    row("VorField.CalcHeight", "", "F.CalcHeight", "Long|5");
    // The format "0.00" turns 12.5 into 12.50.
    row("VorField.FormattedValue", "F.TextFormat = \"0.00\"", "F.FormattedValue", "String|12.50");
    row("VorField.CalculateValue", "", "F.CalculateValue", "String|12.5");
    row("VorField.Reset", "F.CalcValue = \"x\" : F.Reset", "F.CalculateValue", "String|12.5");
    row("VorField.VorObject_dbData", "", "F.VorObject_dbData", "Connection");
    row("VorField.RaisePostEvent", "", "F.RaisePostEvent", "Long|0", "F.RaisePostEvent = 1",
        "Long|1");
    row("VorField.RaisePostEventParameter", "", "F.RaisePostEventParameter", "String|",
        "F.RaisePostEventParameter = \"p\"", "String|p");
    row("VorField.CrossTabValues", "", "F.CrossTabValues", "String|'Pens'",
        "F.CrossTabValues = \"'Ink'\"", "String|'Ink'");
    row("VorField.CrossTabRole", "", "F.CrossTabRole", "Long|0", "F.CrossTabRole = 3", "Long|3");
    row("VorField.ExcelCol", "", "F.ExcelCol", "Long|3", "F.ExcelCol = 4", "Long|4");
    row("VorField.IsPrintingComplete", "", "F.IsPrintingComplete", "Boolean|False",
        "F.IsPrintingComplete = True", "Boolean|True");
    row("VorField.HeightOfPrintedPart", "", "F.HeightOfPrintedPart", "Long|0",
        "F.HeightOfPrintedPart = 7", "Long|7");
    row("VorField.Split", "", "F.Split", "String|");
    // Only "Pens" matches the field's CrossTabValues, so one call adds 12.5 and the "Ink" call
    // adds nothing.
    row("VorField.CalcCrossValue",
        "VorG.CrossTabType = 1 : F.Reset : F.CalcCrossValue \"Pens\" : F.CalcCrossValue "
        "\"Ink\" : VorG.CrossTabType = 0",
        "F.CalcValue", "String|12.5");
    row("VorShape.ExtendTo", "", "B.ExtendTo", "Long|0", "B.ExtendTo = 3", "Long|3");
    row("VorShape.ShapeType", "", "B.ShapeType", "Long|1", "B.ShapeType = 2", "Long|2");
    row("VorShape.Name", "", "B.Name", "String|Box", "B.Name = \"Frame\"", "String|Frame");
    row("VorShape.Visible", "", "B.Visible", "Byte|1", "B.Visible = 0", "Byte|0");
    row("VorShape.ParentSection", "", "B.ParentSection.Name", "String|DETAIL Body");
    row("VorShape.ParentReport", "", "B.ParentReport.Name", "String|Model");
    row("VorShape.VorObj", "", "B.VorObj.Width", "Long|38");
    row("VorShape.VorObject_dbData", "", "B.VorObject_dbData", "Connection");
    row("VorRTF.Value", "", "N.Value", "String|{\\rtf1\\ansi text}", "N.Value = \"{\\rtf1 b}\"",
        "String|{\\rtf1 b}");
    row("VorRTF.CanShrink", "", "N.CanShrink", "Long|1", "N.CanShrink = 0", "Long|0");
    row("VorRTF.CanExpand", "", "N.CanExpand", "Long|1", "N.CanExpand = False", "Long|0");
    row("VorRTF.CanSplit", "", "N.CanSplit", "Long|0", "N.CanSplit = True", "Long|1");
    row("VorRTF.EvaluateValue", "", "N.EvaluateValue", "Long|0", "N.EvaluateValue = 1", "Long|1");
    // Appended directly because the file path comes from m_rtf at run time. LoadFile returns True,
    // and the value then starts with "{\rtf".
    list.append({QStringLiteral("VorRTF.LoadFile"), QString(),
                 QStringLiteral("N.LoadFile(\"%1\") & Left(N.Value, 5)").arg(m_rtf),
                 QStringLiteral("String|True{\\rtf"), QString(), QString()});
    row("VorRTF.Name", "", "N.Name", "String|Note", "N.Name = \"Memo\"", "String|Memo");
    row("VorRTF.Visible", "", "N.Visible", "Byte|1", "N.Visible = 0", "Byte|0");
    row("VorRTF.ParentSection", "", "N.ParentSection.Name", "String|DETAIL Body");
    row("VorRTF.ParentReport", "", "N.ParentReport.Name", "String|Model");
    row("VorRTF.VorObj", "", "N.VorObj.Height", "Long|20");
    row("VorRTF.VorObject_dbData", "", "N.VorObject_dbData", "Connection");
    row("VorRTF.IsPrintingComplete", "", "N.IsPrintingComplete", "Boolean|False",
        "N.IsPrintingComplete = True", "Boolean|True");
    row("VorRTF.HeightOfPrintedPart", "", "N.HeightOfPrintedPart", "Long|0",
        "N.HeightOfPrintedPart = 6", "Long|6");
    // A fixed section: the designed height.
    row("VorRTF.CalcHeight", "", "N.CalcHeight", "Long|20");
    row("VorRTF.Split", "", "N.Split", "String|");
    row("VorRTF.CalculateValue", "", "N.CalculateValue", "String|{\\rtf1\\ansi text}");
    row("VorRTF.CalcValue", "", "N.CalcValue", "String|{\\rtf1\\ansi text}",
        "N.CalcValue = \"{\\rtf1 c}\"", "String|{\\rtf1 c}");
    // Reset clears IsPrintingComplete and brings back the designed value in place of the assigned
    // one.
    row("VorRTF.Reset", "N.CalcValue = \"{\\rtf1 c}\" : N.Reset",
        "N.IsPrintingComplete & N.CalculateValue", "String|False{\\rtf1\\ansi text}");

    // The keyed collections: a report's add-ins, a matrix's columns.
    row("Collection.Count", "", "M.CrossTabValues.Count", "Long|2");
    row("Collection.Item", "", "M.CrossTabValues.Item(2).Item(\"K-1\").Value", "Double|7.25");
    // For Each walks both columns in order and joins the "K-1" cell of each.
    row("Collection.Item each",
        "s = \"\" : For Each col In M.CrossTabValues : s = s & col(\"K-1\") & \";\" : Next", "s",
        "String|12.5;7.25;");
    return list;
}

// Each call builds a new runner, loads and connects again. A row's assignments therefore never
// reach another row.
QStringList TestScriptModel::runScript(const QString& code)
{
    vortest::ReportRunner runner;
    runner.report().setServices(testsupport::reportServices());
    runner.load(QStringLiteral(VOR_TEST_DATA_DIR "/scriptbinding/model.vor"));
    runner.connect(QStringLiteral("Provider=SQLite;Data Source=") + m_db);
    Vorbook& report = runner.report();
    auto rec = std::make_shared<printfixtures::Recorder>();
    // Replaces the report's script objects with a cache holding only Rec. VorT.ScriptObjects.Count
    // therefore starts at 1.
    report.ScriptObjects = std::make_shared<PropertyCache>();
    report.ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
    // Set after loading and before the run. DETAIL has one record, so the body script, and with it
    // the row's reads, runs once.
    report.Groups(QStringLiteral("DETAIL"))->Body()->Script = QString::fromLatin1(kPrelude) + code;
    // A script error surfaces as vb::Error. It is logged as an "ERROR" line so that the row fails
    // on the log comparison instead of aborting the test.
    try {
        runner.run();
    } catch (const vb::Error& e) {
        rec->log
            << QStringLiteral("ERROR %1 %2: %3").arg(e.number()).arg(e.source(), e.description());
    }
    // Empty if the body script never ran.
    return rec->log;
}

void TestScriptModel::members_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("assign");
    QTest::addColumn<QString>("after");
    // The tag becomes the row name shown in QTest output and used to select rows on the command
    // line.
    for (const Row& r : rows())
        QTest::newRow(qPrintable(r.tag)) << r.setup << r.expr << r.expected << r.assign << r.after;
}

void TestScriptModel::members()
{
    QFETCH(QString, setup);
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    QFETCH(QString, assign);
    QFETCH(QString, after);
    // One script per row: setup, then the first read.
    QString code = setup + QLatin1Char('\n') + readCode(expr, expected);
    QStringList wanted{expected};
    if (!assign.isEmpty()) {
        // The assignment and the second read follow in the same run, so the second read sees the
        // state left by the assignment.
        code += assign + QLatin1Char('\n') + readCode(expr, after);
        wanted << after;
    }
    const QStringList log = runScript(code);
    // Checking the count first catches an extra "ERROR" line or a read that never logged.
    QCOMPARE(log.size(), wanted.size());
    for (int i = 0; i < wanted.size(); ++i)
        QVERIFY2(matches(log.at(i), wanted.at(i)),
                 qPrintable(log.at(i) + QStringLiteral(" / expected ") + wanted.at(i)));
}

// Interfaces registered in scriptInterfaces() are found by name. The others take their table from
// live objects of the loaded report. Returns nullptr for any other name.
const automation::MemberTable* TestScriptModel::tableOf(const QString& interfaceName,
                                                        Vorbook& report)
{
    for (const ScriptInterface& i : scriptInterfaces())
        if (i.name == interfaceName)
            return i.table;
    // The report must contain a group named DETAIL, as model.vor does.
    VorGroup* detail = report.Groups(QStringLiteral("DETAIL"));
    if (interfaceName == u"VorDataSet")
        return scriptMemberTable(&detail->GroupDataSet());
    if (interfaceName == u"VorData")
        return scriptMemberTable(detail->GroupDataSet().GetData(vb::Variant::fromLong(1)).get());
    if (interfaceName == u"Collection") {
        // The Collection table comes from the object that the Addins property returns.
        const vb::Variant addins =
            report.invoke(QStringLiteral("Addins"), vb::CallType::PropertyGet, {});
        return automation::memberTableOf(addins.object().get());
    }
    return nullptr;
}

// Each member of each table has a row; each member scripts can assign has a row that
// assigns it.
void TestScriptModel::everyMemberHasARow()
{
    QSet<QString> read;
    QSet<QString> assigned;
    for (const Row& r : rows()) {
        // The key is the tag up to its first blank, in lower case, so extra rows of one member add
        // no new key.
        const QString key = r.tag.section(QLatin1Char(' '), 0, 0).toLower();
        read.insert(key);
        // The text after the first dot is the member name. For example, "Set VorT.ScriptObjects =
        // c" contains ".scriptobjects" and counts as assigning it.
        const QString member = key.section(QLatin1Char('.'), 1);
        if (r.assign.toLower().contains(QLatin1Char('.') + member))
            assigned.insert(key);
    }
    // A report loaded but never run, used only to reach the member tables.
    Vorbook report;
    report.setServices(testsupport::reportServices());
    QString error;
    QVERIFY2(LoadReportFile(report, QStringLiteral(VOR_TEST_DATA_DIR "/scriptbinding/model.vor"),
                            &error),
             qPrintable(error));
    QStringList missing;
    for (const QString& name : coveredInterfaces()) {
        const automation::MemberTable* table = tableOf(name, report);
        QVERIFY2(table, qPrintable(name));
        QCOMPARE(table->typeName(), name);
        for (const automation::MemberEntry& e : table->members()) {
            const QString key = (name + QLatin1Char('.') + e.info.name).toLower();
            // Only PropertyLet and PropertySet members need an assigning row; methods and getters
            // need a read.
            const bool assigns = e.info.kind == automation::MemberKind::PropertyLet ||
                                 e.info.kind == automation::MemberKind::PropertySet;
            // Members with no row are listed by name; those read but never assigned get "
            // (assign)" added.
            if (!read.contains(key))
                missing << name + QLatin1Char('.') + e.info.name;
            else if (assigns && !assigned.contains(key))
                missing << name + QLatin1Char('.') + e.info.name + QStringLiteral(" (assign)");
        }
    }
    // Every gap is reported in one message, joined with commas.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// What scripts cannot reach: members that would write or send elsewhere, show a
// secret, load code or rebuild or print the report while it prints answer 438.
void TestScriptModel::leftOutOfReach_data()
{
    QTest::addColumn<QString>("statement");
    const char* const statements[] = {
        "VorT.FileName = \"/tmp/elsewhere.vor\"",
        "VorT.p_FileName = \"/tmp/elsewhere.vor\"",
        "VorT.sXmlDataSource = \"http://example.invalid/\"",
        "VorT.sSSIniFile = \"/tmp/store.ini\"",
        "x = VorT.sSSPassword",
        "VorT.sSSPassword = \"x\"",
        "VorT.AddAddin \"Acme.Other\"",
        "VorT.PrintToPrinter Nothing, False, 1, 1, 1, 0",
        "VorT.PrintToPages Nothing, Nothing",
        "VorT.PrintPages Nothing, Nothing, 1, 1, 1, 0",
        "VorT.StartNewPage",
        "VorT.ClearPages",
        "VorT.ClearReport",
        "VorT.LoadNew \"<REPORT/>\"",
        "VorT.InsertNewGroup \"G\", VorG",
        "VorT.DeleteGroup VorG",
        "Set VorT.FirstGroup = Nothing",
        "x = VorT.RunDevice",
        "x = VorT.FindPreferredPrinter",
        "VorG.Destroy",
        "VorG.PrintTo",
        "Set VorG.Body = Nothing",
        "Set VorG.ParentReport = Nothing",
        "VorS.PrintTo a, b",
        "VorS.ResumePrint a, b",
        "VorS.Destroy",
        "Set VorS.ParentGroup = Nothing",
        "VorT.Parameters.LoadNew Nothing",
        "Set VorT.Parameters.FirstParam.NextParam = Nothing",
        "VorS.VorObjs.Destroy",
        "VorS.VorObjs.PrintTo a, b",
        "Set VorS.Fields(1).VorObj.ParentSection = Nothing",
        "VorS.Fields(1).ResumePrintTo VorS.Fields(1)",
    };
    for (const char* s : statements)
        QTest::newRow(s) << QString::fromUtf8(s);
}

void TestScriptModel::leftOutOfReach()
{
    QFETCH(QString, statement);
    // On Error Resume Next sends the failure to Err.Number, and the script logs it. A statement
    // that succeeded would log 0 and fail the comparison.
    const QStringList log = runScript(QStringLiteral("On Error Resume Next\n") + statement +
                                      QStringLiteral("\nRec.Log Err.Number\nOn Error GoTo 0\n"));
    // Exactly one log line, and it must be 438.
    QCOMPARE(log, QStringList{QStringLiteral("438")});
}

int main(int argc, char** argv)
{
    // Created before any test so that Qt classes needing a GUI application can be used during the
    // runs.
    QGuiApplication app(argc, argv);
    TestScriptModel t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_scriptmodel.moc"
