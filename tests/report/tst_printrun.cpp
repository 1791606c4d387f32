/*
 * Drives a report's scripts and print runs end to end and checks the results. It covers how
 * scripts are wrapped and how includes expand, each report's own script engine, error sources and
 * line numbers, the syntax check before a run, how long the page store lives, keep-state restore,
 * parameters, character maps, printer choice, device geometry and PDF printer output. Most slots
 * build a OneBody whose `rec` object, seen by scripts as Rec, logs what they say. They then call
 * RunReportScript, RunSectionScript, PrintToPages or PrintPages on the Vorbook and compare the
 * log, pages and errors. PrintPages needs a successful PrintToPages first. m_dir, the PDF output
 * file and the vb locale are shared by all slots.
 */
#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportFixtures.h"
#include "tests/support/StubDevice.h"
#include "tests/support/TestPrinters.h"

#include "output/GDIPrinter.h"
#include "output/GDIScreen.h"
#include "output/VorPages.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printers.h"
#include "platform/vbscript/ScriptControl.h"
#include "report/ReportFile.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/ReportServices.h"
#include "report/Scripting.h"
#include "tests/support/PdfFile.h"
#include "tests/support/ReportRunner.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace printfixtures;

namespace {

// Script object used as an addin's OBJECT: a GetScript call with at least one argument answers the
// text it was built with.
class ScriptAddin : public vb::Object
{
public:
    explicit ScriptAddin(QString answer) : m_answer(std::move(answer)) {}
    QString typeName() const override { return QStringLiteral("ScriptAddin"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        // The name match ignores case. Called with no arguments, GetScript answers an empty string
        // instead of m_answer.
        if (name.compare(u"GetScript", Qt::CaseInsensitive) == 0)
            return vb::Variant(args.empty() ? QString() : m_answer);
        // Any other member name raises a runtime vb::Error, so a script calling something else on
        // an addin fails.
        throw vb::Error::runtime(438);
    }

private:
    QString m_answer;
};

// ParameterPrompt that counts how often it opens and records the first parameter's value at that
// moment. It can type an answer into that parameter. Its return value decides whether the run goes
// on (true) or stops with PrintToPages returning false.
class TestPrompt : public ParameterPrompt
{
public:
    // Returned by Prompt. The slots set it to false to act as a cancelled prompt.
    bool answer = true;
    // Counts Prompt calls, so a slot can tell that supplied values skipped the prompt (0) or that
    // it opened (1).
    int shown = 0;
    QString seen;  // the first parameter's value as the prompt opened
    QString typed; // written into the first parameter on OK, when not empty
    bool Prompt(Vorbook& report) override
    {
        ++shown;
        // FirstParam can be null when the report has no parameters. Then seen is empty and nothing
        // is written back.
        const auto first = report.Parameters().FirstParam();
        seen = first ? first->Value() : QString();
        if (answer && first && !typed.isEmpty())
            first->setValue(typed);
        return answer;
    }
};

// Pairs a 400 by 600 picture box at 96 dpi with a GDIScreen drawing onto it. box is declared
// first, so it is built before screen and destroyed after it, and screen never holds a pointer to
// a destroyed box.
struct Screen
{
    gdi::PictureBox box{400, 600, 96};
    GDIScreen screen;
    Screen() { screen.setSurface(&box); }
};

} // namespace

class TestPrintRun : public QObject
{
    Q_OBJECT
private:
    // One temporary folder for the whole test object. It is handed to the environment setup and
    // holds the PDF files of the printer slots.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    // Each kind puts the text between an opening and a closing line joined by CRLF. The group
    // filter sets ShowRecord = True before the user's text, so a filter that never assigns it
    // shows every record.
    void wrappers()
    {
        QCOMPARE(WrapScript(ScriptWrapper::Report, QStringLiteral("x")),
                 QStringLiteral("Sub ReportScript()\r\nx\r\nEnd Sub\r\n"));
        QCOMPARE(WrapScript(ScriptWrapper::Section, QStringLiteral("x")),
                 QStringLiteral("Sub SectionScript()\r\nx\r\nEnd Sub\r\n"));
        QCOMPARE(
            WrapScript(ScriptWrapper::GroupFilter, QStringLiteral("x")),
            QStringLiteral("Function ShowRecord()\r\nShowRecord = True\r\nx\r\nEnd Function\r\n"));
    }

    void reportScriptsByKind()
    {
        OneBody f;
        f.report.PreScript = QStringLiteral("Rec.Log \"pre\"");
        f.report.Script = QStringLiteral("Rec.Log \"show\"");
        f.report.PagePostScript = QStringLiteral("Say \"page\""); // members visible
        // Kinds 0, 1 and 2 run PreScript, Script and PagePostScript in that order, as the log
        // shows. Kind 3 adds nothing to the log here.
        for (int k : {0, 1, 2, 3})
            f.report.RunReportScript(k);
        QCOMPARE(f.rec->log, QStringList({"pre", "show", "page"}));
    }

    void blankScriptDoesNotTouchEngine()
    {
        OneBody f;
        vbs::ScriptControl& engine = f.report.runtime().scriptControl();
        // Puts a function into the engine directly, so the slot can later tell whether the engine
        // was reset.
        engine.AddCode(QStringLiteral("Function Kept()\r\nKept = 7\r\nEnd Function"));
        f.report.PreScript = QStringLiteral("  \r\n  ");
        // A PreScript of only spaces and line breaks counts as blank, and RunReportScript returns
        // without resetting the engine.
        f.report.RunReportScript(0);
        // The control was not reset: the code added above is still there.
        QCOMPARE(vb::toText(engine.Run(QStringLiteral("Kept"))), QStringLiteral("7"));
        // A script that is not blank resets it before its own code and again after.
        f.report.PreScript = QStringLiteral("Rec.Log TypeName(Kept)");
        f.report.RunReportScript(0);
        QCOMPARE(f.rec->log, QStringList({"Empty"}));
        // After the non-blank run the engine was reset, so Kept is gone and Run throws vb::Error.
        QVERIFY_THROWS_EXCEPTION(vb::Error, engine.Run(QStringLiteral("Kept")));
    }

