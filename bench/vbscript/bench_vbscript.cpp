// Times the two things the report engine does with scripts for every section
// instance and every field, and the same work in JavaScript on QJSEngine:
//   (a) the section-script frame: reset, add the wrapper code, add three objects,
//       run "SectionScript" (which reads and sets a few properties), reset;
//   (b) Eval of a field expression after a reset, once with the same text every
//       time and once with a text that changes per record;
//   (c) a loop that makes texts and drops them (what the bound on the memory a run's
//       values hold costs on each text), VBScript only; and what the bound costs on
//       the other things it counts: (d) calls of a procedure with locals, (e) items added
//       to a PropertyCache the script created, (f) variables ExecuteGlobal makes.
//
//   bench_vbscript [iterations] [--vb-only]
//   bench_vbscript --memory MB [CHARS]
// The second form sets the bound of what a run's values hold to MB megabytes and keeps
// 201 texts of CHARS characters (6,000,000 unless given) in an array: it prints where
// the run stopped, how long it took and the peak resident set.

#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/Builtins.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QObject>
#include <QTextStream>
#include <functional>

namespace {

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The three script objects, answering by name as report objects do ...
class Report : public QObject, public vb::Object
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(int pageNumber MEMBER m_page)
public:
    QString m_title;
    int m_page = 3;
    QString typeName() const override { return QStringLiteral("Vorbook"); }
    vb::Variant invoke(const QString& n, vb::CallType t, std::span<vb::Variant> a) override
    {
        if (same(n, "Title")) {
            if (t == vb::CallType::PropertyLet)
                m_title = vb::toString(a.back());
            return vb::Variant(m_title);
        }
        if (same(n, "PageNumber"))
            return vb::Variant::fromLong(m_page);
        return vb::Object::invoke(n, t, a);
    }
};

class Group : public QObject, public vb::Object
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(int groupCounter MEMBER m_counter)
public:
    QString m_name = QStringLiteral("MAIN");
    int m_counter = 0;
    QString typeName() const override { return QStringLiteral("VorGroup"); }
    vb::Variant invoke(const QString& n, vb::CallType t, std::span<vb::Variant> a) override
    {
        if (same(n, "Name"))
            return vb::Variant(m_name);
        if (same(n, "GroupCounter"))
            return vb::Variant::fromLong(m_counter);
        return vb::Object::invoke(n, t, a);
    }
};

class Section : public QObject, public vb::Object
{
    Q_OBJECT
    Q_PROPERTY(int height MEMBER m_height)
    Q_PROPERTY(int visible MEMBER m_visible)
public:
    int m_height = 10;
    int m_visible = 1;
    QString typeName() const override { return QStringLiteral("VorSection"); }
    vb::Variant invoke(const QString& n, vb::CallType t, std::span<vb::Variant> a) override
    {
        if (same(n, "Height")) {
            if (t == vb::CallType::PropertyLet)
                m_height = vb::toLong(a.back());
            return vb::Variant::fromLong(m_height);
        }
        if (same(n, "Visible")) {
            if (t == vb::CallType::PropertyLet)
                m_visible = vb::toLong(a.back());
            return vb::Variant::fromLong(m_visible);
        }
        return vb::Object::invoke(n, t, a);
    }
};

// The peak resident set in MB (VmHWM).
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

