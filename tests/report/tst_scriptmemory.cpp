// The bound on what a report's scripts hold, over every list a report script can reach,
// every text the objects it reaches build for it and the built-ins that build big
// values in one statement. Each case runs a section script through vorrun under
// `--memory-limit` (64 MiB, see tests/support/MemoryBound.h) in address spaces of 4, 8,
// 16 and 32 times that: it must end with "Out of memory" (7) at the line that asked for
// more, never abort (an allocation failure that left the engine) and never hold far
// more than the bound (memory the bound did not count). In an address space eight
// times the bound it runs once more with the error trapped, and the script must go on
// after it.
//
// The lists and the texts come from the script binding's own registry (scriptClasses,
// with the member tables the property cache library and the script engine answer
// scripts with): every member a class marks as adding, and every member it marks as
// building a text, is a case, so a list or a text added later is one too. What a case
// needs from here is a way in from VorT, VorG and VorS (reach()) and, for a text, what
// makes it long (building()); a member without one fails its case until it has one.

#include "platform/automation/MemberTable.h"
#include "platform/vbscript/RegExp.h"
#include "propcache/PropertyCache.h"
#include "propcache/PropertyItem.h"
#include "report/ScriptBinding.h"
#include "tests/support/MemoryBound.h"
#include "tests/support/Sanitizer.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