    // Each report has a script control of its own: the same global set differently in
    // two reports keeps both values, and a script run of one leaves the other's as it was.
    void twoReportsKeepTheirOwnScriptState()
    {
        OneBody a, b;
        vbs::ScriptControl& ea = a.report.runtime().scriptControl();
        vbs::ScriptControl& eb = b.report.runtime().scriptControl();
        ea.ExecuteStatement(QStringLiteral("Dim who : who = \"A\""));
        eb.ExecuteStatement(QStringLiteral("Dim who : who = \"B\""));
        QCOMPARE(vb::toText(ea.Eval(QStringLiteral("who"))), QStringLiteral("A"));
        QCOMPARE(vb::toText(eb.Eval(QStringLiteral("who"))), QStringLiteral("B"));
        // b's run resets only b's engine before its code, so `who` reads Empty there although b
        // set it to "B" just before.
        b.report.PreScript = QStringLiteral("Rec.Log TypeName(who)");
        b.report.RunReportScript(0);
        QCOMPARE(b.rec->log, QStringList({"Empty"}));
        QCOMPARE(vb::toText(ea.Eval(QStringLiteral("who"))), QStringLiteral("A"));
        a.report.PreScript = QStringLiteral("Rec.Log TypeName(who)");
        a.report.RunReportScript(0);
        QCOMPARE(a.rec->log, QStringList({"Empty"}));
        // Each run emptied only its own report's control.
        QCOMPARE(vb::toText(ea.Eval(QStringLiteral("who"))), QString());
        QCOMPARE(vb::toText(eb.Eval(QStringLiteral("who"))), QString());
    }

    // One report's script runs the other's in its middle; both define the same global.
    void reportScriptsInterleaved()
    {
        OneBody a, b;
        // Builds an ExecuteGlobal statement with quotes doubled inside the VBScript string. For
        // example, arg("A") gives ExecuteGlobal "Dim who : who = ""A""" followed by CRLF.
        const QString define = QStringLiteral("ExecuteGlobal \"Dim who : who = \"\"%1\"\"\"\r\n");
        a.report.PreScript =
            define.arg(QStringLiteral("A")) + QStringLiteral("Rec.Host\r\nRec.Log who");
        b.report.PreScript = QStringLiteral("Rec.Log TypeName(who)\r\n") +
                             define.arg(QStringLiteral("B")) + QStringLiteral("Rec.Log who");
        // Rec.Host calls onHost, so b's whole PreScript runs in the middle of a's. The resets b's
        // run makes before and after its own code leave a's `who` as "A", which a then logs.
        a.rec->onHost = [&] { b.report.RunReportScript(0); };
        a.report.RunReportScript(0);
        QCOMPARE(a.rec->log, QStringList({"A"}));
        QCOMPARE(b.rec->log, QStringList({"Empty", "B"}));
    }

    void nonObjectScriptItemIsNotAdded()
    {
        OneBody f;
        // A Long is not an object, so it is not added as a script item: Num stays an undeclared
        // name and TypeName gives Empty.
        f.report.ScriptObjects->Add(QStringLiteral("Num"), vb::Variant::fromLong(5));
        f.report.ScriptObjects->Add(QString(), vb::Variant::fromObject(f.rec));
        f.report.PreScript = QStringLiteral("Rec.Log TypeName(Num)");
        f.report.RunReportScript(0);
        QCOMPARE(f.rec->log, QStringList({"Empty"}));
    }

    void includeFromHost()
    {
        OneBody f;
        // GetScript hands the slot the include name and a reference to fill in. Names the lambda
        // does not know leave ret untouched.
        QObject::connect(&f.report, &Vorbook::GetScript, [](const QString& name, QString& ret) {
            if (name == QLatin1String("common"))
                ret = QStringLiteral("Rec.Log \"included\"");
        });
        // The include line is replaced by the fetched text, so "included" is logged before "rest".
        f.report.PreScript = QStringLiteral("#Include <common>\r\nRec.Log \"rest\"");
        f.report.RunReportScript(0);
        QCOMPARE(f.rec->log, QStringList({"included", "rest"}));
    }

    void includeFromAddins()
    {
        OneBody f;
        // Installs an empty addin list. Each entry gets a NAME and an OBJECT, and GetIncludeScript
        // joins the answers of the entries' GetScript in list order.
        f.report.setAddins(std::make_unique<Vorbook::AddinList>());
        // The first text ends in " : ", a statement separator, so the two answers joined with
        // nothing between them still form one valid line.
        for (const char* text : {"Rec.Log \"a\" : ", "Rec.Log \"b\""}) {
            auto entry = std::make_shared<PropertyCache>();
            entry->Add(QStringLiteral("NAME"), vb::Variant(QString::fromLatin1(text)));
            entry->Add(
                QStringLiteral("OBJECT"),
                vb::Variant::fromObject(std::make_shared<ScriptAddin>(QString::fromLatin1(text))));
            f.report.Addins()->add(entry, QString::fromLatin1(text));
        }
        QString joined;
        // Worked: "Rec.Log "a" : " followed by "Rec.Log "b"" gives the string compared below. The
        // answers are joined with no separator.
        f.report.GetIncludeScript(QStringLiteral("x"), joined);
        QCOMPARE(joined, QStringLiteral("Rec.Log \"a\" : Rec.Log \"b\""));
        f.report.PreScript = QStringLiteral("#Include <x>");
        f.report.RunReportScript(0);
        QCOMPARE(f.rec->log, QStringList({"a", "b"}));
    }

    // Each row gives a script before and after ExpandInclude, with a handler that knows "n" and
    // "again".
    void includeRules_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expanded");
        // Only a first line of the exact form #Include <name> is replaced. Its fetched text "INC"
        // is followed by CRLF before the original CRLF, which leaves one empty line before B.
        QTest::newRow("plain") << "#Include <n>\r\nB"
                               << "INC\r\n\r\nB";
        // The keyword is matched case-sensitively, so "#include" is left as it is.
        QTest::newRow("lower case") << "#include <n>\r\nB"
                                    << "#include <n>\r\nB";
        QTest::newRow("no close") << "#Include <n\r\nB"
                                  << "#Include <n\r\nB";
        QTest::newRow("empty name") << "#Include <>\r\nB"
                                    << "#Include <>\r\nB";
        // An unknown name still removes the line. The empty fetched text plus CRLF gives
        // "\r\n\r\nB".
        QTest::newRow("unknown name") << "#Include <zz>\r\nB"
                                      << "\r\n\r\nB";
        // Only the first line is looked at, so a directive on line two stays as text.
        QTest::newRow("second line") << "A\r\n#Include <n>"
                                     << "A\r\n#Include <n>";
        // Text fetched for an include is not expanded again: the #Include it contains stays,
        // followed by the added CRLF.
        QTest::newRow("only once") << "#Include <again>"
                                   << "#Include <n>\r\n";
    }
    void includeRules()
    {
        QFETCH(QString, script);
        QFETCH(QString, expanded);
        Vorbook report;
        QObject::connect(&report, &Vorbook::GetScript, [](const QString& name, QString& ret) {
            if (name == QLatin1String("n"))
                ret = QStringLiteral("INC");
            else if (name == QLatin1String("again"))
                ret = QStringLiteral("#Include <n>");
        });
        // Works on a bare Vorbook and rewrites script in place.
        ExpandInclude(report, script);
        QCOMPARE(script, expanded);
    }