int memoryBound(QTextStream& out, qint64 megabytes, qint64 chars)
{
    vbs::ScriptControl sc;
    sc.SetMemoryLimit(megabytes * 1024 * 1024);
    QElapsedTimer t;
    t.start();
    QString outcome = QStringLiteral("ran through");
    try {
        sc.AddCode(QStringLiteral("ReDim a(200)\nFor i = 0 To 200\n a(i) = Space(%1) & i\nNext")
                       .arg(chars));
    } catch (const vb::Error& e) {
        outcome = QStringLiteral("error %1 \"%2\" at line %3")
                      .arg(e.number())
                      .arg(e.description())
                      .arg(sc.Error().Line());
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const int made = vb::toLong(sc.Eval(QStringLiteral("i")));
    out << QStringLiteral("bound %1 MB, 201 texts of %2 characters: %3 after %4 texts, %5 s, "
                          "peak %6 MB\n")
               .arg(megabytes)
               .arg(chars)
               .arg(outcome)
               .arg(made)
               .arg(seconds, 0, 'f', 2)
               .arg(peakMb(), 0, 'f', 0);
    return 0;
}

double timeIt(int n, const std::function<void(int)>& f)
{
    for (int i = 0; i < n / 10; ++i) // warm-up
        f(i);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        f(i);
    return double(t.nsecsElapsed()) / 1000.0 / n; // microseconds per iteration
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    vb::setLocale(vb::Locale::english());
    QTextStream out(stdout);
    if (argc > 2 && qstrcmp(argv[1], "--memory") == 0)
        return memoryBound(out, QString::fromLocal8Bit(argv[2]).toLongLong(),
                           argc > 3 ? QString::fromLocal8Bit(argv[3]).toLongLong() : 6000000);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const bool vbOnly = argc > 2 && qstrcmp(argv[2], "--vb-only") == 0; // for profiling

    auto report = std::make_shared<Report>();
    auto group = std::make_shared<Group>();
    auto section = std::make_shared<Section>();

    // (a) section-script frame
    const QString vbBody = QStringLiteral(
        "If VorG.GroupCounter Mod 2 = 0 Then VorS.Visible = 0 Else VorS.Visible = 1\r\n"
        "VorS.Height = VorS.Height + 1\r\n"
        "VorT.Title = VorG.Name & \" \" & VorT.PageNumber");
    const QString vbCode =
        QStringLiteral("Sub SectionScript()\r\n") + vbBody + QStringLiteral("\r\nEnd Sub\r\n");
    vbs::ScriptControl sc;
    const double vbFrame = timeIt(n, [&](int i) {
        group->m_counter = i;
        sc.Reset();
        sc.AddCode(vbCode);
        sc.AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(report.get()), true);
        sc.AddObject(QStringLiteral("VorG"), vb::Variant::fromBorrowed(group.get()), true);
        sc.AddObject(QStringLiteral("VorS"), vb::Variant::fromBorrowed(section.get()), true);
        sc.Run(QStringLiteral("SectionScript"));
        sc.Reset();
    });
    const int vbHeight = section->m_height;

    // the same frame written as report authors often do: members without object names
    const QString vbBareCode =
        QStringLiteral("Sub SectionScript()\r\n"
                       "If GroupCounter Mod 2 = 0 Then Visible = 0 Else Visible = 1\r\n"
                       "Height = Height + 1\r\n"
                       "Title = Name & \" \" & PageNumber\r\nEnd Sub\r\n");
    const double vbBareFrame = timeIt(n, [&](int i) {
        group->m_counter = i;
        sc.Reset();
        sc.AddCode(vbBareCode);
        sc.AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(report.get()), true);
        sc.AddObject(QStringLiteral("VorG"), vb::Variant::fromBorrowed(group.get()), true);
        sc.AddObject(QStringLiteral("VorS"), vb::Variant::fromBorrowed(section.get()), true);
        sc.Run(QStringLiteral("SectionScript"));
        sc.Reset();
    });

    // (c) texts made and dropped: 1,000 rounds of a loop a run
    const QString vbTexts = QStringLiteral("For i = 1 To 1000\n s = \"row \" & i & \": \" & "
                                           "UCase(\"abc\")\n t = Mid(s, 2) + \"x\"\nNext");
    // microseconds for 1,000 rounds: nanoseconds a round
    const double vbTextLoop = timeIt(n / 10, [&](int) {
        sc.Reset();
        sc.AddCode(vbTexts);
    });

    // (d) calls with locals, (e) cache items, (f) ExecuteGlobal: 1,000 rounds a run
    RegisterVorlanelibClasses();
    const double vbCallLoop = timeIt(n / 10, [&](int) {
        sc.Reset();
        sc.AddCode(
            QStringLiteral("Function F(a, b)\n Dim t : t = a & b\n F = Len(t)\nEnd Function\n"
                           "For i = 1 To 1000 : n = F(\"row \", i) : Next"));
    });
    const double vbCacheLoop = timeIt(n / 10, [&](int) {
        sc.Reset();
        sc.AddCode(QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                                  "For i = 1 To 1000 : c.Add \"k\" & i, i : Next"));
    });
    const double vbGlobalLoop = timeIt(n / 100, [&](int) {
        sc.Reset();
        sc.AddCode(
            QStringLiteral("For i = 1 To 1000\n"
                           " ExecuteGlobal \"Dim g\" & i & \" : g\" & i & \" = \"\"v\"\" & \" & i\n"
                           "Next"));
    });

    if (vbOnly) {
        out << "section-script frame: " << vbFrame << " us\n";
        out << "text loop: " << vbTextLoop << " ns a round\n";
        out << "call loop: " << vbCallLoop << " ns a round\n";
        out << "cache loop: " << vbCacheLoop << " ns a round\n";
        out << "ExecuteGlobal loop: " << vbGlobalLoop << " ns a round\n";
        return 0;
    }
    QJSEngine js;
    const QString jsCode =
        QStringLiteral("function SectionScript() {\n"
                       "if (VorG.groupCounter % 2 == 0) VorS.visible = 0; else VorS.visible = 1;\n"
                       "VorS.height = VorS.height + 1;\n"
                       "VorT.title = VorG.name + \" \" + VorT.pageNumber;\n}");
    QJSEngine::setObjectOwnership(report.get(), QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(group.get(), QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(section.get(), QJSEngine::CppOwnership);
    section->m_height = 10;
    const double jsFrame = timeIt(n, [&](int i) {
        group->m_counter = i;
        QJSValue g = js.globalObject();
        js.evaluate(jsCode);
        g.setProperty(QStringLiteral("VorT"), js.newQObject(report.get()));
        g.setProperty(QStringLiteral("VorG"), js.newQObject(group.get()));
        g.setProperty(QStringLiteral("VorS"), js.newQObject(section.get()));
        g.property(QStringLiteral("SectionScript")).call();
        g.deleteProperty(QStringLiteral("SectionScript"));
        g.deleteProperty(QStringLiteral("VorT"));
        g.deleteProperty(QStringLiteral("VorG"));
        g.deleteProperty(QStringLiteral("VorS"));
    });
    if (section->m_height != vbHeight || report->m_title != QStringLiteral("MAIN 3"))
        out << "warning: the two frames did different work\n";

    // (b) field expression
    const bool haveFormat = vbs::findBuiltin(QStringLiteral("FormatNumber")) != nullptr;
    const QString vbExpr = haveFormat ? QStringLiteral("\"Total: \" & FormatNumber(1234.5 * 3, 2)")
                                      : QStringLiteral("\"Total: \" & (1234.5 * 3)");
    const QString jsExpr = haveFormat ? QStringLiteral("\"Total: \" + (1234.5 * 3).toFixed(2)")
                                      : QStringLiteral("\"Total: \" + (1234.5 * 3)");
    QString last;
    const double vbEval = timeIt(n, [&](int) {
        sc.Reset();
        last = vb::toText(sc.Eval(vbExpr));
        sc.Reset();
    });
    const double jsEval = timeIt(n, [&](int) { last = js.evaluate(jsExpr).toString(); });

    // a different text per record, as placeholders produce them
    auto vary = [](const QString& e, int i) {
        return QString(e).replace(QStringLiteral("1234.5"),
                                  QString::number(1000 + i % 5000) + QStringLiteral(".5"));
    };
    const double vbEvalVar = timeIt(n, [&](int i) {
        sc.Reset();
        last = vb::toText(sc.Eval(vary(vbExpr, i)));
        sc.Reset();
    });
    const double jsEvalVar =
        timeIt(n, [&](int i) { last = js.evaluate(vary(jsExpr, i)).toString(); });

    auto line = [&](const char* what, double vbUs, double jsUs) {
        out << QStringLiteral("%1  VBScript %2 us   QJSEngine %3 us   ratio JS/VB %4\n")
                   .arg(QString::fromLatin1(what), -34)
                   .arg(vbUs, 8, 'f', 2)
                   .arg(jsUs, 8, 'f', 2)
                   .arg(jsUs / vbUs, 6, 'f', 2);
    };
    out << "iterations: " << n << (haveFormat ? "" : "  (FormatNumber not built in: plain &)")
        << '\n';
    line("(a) section-script frame", vbFrame, jsFrame);
    out << QStringLiteral("(a') same frame, members used without object names: VBScript %1 us\n")
               .arg(vbBareFrame, 0, 'f', 2);
    line("(b) Eval, same text", vbEval, jsEval);
    line("(b') Eval, text varies per record", vbEvalVar, jsEvalVar);
    out << QStringLiteral("(c) texts made and dropped in a loop: VBScript %1 ns a round\n")
               .arg(vbTextLoop, 0, 'f', 1);
    out << QStringLiteral("(d) calls of a procedure with locals: VBScript %1 ns a round\n")
               .arg(vbCallLoop, 0, 'f', 1);
    out << QStringLiteral("(e) items added to a PropertyCache: VBScript %1 ns a round\n")
               .arg(vbCacheLoop, 0, 'f', 1);
    out << QStringLiteral("(f) a variable ExecuteGlobal makes: VBScript %1 ns a round\n")
               .arg(vbGlobalLoop, 0, 'f', 1);
    return 0;
}

#include "bench_vbscript.moc"