namespace {

using testsupport::childrenPeakMiB;
using testsupport::MiB;
using testsupport::UnderSanitizer;

const qint64 BoundMiB = testsupport::memoryBoundMiB();
const qint64 BoundBytes = BoundMiB * MiB;
// At a bound of 256 MiB: 1, 2, 4 and 8 GiB.
const QList<qint64> AddressSpacesMiB{4 * BoundMiB, 8 * BoundMiB, 16 * BoundMiB, 32 * BoundMiB};
const qint64 TrappedAddressSpaceMiB = 8 * BoundMiB;
constexpr int TimeoutMs = 180'000;

// Every class a report script reaches, as its scripts call it: the script binding's
// classes, and the property cache library's and the script engine's own classes,
// which answer scripts with tables of their own.
QList<const automation::MemberTable*> scriptTables()
{
    QList<const automation::MemberTable*> tables;
    for (const ScriptClass& c : scriptClasses())
        tables << c.table;
    tables << &PropertyCache::members() << &PropertyItem::members() << &vbs::RegExp::members()
           << &vbs::MatchCollection::members() << &vbs::Match::members()
           << &vbs::SubMatches::members();
    return tables;
}

// How a case reaches an object of each class that adds, in the fixture below: the
// statements that set `o` to one.
QString reach(const QString& typeName)
{
    static const QHash<QString, QString> ways{
        {QStringLiteral("VorGroup"), QStringLiteral("Set o = VorG")},
        {QStringLiteral("ReportParameters"), QStringLiteral("Set o = VorT.Parameters")},
        {QStringLiteral("PropertyCache"), QStringLiteral("Set o = VorT.Variables")},
        {QStringLiteral("VorSectionMenus"), QStringLiteral("Set o = VorS.Menus")},
        {QStringLiteral("VorList"), QStringLiteral("Set o = VorT.HistoryOfCurrentPage")},
        {QStringLiteral("VorDataSet"), QStringLiteral("Set o = VorG.GroupDataSet")},
        {QStringLiteral("VorObjects"), QStringLiteral("Set o = VorS.VorObjs")},
        {QStringLiteral("VorPages"), QStringLiteral("Set o = VorT.VorPages")},
        {QStringLiteral("VorPage"), QStringLiteral("Set o = VorT.VorPages.CurrentPage")},
        // A recordset built by hand takes new rows.
        {QStringLiteral("Recordset"),
         QStringLiteral("Set o = VorT.OpenRS(\"SELECT 1 AS a\", 3, 3)\n"
                        "o.Close : o.Fields.Append \"b\", 3 : o.Open")},
        {QStringLiteral("Fields"), QStringLiteral("Set r = VorT.OpenRS(\"SELECT 1 AS a\", 3, 3)\n"
                                                  "r.Close : Set o = r.Fields")},
    };
    return ways.value(typeName);
}

// The arguments of a call, made up from the parameters' names and types: a new text
// each round for a name or a text, False for a flag, a small number for the rest.
QString argumentsOf(const automation::MemberInfo& info)
{
    QStringList args;
    for (const automation::ParamInfo& p : info.params) {
        if (p.optional)
            break;
        if (p.type == u"String" || p.name.startsWith(u"sp"))
            args << QStringLiteral("\"k\" & i");
        else if (p.type == u"Boolean" || p.name.startsWith(u"fp"))
            args << QStringLiteral("False");
        else if (p.type == u"DataTypeEnum")
            args << QStringLiteral("3"); // adInteger
        else if (p.type == u"Variant")
            args << QStringLiteral("i");
        else
            args << QStringLiteral("1");
    }
    return args.join(QStringLiteral(", "));
}

struct Case
{
    QString code;
    int line = 0; // where it must stop; 0: the case cannot be made
};

// How a case makes a member that builds a text build several times the bound from
// what holds a fraction of it: the statements, and the line that must stop.
Case building(const QString& typeName, const QString& member)
{
    // Text that escaping makes five times as long, a quarter of the bound.
    const QString amps = QStringLiteral("String(%1, \"&\")").arg(BoundBytes / 8);
    const QString field =
        QStringLiteral("Set f = VorS.VorObjs.Item(1)\nf.Value = ") + amps + QLatin1Char('\n');
    // A parameter of an eighth of the bound, forty times in a field's value.
    const QString expanded =
        QStringLiteral("VorT.Parameters.Add \"P\", String(%1, \"x\"), \"T\", \"c\", \"\", "
                       "False, True\nSet o = VorS.VorObjs.Item(1)\no.FieldType = 2\n"
                       "o.Value = Replace(String(40, \"!\"), \"!\", \"@P@\")\n")
            .arg(BoundBytes / 16);
    // A text column holding a third of the bound, read back whole after its first
    // character.
    const qint64 third = BoundBytes / 6;
    const QHash<QString, Case> cases{
        {QStringLiteral("Vorbook.SaveNew"), {field + QStringLiteral("s = VorT.SaveNew"), 3}},
        {QStringLiteral("VorGroup.SaveNew"), {field + QStringLiteral("s = VorG.SaveNew"), 3}},
        {QStringLiteral("VorSection.SaveNew"), {field + QStringLiteral("s = VorS.SaveNew"), 3}},
        {QStringLiteral("VorObjects.SaveNew"),
         {field + QStringLiteral("s = VorS.VorObjs.SaveNew"), 3}},
        {QStringLiteral("VorObject.SaveNew"),
         {QStringLiteral("Set o = VorS.VorObjs.Item(1).VorObj\n"
                         "Set c = CreateObject(\"Vorlanelib.PropertyCache\")\nc.Add \"k\", ") +
              amps + QStringLiteral("\nSet o.ExtentedProperties = c\ns = o.SaveNew(o, False)"),
          5}},
        {QStringLiteral("ReportParameters.SaveNew"),
         {QStringLiteral("Set o = VorT.Parameters\no.Add \"p\", ") + amps +
              QStringLiteral(", \"T\", \"c\", \"\", False, True\ns = o.SaveNew"),
          3}},
        // As a report's variables hold them: a hundred values, half the bound.
        {QStringLiteral("PropertyCache.SaveNew"),
         {QStringLiteral("Set o = VorT.Variables\n"
                         "For i = 1 To 100 : o.Add \"k\" & i, String(%1, \"&\") : Next\n"
                         "s = o.SaveNew")
              .arg(BoundBytes / 400),
          3}},
        {QStringLiteral("VorField.CalculateValue"),
         {expanded + QStringLiteral("s = o.CalculateValue"), 5}},
        {QStringLiteral("VorField.CalcValue"), {expanded + QStringLiteral("s = o.CalcValue"), 5}},
        // Line breaks, each joined by a hundred characters: three times the bound.
        {QStringLiteral("VorField.FormattedValue"),
         {QStringLiteral("Set o = VorS.VorObjs.Item(1)\n"
                         "o.Value = Replace(String(%1, \"!\"), \"!\", vbCrLf)\n"
                         "o.TextFormat = \"NOCR\" & String(100, \"-\")\ns = o.FormattedValue")
              .arg(BoundBytes / 64),
          4}},
        // A growing field's calculated value of half the bound, lines far past a page's
        // end, split: its pieces come to as much again.
        {QStringLiteral("VorField.Split"),
         {QStringLiteral("Set o = VorS.VorObjs.Item(1)\n"
                         "o.MultiLine = 1 : o.NoClip = 1 : VorS.IsAutoSize = 1\n"
                         "o.CalcValue = Replace(String(%1, \"!\"), \"!\", \"xxxxxx\" & vbCrLf)\n"
                         "s = o.Split")
              .arg(BoundBytes / 4 / 8),
          4}},
        {QStringLiteral("Field.GetChunk"),
         {QStringLiteral("Set r = VorT.OpenRS(\"SELECT 1 AS a\", 3, 3)\n"
                         "r.Close : r.Fields.Append \"b\", 203, %1 : r.Open\n"
                         "r.AddNew : r.Fields(\"b\").Value = String(%1, \"x\") : r.Update\n"
                         "Set o = r.Fields(\"b\")\nc = o.GetChunk(1)\ns = o.GetChunk(%1)")
              .arg(third),
          6}},
        {QStringLiteral("IRegExp2.Replace"),
         {QStringLiteral("Set o = New RegExp\no.Global = True\no.Pattern = \"a\"\n"
                         "s = o.Replace(String(%1, \"a\"), \"bcdefghij\")")
              .arg(BoundBytes / 8),
          4}},
    };
    return cases.value(typeName + QLatin1Char('.') + member);
}

// A loop that calls an adding member until the bound stops it.
Case addingCase(const QString& typeName, const automation::MemberInfo& info)
{
    const QString setup = reach(typeName);
    if (setup.isEmpty())
        return {};
    const QString args = argumentsOf(info);
    const QString call =
        QStringLiteral("o.") + info.name + (args.isEmpty() ? QString() : QLatin1Char(' ') + args);
    const int setupLines = int(setup.count(QLatin1Char('\n'))) + 1;
    return {setup + QStringLiteral("\nFor i = 1 To 100000000\n") + call + QStringLiteral("\nNext"),
            setupLines + 2};
}

struct Outcome
{
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString errors;
};

// The code as a string literal of the language.
QString literal(const QString& code)
{
    QString text = code;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    text.replace(QLatin1Char('\n'), QStringLiteral("\" & vbLf & \""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class TestScriptMemory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_reports = 0;
    // vorrun's own resident set, running a script that holds next to nothing.
    qint64 m_baselineMiB = 0;

    // A report whose body section runs the script.
    QString reportWith(const QString& script);
    // Runs the report in each address space at once.
    QList<Outcome> run(const QString& report, const QList<qint64>& spacesMiB);
    void check(const QString& code, int line);

private Q_SLOTS:
    void initTestCase();
    void everyAddingMemberIsMarked();
    void everyTextBuildingMemberIsMarked();
    void listsStopAtTheBound_data();
    void listsStopAtTheBound();
    void textsStopAtTheBound_data();
    void textsStopAtTheBound();
    void buildersStopAtTheBound_data();
    void buildersStopAtTheBound();
};

void TestScriptMemory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const Outcome idle = run(reportWith(QStringLiteral("x = 1")), {0}).constFirst();
    QVERIFY2(idle.finished && idle.exitCode == 0, qPrintable(idle.errors));
    m_baselineMiB = childrenPeakMiB();
}

QString TestScriptMemory::reportWith(const QString& script)
{
    const QString connection = QStringLiteral("Provider=SQLite;Data Source=" VOR_TEST_DATA_DIR
                                              "/../../examples/example.sqlite");
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\n<REPORT>\n"
                       "<Name>R</Name>\n<ConnectionString>%1</ConnectionString>\n"
                       "<GROUP>\n<Name>MAIN</Name>\n<BODY>\n<Height>20</Height>\n"
                       "<PreScript>%2</PreScript>\n<OBJECTS>\n<OBJECT><ObjectType>0</ObjectType>"
                       "<Name>Greeting</Name><Value>Hello</Value><X1>10</X1><Y1>5</Y1><X2>60</X2>"
                       "<Y2>10</Y2></OBJECT>\n</OBJECTS>\n</BODY>\n</GROUP>\n</REPORT>\n")
            .arg(connection.toHtmlEscaped(), script.toHtmlEscaped());
    QString path = m_dir.filePath(QStringLiteral("case%1.vor").arg(++m_reports));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toLatin1());
    return path;
}