    void errorSourcesAndText_data()
    {
        // which picks the script: 0 is the report's PreScript, 2 its PagePostScript, 10 the body's
        // Script, and anything else the body's PreScript. number 0 means the number is not
        // checked.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("line");
        // Lines are counted from the script's first line, not the wrapper's.
        QTest::newRow("report pre runtime") << 0 << "Report(R).RunScript(PreScript)" << 11 << "1";
        // The syntax error sits on the script's second line, so "2" is expected although the
        // wrapper adds a Sub line in front.
        QTest::newRow("report page syntax")
            << 2 << "Report(R).RunScript(PagePostScript)" << 0 << "2";
        QTest::newRow("body script") << 10 << "MAIN Body.RunScript(ShowScript)" << 11 << "1";
        QTest::newRow("body prescript") << 11 << "MAIN Body.RunScript(PreScript)" << 11 << "1";
    }
    void errorSourcesAndText()
    {
        QFETCH(int, which);
        QFETCH(QString, source);
        QFETCH(int, number);
        QFETCH(QString, line);
        OneBody f;
        const QString runtime = QStringLiteral("x = 1 / 0");
        const QString syntax = QStringLiteral("a = 1\r\nIf Then");
        try {
            switch (which) {
            case 0:
                f.report.PreScript = runtime;
                f.report.RunReportScript(0);
                break;
            case 2:
                f.report.PagePostScript = syntax;
                f.report.RunReportScript(2);
                break;
            case 10:
                f.body().Script = runtime;
                f.body().RunSectionScript(false);
                break;
            default:
                f.body().PreScript = runtime;
                f.body().RunSectionScript(true);
                break;
            }
            QFAIL("no error");
        } catch (const vb::Error& e) {
            // The source names the owner, "Report(R)" for the report and "MAIN Body" for the
            // section, followed by the script property that failed.
            QCOMPARE(e.source(), source);
            if (number)
                QCOMPARE(e.number(), number);
            // The description begins with CRLF, then "Line: n", CRLF and "Column: ", and it also
            // holds a "Text: " part.
            QVERIFY2(
                e.description().startsWith(QStringLiteral("\r\nLine: ") + line + "\r\nColumn: "),
                qPrintable(e.description()));
            QVERIFY(e.description().contains(QStringLiteral("\r\nText: ")));
        }
        // After the failure the body's rsSection is null again, both for report-script and for
        // section-script errors.
        QVERIFY(f.body().rsSection == nullptr);
        // The engine was reset: a fresh run works.
        f.report.PreScript = QStringLiteral("Rec.Log 1");
        f.report.RunReportScript(0);
        QCOMPARE(f.rec->log.size(), 1);
    }