QList<Outcome> TestScriptMemory::run(const QString& report, const QList<qint64>& spacesMiB)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const qint64 space : spacesMiB) {
        auto p = std::make_unique<QProcess>();
        if (space > 0)
            p->setChildProcessModifier([space] {
                const rlimit limit{rlim_t(space * MiB), rlim_t(space * MiB)};
                setrlimit(RLIMIT_AS, &limit);
            });
        p->start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"),
                 {report, QStringLiteral("--memory-limit"), QString::number(BoundMiB)});
        processes.push_back(std::move(p));
    }
    QList<Outcome> outcomes;
    for (const auto& p : processes) {
        Outcome o;
        if (p->waitForFinished(TimeoutMs)) {
            o.finished = true;
            o.crashed = p->exitStatus() == QProcess::CrashExit;
            o.exitCode = p->exitCode();
        } else {
            p->kill();
            p->waitForFinished();
        }
        o.errors = QString::fromUtf8(p->readAllStandardError());
        outcomes.append(o);
    }
    return outcomes;
}

void TestScriptMemory::check(const QString& code, int line)
{
    if (UnderSanitizer)
        QSKIP("the sanitizer's own allocator and address space hide what this measures");
    const QList<qint64>& spaces = AddressSpacesMiB;
    const QList<Outcome> outcomes = run(reportWith(code), spaces);
    static const QRegularExpression error(
        QStringLiteral("ERROR 7 Vorlane\\.PrintToPages->MAIN Body\\.RunScript\\(PreScript\\): "
                       "\\r?\\nLine: (\\d+)\\r?\\n.*\\nOut of memory\\n$"),
        QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype k = 0; k < outcomes.size(); ++k) {
        const Outcome& o = outcomes.at(k);
        const QByteArray said =
            QByteArray::number(spaces.at(k)) + " MiB: " + o.errors.right(600).toUtf8();
        QVERIFY2(o.finished, said.constData());
        QVERIFY2(!o.crashed, said.constData());
        QVERIFY2(o.exitCode == 1, said.constData());
        const QRegularExpressionMatch m = error.match(o.errors);
        QVERIFY2(m.hasMatch(), said.constData());
        QVERIFY2(m.captured(1).toInt() == line, said.constData());
    }
    // Beside what the process holds of its own, the bound and half as much again: the
    // allocator's slack and the value being made; far past that, something was not
    // counted.
    const qint64 peakMiB = m_baselineMiB + BoundMiB * 3 / 2;
    QVERIFY2(
        childrenPeakMiB() <= peakMiB,
        qPrintable(QStringLiteral("peak %1 MiB, at most %2").arg(childrenPeakMiB()).arg(peakMiB)));

    // Trapped: the statement fails and the script goes on, with the error to read (and
    // raise again, as a number that says it was 7).
    const QString trapped = QStringLiteral("On Error Resume Next\nExecuteGlobal ") + literal(code) +
                            QStringLiteral("\nn = Err.Number\nOn Error GoTo 0\nErr.Raise 1000 + n");
    const Outcome o = run(reportWith(trapped), {TrappedAddressSpaceMiB}).constFirst();
    const QByteArray said = "trapped: " + o.errors.right(600).toUtf8();
    QVERIFY2(o.finished, said.constData());
    QVERIFY2(!o.crashed, said.constData());
    // What the script still holds fills the bound: the error it raises makes no text.
    QVERIFY2(o.errors.contains(QStringLiteral("ERROR 1007 Vorlane.PrintToPages->")),
             said.constData());
}

// Every member named as members that add are (Add..., Push..., New..., Append) is
// marked so, or no case is made for it.
void TestScriptMemory::everyAddingMemberIsMarked()
{
    static const QRegularExpression adding(QStringLiteral("^(Add|Push|New|Append|Insert)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList unmarked;
    for (const ScriptClass& c : scriptClasses())
        for (const automation::MemberEntry& e : c.table->members())
            if (e.info.kind == automation::MemberKind::Method && !e.info.adds &&
                adding.match(e.info.name).hasMatch())
                unmarked << c.table->typeName() + QLatin1Char('.') + e.info.name;
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral(", "))));
}

// Every member named as members that build a text from what their object holds are
// (its XML, its value worked out or formatted, a piece of a value, a replacement) is
// marked so, or no case is made for it. The rich-text object's values are worked out
// in the rich-text box, whose document is not counted (see docs/internals.md).
void TestScriptMemory::everyTextBuildingMemberIsMarked()
{
    static const QRegularExpression building(
        QStringLiteral("^(Save.*|Export.*|Join.*|Replace|GetChunk|CalcValue|CalculateValue|"
                       "Formatted.*|.*Xml|.*Text|Split)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList apart{QStringLiteral("VorRTF.CalculateValue"),
                            QStringLiteral("VorRTF.CalcValue"), QStringLiteral("VorRTF.Split")};
    QStringList unmarked;
    for (const automation::MemberTable* table : scriptTables())
        for (const automation::MemberEntry& e : table->members()) {
            const QString name = table->typeName() + QLatin1Char('.') + e.info.name;
            const bool gives = e.info.kind == automation::MemberKind::Method ||
                               e.info.kind == automation::MemberKind::PropertyGet;
            if (gives && !e.info.builds && building.match(e.info.name).hasMatch() &&
                !apart.contains(name))
                unmarked << name;
        }
    unmarked.removeDuplicates();
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral(", "))));
}