    // A syntax error in any script of the report, its groups or their sections stops
    // the run before anything runs, also in a script the run would not reach; the
    // message names the script, the line (from the script's first) and the column.
    void syntaxErrorStopsTheRun_data()
    {
        // which names the one script to break. source is the part of the error source that follows
        // the run's prefix.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("source");
        QTest::newRow("report script") << "report show"
                                       << "Report(R).RunScript(ShowScript)";
        QTest::newRow("report pre") << "report pre"
                                    << "Report(R).RunScript(PreScript)";
        QTest::newRow("report page") << "report page"
                                     << "Report(R).RunScript(PagePostScript)";
        QTest::newRow("group pre") << "group pre"
                                   << "Group(Outer).RunScript(PreScript)";
        QTest::newRow("group filter") << "group show"
                                      << "Group(Outer).RunScript(ShowScript)";
        QTest::newRow("header") << "header show"
                                << "Outer Header.RunScript(ShowScript)";
        QTest::newRow("footer pre") << "footer pre"
                                    << "Outer Footer.RunScript(PreScript)";
        QTest::newRow("body") << "body show"
                              << "MAIN Body.RunScript(ShowScript)";
        QTest::newRow("after an include") << "include"
                                          << "Report(R).RunScript(ShowScript)";
    }
    void syntaxErrorStopsTheRun()
    {
        QFETCH(QString, which);
        QFETCH(QString, source);
        OneBody f;
        // Groups named "Outer" with a header and a footer, so their scripts exist and can be
        // broken.
        VorGroup* outer = f.report.InsertNewGroup(QStringLiteral("Outer"), nullptr);
        outer->setHeader(std::make_unique<VorSection>());
        outer->setFooter(std::make_unique<VorSection>());
        // Pairs each row name with the address of the script text it stands for. The loops below
        // can then give every script a logging line and replace one with the broken text.
        const std::pair<QString, QString*> scripts[] = {
            {QStringLiteral("report show"), &f.report.Script},
            {QStringLiteral("report pre"), &f.report.PreScript},
            {QStringLiteral("report page"), &f.report.PagePostScript},
            {QStringLiteral("group pre"), &outer->PreScript},
            {QStringLiteral("group show"), &outer->Script},
            {QStringLiteral("header show"), &outer->Header()->Script},
            {QStringLiteral("footer pre"), &outer->Footer()->PreScript},
            {QStringLiteral("body show"), &f.body().Script}};
        // Every other script is sound and says when it runs.
        for (const auto& [name, text] : scripts)
            *text = QStringLiteral("Rec.Log \"") + name + QLatin1Char('"');
        const QString broken = QStringLiteral("Rec.Log \"broken\"\r\nx = (1 +\r\nRec.Log 3");
        int fetched = 0;
        QObject::connect(&f.report, &Vorbook::GetScript, [&fetched](const QString&, QString& ret) {
            ++fetched;
            ret = QStringLiteral("Rec.Log \"included\"");
        });
        if (which == u"include")
            f.report.Script = QStringLiteral("#Include <common>\r\nx = (1 +");
        for (const auto& [name, text] : scripts)
            if (name == which)
                *text = broken;
        Screen s;
        try {
            f.report.PrintToPages(nullptr, &s.screen);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            // Errors from the run carry the prefix "Vorlane.PrintToPages->" before the failing
            // script's own source.
            QCOMPARE(e.source(), QStringLiteral("Vorlane.PrintToPages->") + source);
            QVERIFY(e.number() != 0);
            QVERIFY2(e.description().startsWith(QStringLiteral("\r\nLine: 2\r\nColumn: ")),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("\r\nText: x = (1 +\r\n")),
                     qPrintable(e.description()));
        }
        // An empty log shows that no script ran, not even the sound ones. fetched 0 shows that no
        // include was asked for. No page store is left.
        QCOMPARE(f.rec->log, QStringList());
        QCOMPARE(fetched, 0);
        QVERIFY(!f.report.Pages());
    }

    // The check compiles and runs nothing: the report's Script, which no run calls,
    // stays unrun, and an include is fetched only by the script that runs it.
    void syntaxCheckRunsNothing()
    {
        OneBody f;
        Screen s;
        int fetched = 0;
        QObject::connect(&f.report, &Vorbook::GetScript, [&fetched](const QString&, QString& ret) {
            ++fetched;
            ret = QStringLiteral("Rec.Log \"included\"");
        });
        f.report.Script = QStringLiteral("Rec.Log \"show\"");
        f.report.PreScript = QStringLiteral("#Include <common>\r\nRec.Log \"pre\"");
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        // Script, which the run never calls, logs nothing. The include is fetched once, when
        // PreScript runs and not during the check, and its text runs before "pre".
        QCOMPARE(f.rec->log, QStringList({"included", "pre"}));
        QCOMPARE(fetched, 1);
    }

    void nestedRunKeepsOuterIntact()
    {
        OneBody f;
        f.report.PagePostScript = QStringLiteral("Rec.Log \"inner\"");
        // The body script calls Host halfway, and Host runs the report's PagePostScript on the
        // same report.
        f.rec->onHost = [&] { f.report.RunReportScript(2); };
        f.body().Script =
            QStringLiteral("Dim v : v = 41\r\nRec.Host\r\nv = v + 1\r\nRec.Log v & TypeName(VorS)");
        f.body().RunSectionScript(false);
        QCOMPARE(f.rec->log, QStringList({"inner", "42VorSection"}));
    }

    void printRunBasics()
    {
        OneBody f;
        Screen s;
        // A run without a screen device is refused with a vb::Error.
        QVERIFY_THROWS_EXCEPTION(vb::Error, f.report.PrintToPages(nullptr, nullptr));
        try {
            // Drawing with no page store fails with a fixed number, source and text.
            f.report.PrintPages(&s.screen, nullptr, 1, 1, 1, 0);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), int(0x80040000));
            QCOMPARE(e.source(), QStringLiteral("Vorbook.PrintPages"));
            QCOMPARE(e.description(), QStringLiteral("First you must PrintToPages !"));
        }
        f.report.PagePostScript = QStringLiteral("Rec.Log \"page\"");
        f.report.PreScript = QStringLiteral("Rec.Log \"pre\"");
        auto fld = f.body().VorObjs().AddNewField(10, 20, 60, 30, false);
        fld->setValue(QStringLiteral("Hello"));
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        // In this run the page-post script logged before the pre script.
        QCOMPARE(f.rec->log, QStringList({"page", "pre"}));
        QVERIFY(f.report.Pages());
        QCOMPARE(f.report.Pages()->Count(), 1);
        // After the run it is no longer printing and holds no Variables collection.
        QVERIFY(!f.report.fPrinting());
        QVERIFY(f.report.Variables() == nullptr);
        QCOMPARE(f.report.PrintablePageHeight(), 279); // Letter from the paper table
        // Drawing works now that pages exist. ClearPages then drops the store.
        f.report.PrintPages(&s.screen, nullptr, 1, 1, 1, 0);
        f.report.ClearPages();
        QVERIFY(!f.report.Pages());
    }

    // Copies on stored pages point at their sections: whatever removes the sections
    // takes the page store with it, so nothing draws a copy whose section is gone.
    void pageStoreGoesWithItsSections_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("ClearReport") << 0;
        QTest::newRow("fresh load") << 1;
        QTest::newRow("DeleteGroup") << 2;
        QTest::newRow("body replaced") << 3;
    }
    void pageStoreGoesWithItsSections()
    {
        QFETCH(int, how);
        OneBody f;
        Screen s;
        f.body().VorObjs().AddNewField(10, 20, 60, 30, false)->setValue(QStringLiteral("Hi"));
        // Saves the design before printing, so case 1 can load the same report again.
        const QString text = f.report.SaveNew();
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        QVERIFY(f.report.Pages());
        // Each case removes or replaces the sections that the stored page copies refer to.
        switch (how) {
        case 0:
            f.report.ClearReport();
            break;
        case 1:
            QVERIFY(f.report.LoadNew(text));
            break;
        case 2:
            f.report.DeleteGroup(f.group);
            break;
        case 3:
            f.group->setBody(std::make_unique<VorSection>());
            break;
        }
        // Drawing first: with the store kept, this reads freed sections (the sanitizer
        // build stops here).
        try {
            f.report.PrintPages(&s.screen, nullptr, 1, 1, 1, 0);
            QFAIL("stale pages drawn");
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(), QStringLiteral("First you must PrintToPages !"));
        }
        QVERIFY(!f.report.Pages());
    }

    void failedRunLeavesNoPages()
    {
        OneBody f;
        Screen s;
        // Raises a user error with its own number, source "Mine" and description.
        f.report.PreScript = QStringLiteral("Err.Raise 1234, \"Mine\", \"broken\"");
        try {
            f.report.PrintToPages(nullptr, &s.screen);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 1234);
            // The number is kept and the description ends with the raised text. The source is the
            // run's prefix and the script's name, not "Mine".
            QCOMPARE(e.source(),
                     QStringLiteral("Vorlane.PrintToPages->Report(R).RunScript(PreScript)"));
            QVERIFY(e.description().endsWith(QStringLiteral("broken")));
        }
        // A failed run leaves no page store and does not stay in the printing state.
        QVERIFY(!f.report.Pages());
        QVERIFY(!f.report.fPrinting());
    }

    void keepStateRestoresReport_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }
    void keepStateRestoresReport()
    {
        QFETCH(bool, keep);
        OneBody f;
        Screen s;
        auto fld = f.body().VorObjs().AddNewField(0, 0, 50, 10, false);
        fld->setName(QStringLiteral("Title"));
        fld->setValue(QStringLiteral("designed"));
        // Changes the field's value and the body's height from C++ while PreScript runs, through
        // Rec.Host.
        f.rec->onHost = [&] {
            f.body()
                .Fields(vb::Variant(QStringLiteral("Title")))
                ->setValue(QStringLiteral("changed"));
            f.body().Height = 77;
        };
        f.report.PreScript = QStringLiteral("Rec.Host");
        // With keep true the run restores the design afterwards. Worked: the value is back to
        // "designed" and the height to 25. Without keep, "changed" and 77 remain.
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen, keep));
        auto after = f.body().Fields(vb::Variant(QStringLiteral("Title")));
        QVERIFY(after);
        QCOMPARE(after->Value(), keep ? QStringLiteral("designed") : QStringLiteral("changed"));
        QCOMPARE(f.body().Height, keep ? 25 : 77);
        // The page shows what the script set.
        QCOMPARE(f.report.Pages()->Count(), 1);
    }

    void scriptChangesUndoneAfterKeptRun()
    {
        OneBody f;
        Screen s;
        auto fld = f.body().VorObjs().AddNewField(0, 0, 50, 10, false);
        fld->setName(QStringLiteral("Title"));
        fld->setValue(QStringLiteral("designed"));
        // Changes the design through the VorT object model and adds a variable for a later script
        // to read.
        f.report.PreScript =
            QStringLiteral("VorT.FirstGroup.Body.Fields(\"Title\").Value = \"changed\"\r\n"
                           "VorT.Variables.Add \"seen\", 1");
        f.body().Script = QStringLiteral("Rec.Log VorT.Variables.Item(\"seen\").Value & VorS.Name");
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen, true));
        // The body script sees the variable added by PreScript: 1 & "MAIN Body" gives "1MAIN
        // Body".
        QCOMPARE(f.rec->log, QStringList({"1MAIN Body"}));
        QCOMPARE(f.body().Fields(vb::Variant(QStringLiteral("Title")))->Value(),
                 QStringLiteral("designed"));
        // Item is 1-based here. The page's first object is the copy of the only field, and it
        // keeps the value computed during the run.
        auto* copy = static_cast<VorField*>(f.report.Pages()->Item(1)->VorObjects().at(0).get());
        QCOMPARE(copy->calculatedValue(), QStringLiteral("changed"));
    }

    // The program gives its reports a bound on what their scripts' texts and arrays
    // hold together: past it the script fails with "Out of memory" at its line. The
    // bound is the report's own.
    void scriptMemoryIsBoundedPerReport()
    {
        OneBody bounded, other;
        auto services = std::make_shared<ReportServices>();
        // 4 * 1024 * 1024 = 4,194,304. The services carrying it go only to `bounded`, so `other`
        // runs with no bound.
        services->scriptMemoryLimit = 4 * 1024 * 1024;
        bounded.report.setServices(services);
        const QString script = QStringLiteral("ReDim t(20)\r\nFor i = 0 To 20\r\n"
                                              " t(i) = Space(250000) & i\r\nNext\r\n"
                                              "Rec.Log \"done\"");
        bounded.report.PreScript = script;
        try {
            bounded.report.RunReportScript(0);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            // The error number is 7 and the description ends with "Out of memory".
            QCOMPARE(e.number(), 7);
            QVERIFY2(e.description().startsWith(QStringLiteral("\r\nLine: 3\r\n")),
                     qPrintable(e.description()));
            QVERIFY2(e.description().endsWith(QStringLiteral("Out of memory")),
                     qPrintable(e.description()));
        }
        // "done" was never logged, so the script stopped at the failing line.
        QVERIFY(bounded.rec->log.isEmpty());
        other.report.PreScript = script;
        other.report.RunReportScript(0);
        QCOMPARE(other.rec->log, QStringList({"done"}));
        // What the failed run held went with it.
        bounded.report.PreScript = QStringLiteral("s = Space(250000) : Rec.Log Len(s)");
        bounded.report.RunReportScript(0);
        // A 250,000-character string fits now, so what the failed run allocated was released.
        QCOMPARE(bounded.rec->log, QStringList({"250000"}));
    }

    void parameters()
    {
        OneBody f;
        Screen s;
        auto prompt = std::make_shared<TestPrompt>();
        auto services = std::make_shared<ReportServices>();
        services->parameterPrompt = prompt;
        f.report.setServices(services);
        // A Year parameter with default "2000". The value supplied below overrides it.
        f.report.Parameters().Add(QStringLiteral("Year"), QStringLiteral("2000"), {}, {}, {}, false,
                                  true);
        Vorbook::ParameterValues values;
        auto cache = std::make_shared<PropertyCache>();
        cache->Add(QStringLiteral("Value"), vb::Variant(QStringLiteral("2024")));
        // The key "YEAR" finds "Year", so supplied values are matched by name without regard to
        // case.
        values.add(cache, QStringLiteral("YEAR"));
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen, false, &values));
        // Supplying values skips the prompt: it never opened, and Year took "2024".
        QCOMPARE(prompt->shown, 0);
        QCOMPARE(f.report.Parameters().Item(vb::Variant(QStringLiteral("Year")))->Value(),
                 QStringLiteral("2024"));
        prompt->answer = false;
        // Without values the prompt opens. Cancelling it makes PrintToPages return false with no
        // pages.
        QVERIFY(!f.report.PrintToPages(nullptr, &s.screen));
        QCOMPARE(prompt->shown, 1);
        QVERIFY(!f.report.Pages());
    }

    // What the prompt writes back stays with the report after a run that undoes what
    // its scripts changed: the next prompt starts with it. A value a script sets during
    // the run goes, as every other change of the run's scripts does.
    void promptedValuesOutliveAKeptRun()
    {
        OneBody f;
        Screen s;
        auto prompt = std::make_shared<TestPrompt>();
        auto services = std::make_shared<ReportServices>();
        services->parameterPrompt = prompt;
        f.report.setServices(services);
        f.report.Parameters().Add(QStringLiteral("Limit"), QStringLiteral("10"),
                                  QStringLiteral("N"), {}, {}, false, true);
        f.report.Parameters().Add(QStringLiteral("Hidden"), QStringLiteral("a"), {}, {}, {}, false,
                                  false);
        // PreScript changes Hidden during the run. The keep-state restore takes that change back.
        f.report.PreScript = QStringLiteral("VorT.Parameters.Item(\"Hidden\").Value = \"b\"");
        // The prompt writes "20" into Limit, the first parameter, after seeing its design value
        // "10".
        prompt->typed = QStringLiteral("20");
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen, true));
        QCOMPARE(prompt->seen, QStringLiteral("10"));
        QCOMPARE(f.report.Parameters().Item(vb::Variant(QStringLiteral("Limit")))->Value(),
                 QStringLiteral("20"));
        QCOMPARE(f.report.Parameters().Item(vb::Variant(QStringLiteral("Hidden")))->Value(),
                 QStringLiteral("a"));
        prompt->typed.clear();
        // The second run's prompt sees "20", so the prompted value survived the first run's
        // restore.
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen, true));
        QCOMPARE(prompt->seen, QStringLiteral("20"));
        // A cancelled prompt takes nothing.
        prompt->typed = QStringLiteral("30");
        prompt->answer = false;
        QVERIFY(!f.report.PrintToPages(nullptr, &s.screen, true));
        QCOMPARE(f.report.Parameters().Item(vb::Variant(QStringLiteral("Limit")))->Value(),
                 QStringLiteral("20"));
    }

    // Each row gives a map, a device kind and name, an input text and the expected mapped text.
    void characterMap_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // "HP Laser 5 PCL" holds both "Laser" and "Laser 5". The longer key wins, so a=c turns
        // "aa" into "cc".
        QTest::newRow("longer device part wins")
            << "Laser: a=b\r\nLaser 5: a=c" << true << "HP Laser 5 PCL"
            << "aa"
            << "cc";
        // "HP" and "PC" are both two characters and both occur in "HP PC", so the first line wins
        // and "a" becomes "x".
        QTest::newRow("equal length first wins") << "HP: a=x\r\nPC: a=y" << true << "HP PC"
                                                 << "a"
                                                 << "x";
        // A screen device takes the line keyed "screen". The split "scr een" in the next row
        // matches nothing.
        QTest::newRow("screen") << "screen: x=y\r\nLaser: x=z" << false << ""
                                << "xx"
                                << "yy";
        QTest::newRow("screen not matching") << "scr een: x=y" << false << ""
                                             << "x"
                                             << "x";
        // A number on the left names a character by code. Only the capitals in "AaA" change, and
        // the lower-case device name "laser" still matches "Laser:".
        QTest::newRow("numeric source") << "Laser: 65=b" << true << "laser"
                                        << "AaA"
                                        << "bab";
        // An empty right side deletes the character: "banana" becomes "bnn".
        QTest::newRow("empty replacement removes") << "Laser: a=" << true << "Laser"
                                                   << "banana"
                                                   << "bnn";
        // A code reads as the file stores numbers, whatever the desktop; VB's forms too.
        QTest::newRow("code with a decimal comma") << "Laser: 65,0=b" << true << "laser"
                                                   << "AaA"
                                                   << "bab";
        // The &H form gives the same result as the decimal code in the row above.
        QTest::newRow("hexadecimal code") << "Laser: &H41=b" << true << "laser"
                                          << "AaA"
                                          << "bab";
        QTest::newRow("numeric replacement") << "Laser: a=66" << true << "Laser"
                                             << "a"
                                             << "B";
        // The pairs chain, so a reaches c through b and "ab" becomes "cc".
        QTest::newRow("chained pairs") << "Laser: a=b;b=c" << true << "Laser"
                                       << "ab"
                                       << "cc";
        // "ab" has no '=' and is skipped. c=d still applies, so "ac" becomes "ad".
        QTest::newRow("pair without = skipped") << "Laser: ab; c=d" << true << "Laser"
                                                << "ac"
                                                << "ad";
        // A code above 255 drops the whole line's map, including the valid a=b.
        QTest::newRow("code above 255 drops map") << "Laser: a=b;300=x" << true << "Laser"
                                                  << "a"
                                                  << "a";
        QTest::newRow("no colon") << "Laser a=b" << true << "Laser"
                                  << "a"
                                  << "a";
        // The line "Laser:" has an empty map and does not count, so the shorter key "Las" applies.
        QTest::newRow("empty map part") << "Laser:\r\nLas: a=b" << true << "Laser"
                                        << "a"
                                        << "b";
        QTest::newRow("code page char") << "Laser: 253=i" << true << "Laser"
                                        << "ı"
                                        << "i";
    }
    void characterMap()
    {
        QFETCH(QString, map);
        QFETCH(bool, printer);
        QFETCH(QString, device);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        Vorbook report;
        // Pads the map with spaces. The comparison below shows ParseCharacterMap trims
        // CharacterMap in place.
        report.CharacterMap = QStringLiteral("  ") + map + QStringLiteral("  ");
        // The device's kind and name decide which map line is picked.
        vortest::StubDevice d(
            printer ? gdi::DrawingDevice::Kind::Printer : gdi::DrawingDevice::Kind::Screen, device);
        report.ParseCharacterMap(&d);
        QCOMPARE(report.CharacterMap, map);
        QCOMPARE(report.ApplyCharacterMap(input), expected);
    }

    void preferredPrinter()
    {
        auto printers = std::make_shared<vortest::TestPrinters>();
        printers->list = {{QStringLiteral("Office Laser"), QStringLiteral("x"), false},
                          {QStringLiteral("Label GT"), QStringLiteral("y"), false}};
        printers->defaultName = QStringLiteral("Office Laser");
        Vorbook report;
        report.setPrinterCatalogue(printers);
        // The preference is trimmed and stored back as "label". It matches "Label GT" ignoring
        // case, as part of the device name.
        report.PreferredPrinter = QStringLiteral("  label ");
        auto p = report.FindPreferredPrinter();
        QVERIFY(p);
        QCOMPARE(p->deviceName, QStringLiteral("Label GT"));
        QCOMPARE(report.PreferredPrinter, QStringLiteral("label"));
        report.PreferredPrinter = QStringLiteral("nothing like it");
        // A preference no printer name holds, and an empty one, both fall back to the default
        // printer.
        QCOMPARE(report.FindPreferredPrinter()->deviceName, QStringLiteral("Office Laser"));
        report.PreferredPrinter.clear();
        QCOMPARE(report.FindPreferredPrinter()->deviceName, QStringLiteral("Office Laser"));
        // A printer of that very name is the one, before any whose name holds it.
        printers->list.append({QStringLiteral("label"), QStringLiteral("z"), false});
        // An exact name match ignoring case, "label", beats the earlier "Label GT", which only
        // contains it.
        report.PreferredPrinter = QStringLiteral("LABEL");
        QCOMPARE(report.FindPreferredPrinter()->deviceName, QStringLiteral("label"));
        printers->list.removeLast();

        printers->list.clear();
        printers->defaultName.clear();
        // With no printers and no default nothing is found. PrintToPrinter with a null printer
        // then fails with "No printer found !".
        QVERIFY(!report.FindPreferredPrinter());
        OneBody f;
        f.report.setPrinterCatalogue(printers);
        std::shared_ptr<GDIPrinter> none;
        try {
            f.report.PrintToPrinter(none, false, 1, 1, 1, 0);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.source(), QStringLiteral("Vorbook.PrintToPrinter"));
            QCOMPARE(e.description(), QStringLiteral("No printer found !"));
        }
    }

    void deviceGeometry_data()
    {
        QTest::addColumn<bool>("withPrinter");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("usePrinterMargins");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("printableWidth");
        QTest::addColumn<int>("printableHeight");
        QTest::addColumn<bool>("zeroMargins");
        // Without a printer, and with target 2 even when a printer is given, the paper table sets
        // the size and Left drops from 99 to 0. Orientation 2 swaps width and height.
        QTest::newRow("paper table") << false << 0 << 1 << 0 << 210 << 297 << true;
        QTest::newRow("paper table landscape") << false << 0 << 1 << 2 << 297 << 210 << true;
        QTest::newRow("target 2 uses the table") << true << 2 << 1 << 0 << 210 << 297 << true;
        // With the PDF printer and usePrinterMargins 0, Left becomes the printer's MarginLeft
        // rounded through vb::toLong. The physical width equals the printable width in every row.
        QTest::newRow("printer whole sheet") << true << 0 << 0 << 0 << 210 << 297 << false;
        QTest::newRow("printer landscape sheet") << true << 0 << 0 << 2 << 297 << 210 << false;
    }
    void deviceGeometry()
    {
        QFETCH(bool, withPrinter);
        QFETCH(int, target);
        QFETCH(int, usePrinterMargins);
        QFETCH(int, orientation);
        QFETCH(int, printableWidth);
        QFETCH(int, printableHeight);
        QFETCH(bool, zeroMargins);
        OneBody f;
        Screen s;
        f.report.PaperSize = 9; // A4
        f.report.TargetDevice = target;
        f.report.UsePrinterMargins = usePrinterMargins;
        f.report.Orientation = orientation;
        f.report.Margins.Left = 99;
        std::unique_ptr<GDIPrinter> printer;
        if (withPrinter) {
            printer = std::make_unique<GDIPrinter>();
            printer->setDeviceName(gdi::pdfPrinterName());
        }
        // ResetDevices at the end undoes this setup. The run device is the screen in every row.
        f.report.SetupDevices(printer.get(), &s.screen);
        QCOMPARE(f.report.PrintablePageWidth(), printableWidth);
        QCOMPARE(f.report.PrintablePageHeight(), printableHeight);
        QCOMPARE(f.report.PhysicalPageWidth(), printableWidth);
        QCOMPARE(f.report.Margins.Left,
                 zeroMargins ? 0 : vb::toLong(vb::Variant(double(printer->MarginLeft()))));
        QCOMPARE(f.report.RunDevice(), static_cast<gdi::DrawingDevice*>(&s.screen));
        f.report.ResetDevices();
    }

    void printerOutputConvertsText_data()
    {
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The map applies when the chosen printer's name holds "PDF". The third row's printer,
        // Label-gt PDF, prints the text unmapped although its name holds PDF.
        QTest::newRow("character map") << "Office PDF"
                                       << "PDF: a=o"
                                       << "banana"
                                       << "bonono";
        QTest::newRow("map of another printer") << "Office PDF"
                                                << "Laser: a=o"
                                                << "banana"
                                                << "banana";
        QTest::newRow("GT printer ignores the map") << "Label-gt PDF"
                                                    << "PDF: a=o"
                                                    << "banana"
                                                    << "banana";
    }
    void printerOutputConvertsText()
    {
        // The printed text is read back from the PDF with pdftotext, so the slot is skipped
        // without it.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        QFETCH(QString, printerName);
        QFETCH(QString, map);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto printers = std::make_shared<vortest::TestPrinters>();
        printers->list = {vortest::pdfPrinterNamed(printerName)};
        printers->defaultName = printerName;
        const QString pdf = m_dir.filePath(QStringLiteral("map.pdf"));
        QFile::remove(pdf);
        // Sets the global PDF output file for the PDF printer. Each printing slot sets its own
        // file first.
        gdi::setPdfOutputFile(pdf);
        OneBody f;
        f.report.setPrinterCatalogue(printers);
        f.report.CharacterMap = map;
        // "office" matches the first printer name and not the Label-gt one. There the choice falls
        // back to the default, which is that printer.
        f.report.PreferredPrinter = QStringLiteral("office");
        auto fld = f.body().VorObjs().AddNewField(10, 10, 100, 20, false);
        fld->setValue(text);
        fld->TextFont().Name = QStringLiteral("DejaVu Sans");
        fld->TextFont().Size = 12;
        // Starts null. PrintToPrinter picks the printer and hands it back here.
        std::shared_ptr<GDIPrinter> printer;
        QVERIFY(f.report.PrintToPrinter(printer, false, 1, 1, 1, 0));
        QVERIFY(printer);
        QCOMPARE(printer->DeviceName(), printerName);
        QCOMPARE(vortest::pdfText(pdf).trimmed(), expected);
    }

    // PrintToPrinter onto the PDF-file printer whose file cannot be written fails before
    // the report runs (no section prints), naming the file and why.
    void printToPrinterChecksThePdfFileFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        // Worked: 252 'n' characters plus ".pdf" make 256 single-byte characters, one more than
        // the folder allows.
        QTest::newRow("name of 256 bytes")
            << QString(252, u'n') + QStringLiteral(".pdf")
            << QStringLiteral("File name too long (256 bytes; the folder takes at most 255)");
        QTest::newRow("missing folder")
            << QStringLiteral("no/such/out.pdf") << QStringLiteral("No such file or directory");
    }
    void printToPrinterChecksThePdfFileFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(name);
        gdi::setPdfOutputFile(pdf);
        // Sets the output file back to an empty path on every exit from the slot, pass or fail.
        const auto restore = qScopeGuard([] { gdi::setPdfOutputFile(QString()); });
        OneBody f;
        int printed = 0;
        auto services = std::make_shared<ReportServices>();
        // Counts observer calls that carry a section. 0 shows that no section printed before the
        // failure.
        services->printObserver = [&](VorSection* section, qint32) { printed += section ? 1 : 0; };
        f.report.setServices(services);
        f.body().VorObjs().AddNewField(10, 10, 100, 20, false)->setValue(QStringLiteral("x"));
        std::shared_ptr<GDIPrinter> printer;
        try {
            f.report.PrintToPrinter(printer, false, 1, 1, 1, 0);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(),
                     QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(pdf, why));
            // The error comes from the printer's StartDocument, which runs before any section
            // prints.
            QVERIFY2(e.source().endsWith(QStringLiteral("GDIPrinter.StartDocument")),
                     qPrintable(e.source()));
        }
        QCOMPARE(printed, 0);
        // The folder stays empty, so no partial PDF was created.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    void copiesOnPrinter_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("numberOfCopies");
        QTest::addColumn<int>("sheets");
        // copies 0 takes the report's NumberOfCopies, here 3. A request for 25 is cut to 10
        // sheets.
        QTest::newRow("two") << 2 << 1 << 2;
        QTest::newRow("zero takes the report's") << 0 << 3 << 3;
        QTest::newRow("at most ten") << 25 << 1 << 10;
    }
    void copiesOnPrinter()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo missing");
        QFETCH(int, copies);
        QFETCH(int, numberOfCopies);
        QFETCH(int, sheets);
        const QString pdf = m_dir.filePath(QStringLiteral("copies.pdf"));
        QFile::remove(pdf);
        gdi::setPdfOutputFile(pdf);
        OneBody f;
        Screen s;
        f.report.NumberOfCopies = qint16(numberOfCopies);
        f.body().VorObjs().AddNewField(10, 10, 100, 20, false)->setValue(QStringLiteral("x"));
        GDIPrinter printer;
        printer.setDeviceName(gdi::pdfPrinterName());
        QVERIFY(f.report.PrintToPages(&printer, &s.screen));
        // The fifth argument is the copy count. The PDF's page count is the number of sheets
        // printed.
        f.report.PrintPages(&printer, nullptr, 1, 1, qint16(copies), 0);
        QVERIFY(f.report.Pages()); // drawing keeps the pages
        const QString info = vortest::pdfInfo(pdf);
        // \b keeps a "1" from matching a count such as "10".
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(sheets))),
                 qPrintable(info));
    }

    // The field's value is text in the locale's notation; the sum reads it back with
    // the locale's separators and keeps the fraction under both conventions.
    void sumsOncePerInstance_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("amountText");
        QTest::newRow("en_US") << false << QStringLiteral("2.5");
        QTest::newRow("tr_TR") << true << QStringLiteral("2,5");
    }
    void sumsOncePerInstance()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, amountText);
        // Sets the process-wide vb locale. The guard brings English back on every exit so later
        // slots do not run in Turkish.
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        OneBody f;
        f.report.setDestination(&f.report); // field values are computed only during a run
        // With its header and footer around MAIN.
        VorGroup* outer = f.report.InsertNewGroup(QStringLiteral("Outer"), nullptr);
        auto amount = f.body().VorObjs().AddNewField(0, 0, 10, 5, false);
        amount->setName(QStringLiteral("Amount"));
        amount->setValue(amountText);
        // The sum is keyed "amount" in lower case while the field is named "Amount", and the sum
        // still grows.
        outer->FieldSums = std::make_shared<PropertyCache>();
        outer->FieldSums->Add(QStringLiteral("amount"), vb::Variant::fromLong(0));
        auto sum = [&] {
            return vb::toDouble(
                outer->FieldSums->Item(vb::Variant(QStringLiteral("amount")))->Value());
        };
        f.body().ResetFields();
        f.body().VorObjs().CalculateValues();
        // The same instance counted twice adds its amount once: 2.5, not 5.
        f.body().AccumulateFieldSums();
        f.body().AccumulateFieldSums(); // printed again on a new page
        QCOMPARE(sum(), 2.5);
        // ResetFields starts a new instance, so the next accumulation adds 2.5 again, giving 5.0.
        f.body().ResetFields(); // next instance
        f.body().VorObjs().CalculateValues();
        f.body().AccumulateFieldSums();
        QCOMPARE(sum(), 5.0);
    }

    // Two runs side by side, one started from the other's script: each prints its own
    // pages with its own scripts, and stopping one run's scripts (as vorrun's time
    // limit does) does not stop the other's.
    void twoRunsSideBySide()
    {
        OneBody f;
        f.body().VorObjs().AddNewField(10, 20, 60, 30, false)->setValue(QStringLiteral("Hello"));
        const QString path = m_dir.filePath(QStringLiteral("side.vor"));
        // Both runners load this one file, so their reports share a design and give the same pages
        // and copy counts.
        SaveReportFile(f.report, path);
        vortest::ReportRunner first, second;
        auto logFirst = std::make_shared<Recorder>();
        auto logSecond = std::make_shared<Recorder>();
        // Each runner's report gets its own name, Rec object and PreScript. The PreScript stores
        // VorT.Name in a global, calls Host, then logs that global.
        for (auto [runner, rec, name] :
             {std::tuple{&first, logFirst, "First"}, std::tuple{&second, logSecond, "Second"}}) {
            runner->load(path);
            Vorbook& r = runner->report();
            r.Name = QString::fromLatin1(name);
            r.ScriptObjects = std::make_shared<PropertyCache>();
            r.ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
            r.PreScript = QStringLiteral(
                "ExecuteGlobal \"Dim who : who = VorT.Name\"\r\nRec.Host\r\nRec.Log who");
        }
        // first's Host runs second's whole run in its middle. Each log still holds only its own
        // report's name.
        logFirst->onHost = [&] { QVERIFY(second.run()); };
        QVERIFY(first.run());
        QCOMPARE(logFirst->log, QStringList({"First"}));
        QCOMPARE(logSecond->log, QStringList({"Second"}));
        QCOMPARE(first.pageCount(), 1);
        QCOMPARE(second.pageCount(), 1);
        QCOMPARE(first.copies().size(), second.copies().size());

        logFirst->onHost = nullptr;
        // Interrupt on first's control makes its next run fail with error 18. second runs normally
        // afterwards.
        first.report().runtime().scriptControl().Interrupt();
        try {
            first.run();
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 18);
        }
        QVERIFY(second.run());
        QCOMPARE(logSecond->log, QStringList({"Second", "Second"}));
        // The interrupt stays set until ClearInterrupt, after which first runs again.
        first.report().runtime().scriptControl().ClearInterrupt();
        QVERIFY(first.run());
        QCOMPARE(logFirst->log, QStringList({"First", "First"}));
    }

    void invisibleSectionRunsScriptOnly()
    {
        OneBody f;
        Screen s;
        // The script hides the body while it runs, so its field is not placed.
        f.rec->onHost = [&] { f.body().setIsVisible(0); };
        f.body().Script = QStringLiteral("Rec.Host");
        f.body().VorObjs().AddNewField(0, 0, 10, 5, false);
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        // Nothing was placed, so the blank page was dropped.
        QCOMPARE(f.report.Pages()->Count(), 0);
    }
};

// QTEST_MAIN runs every private slot in declaration order. The moc include is needed because a
// class in this .cpp declares Q_OBJECT.
QTEST_MAIN(TestPrintRun)
#include "tst_printrun.moc"