void TestScriptMemory::listsStopAtTheBound_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    for (const ScriptClass& c : scriptClasses())
        for (const automation::MemberEntry& e : c.table->members())
            if (e.info.adds) {
                const QString type = c.table->typeName();
                const Case made = addingCase(type, e.info);
                QTest::newRow(qPrintable(type + QLatin1Char('.') + e.info.name))
                    << type << made.code << made.line;
            }
    // What a miss hands out, kept (in an array of a quarter of the bound).
    QTest::newRow("PropertyCache.Item of a missing name")
        << QStringLiteral("PropertyCache")
        << QStringLiteral("Set o = VorT.Variables\nReDim a(%1)\nFor i = 1 To %1\n"
                          "Set a(i) = o.Item(\"missing\" & i)\nNext")
               .arg(BoundBytes / 64)
        << 4;
}

void TestScriptMemory::listsStopAtTheBound()
{
    QFETCH(QString, typeName);
    QFETCH(QString, code);
    QFETCH(int, line);
    QVERIFY2(line > 0, qPrintable(QStringLiteral("no way to reach a %1 in this test: add one "
                                                 "to reach()")
                                      .arg(typeName)));
    check(code, line);
}

void TestScriptMemory::textsStopAtTheBound_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    for (const automation::MemberTable* table : scriptTables())
        for (const automation::MemberEntry& e : table->members())
            if (e.info.builds) {
                const QString member = table->typeName() + QLatin1Char('.') + e.info.name;
                const Case made = building(table->typeName(), e.info.name);
                QTest::newRow(qPrintable(member)) << member << made.code << made.line;
            }
}

void TestScriptMemory::textsStopAtTheBound()
{
    QFETCH(QString, member);
    QFETCH(QString, code);
    QFETCH(int, line);
    QVERIFY2(line > 0, qPrintable(QStringLiteral("no way to make %1 build a long text in this "
                                                 "test: add one to building()")
                                      .arg(member)));
    check(code, line);
}

void TestScriptMemory::buildersStopAtTheBound_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    // One statement that would build several times the bound, from a quarter and from
    // two fifths of it.
    QTest::newRow("Split")
        << QStringLiteral("s = String(%1, \",\")\na = Split(s, \",\")").arg(BoundBytes / 8) << 2;
    QTest::newRow("Filter")
        << QStringLiteral("ReDim a(%1)\nb = Filter(a, \"\")").arg(BoundBytes / 40) << 2;
    // Values of a quarter of the bound each, kept until the bound is met.
    QTest::newRow("Join") << QStringLiteral("ReDim p(999)\n"
                                            "For j = 0 To 999 : p(j) = String(%1, \"z\") : "
                                            "Next\nReDim a(100)\nFor k = 0 To 100\n"
                                            "a(k) = Join(p, \"--\")\nNext")
                                 .arg(BoundBytes / 8000)
                          << 5;
    // Values of three eighths of it.
    QTest::newRow("Replace") << QStringLiteral("s = String(%1, \"a\")\nReDim a(100)\n"
                                               "For k = 0 To 100\n"
                                               "a(k) = Replace(s, \"a\", \"bcd\")\nNext")
                                    .arg(BoundBytes / 16)
                             << 4;
    // Regular expressions with their compiled patterns, kept.
    QTest::newRow("RegExp") << QStringLiteral("ReDim a(%1)\nFor i = 0 To %1\n"
                                              "Set r = New RegExp\n"
                                              "r.Pattern = \"a\" & i & \"(b|c)+d\"\n"
                                              "r.Test \"x\"\nSet a(i) = r\nNext")
                                   .arg(BoundBytes / 64)
                            << 5;
}

void TestScriptMemory::buildersStopAtTheBound()
{
    QFETCH(QString, code);
    QFETCH(int, line);
    check(code, line);
}

QTEST_GUILESS_MAIN(TestScriptMemory)
#include "tst_scriptmemory.moc"
