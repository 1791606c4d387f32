// What a hostile or careless script cannot do to its host: run for ever (the host
// interrupts it from another thread, or gives it a budget of steps), build texts
// without end, recurse through Class_Terminate until the stack is gone, or leave
// instances that hold each other behind when the engine is reset.

#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"
#include "platform/vbscript/ScriptMemory.h"
#include "propcache/PropertyCache.h"

#include <QtTest>
#include <future>
#include <thread>

using vb::Variant;

namespace {

// Collects what scripts log; the first line logged fulfils `started`.
class Recorder : public vb::Object
{
public:
    QStringList lines;
    std::promise<void> started;
    bool signalled = false;

    QString typeName() const override { return QStringLiteral("Recorder"); }
    Variant invoke(const QString& name, vb::CallType type, std::span<Variant> args) override
    {
        if (name.compare(u"Log", Qt::CaseInsensitive) != 0 || args.empty())
            throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
        (void)type;
        lines << vb::toText(args[0]);
        if (!signalled) {
            signalled = true;
            started.set_value();
        }
        return {};
    }
};

// Holds one value for the host, as a report's variables do.
class Keeper : public vb::Object
{
public:
    Variant value;
    QString typeName() const override { return QStringLiteral("Keeper"); }
    Variant invoke(const QString& name, vb::CallType, std::span<Variant> args) override
    {
        if (name.compare(u"Keep", Qt::CaseInsensitive) != 0 || args.size() != 1)
            throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
        value = args[0];
        return {};
    }
};

// A host member whose allocation fails, as one does when the machine is out of memory.
class Greedy : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("Greedy"); }
    Variant invoke(const QString&, vb::CallType, std::span<Variant>) override
    {
        throw std::bad_alloc();
    }
};

// Interrupts the engine once the script has logged its first line (or after ten
// seconds, so that a script that never logs fails the test instead of blocking it).
class Watchdog
{
public:
    Watchdog(vbs::ScriptControl& sc, Recorder& rec)
        : m_thread([&sc, started = rec.started.get_future()] {
              (void)started.wait_for(std::chrono::seconds(10));
              sc.Interrupt();
          })
    {}
    ~Watchdog() { m_thread.join(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::thread m_thread;
};

constexpr qint64 MiB = 1024 * 1024;

// Runs code; "ERROR n" when it fails.
QString outcome(vbs::ScriptControl& sc, const QString& code)
{
    try {
        sc.AddCode(code);
        return QStringLiteral("ok");
    } catch (const vb::Error& e) {
        return QStringLiteral("ERROR %1").arg(e.number());
    }
}

const QString NodeClass = QStringLiteral(
    "Class Node\n Public Other, Name\n"
    " Private Sub Class_Terminate() : Rec.Log \"bye \" & Name : End Sub\nEnd Class\n"
    "Function MakeNode(n) : Set MakeNode = New Node : MakeNode.Name = n : End Function\n");

} // namespace

class TestLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        vb::setLocale(vb::Locale::english());
        RegisterVorlanelibClasses();
    }

    void interruptFromAnotherThread_data();
    void interruptFromAnotherThread();
    void stepLimit();
    void textsAreBounded_data();
    void textsAreBounded();
    void arraysAreBounded_data();
    void arraysAreBounded();
    void splitStopsWhenInterrupted();
    void terminateRecursionEnds();
    void longChainsRelease_data();
    void longChainsRelease();
    void cyclesFreedOnReset();
    void cyclesFreedWithTheEngine();
    void instancesTheHostHoldsSurvive();
    void memoryIsBounded_data();
    void memoryIsBounded();
    void memoryIsGivenBack_data();
    void memoryIsGivenBack();
    void builtTextsAreChargedBeforeTheyGrow();
    void outOfMemoryIsTrappable();
    void failedAllocationNamesTheLine();
    void interruptInClassTerminate_data();
    void interruptInClassTerminate();
};

void TestLimits::interruptFromAnotherThread_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("do loop") << QStringLiteral("Rec.Log 1\nDo : Loop");
    QTest::newRow("while") << QStringLiteral("Rec.Log 1\nWhile True : Wend");
    QTest::newRow("for") << QStringLiteral("Rec.Log 1\nFor i = 1 To 2 : i = 1 : Next");
    // On Error Resume Next does not go on after an interrupt.
    QTest::newRow("resume next") << QStringLiteral(
        "On Error Resume Next\nRec.Log 1\nDo\n Do : Loop\nLoop");
    QTest::newRow("calls in a loop") << QStringLiteral("Sub S : End Sub\nRec.Log 1\nDo : S : Loop");
    QTest::newRow("execute") << QStringLiteral("Rec.Log 1\nExecute \"Do : Loop\"");
}

void TestLimits::interruptFromAnotherThread()
{
    QFETCH(QString, code);
    vbs::ScriptControl sc;
    auto rec = std::make_shared<Recorder>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    std::thread watchdog([&sc, started = rec->started.get_future()]() mutable {
        started.wait();
        sc.Interrupt();
    });
    const QString got = outcome(sc, code);
    watchdog.join();
    QCOMPARE(got, QStringLiteral("ERROR 18"));
    QCOMPARE(sc.Error().Description(), QStringLiteral("The script was interrupted"));
    QVERIFY(sc.Error().Line() > 0);

    // The interrupt holds until the host clears it.
    QCOMPARE(outcome(sc, QStringLiteral("For i = 1 To 3 : Next")), QStringLiteral("ERROR 18"));
    sc.ClearInterrupt();
    QCOMPARE(outcome(sc, QStringLiteral("For i = 1 To 3 : Next")), QStringLiteral("ok"));
}

void TestLimits::stepLimit()
{
    vbs::ScriptControl sc;
    sc.SetStepLimit(1000);
    QCOMPARE(outcome(sc, QStringLiteral("Do : Loop")), QStringLiteral("ERROR 18"));
    QCOMPARE(sc.Error().Description(), QStringLiteral("The script ran longer than its step limit"));
    // each run has the whole budget
    for (int i = 0; i < 3; ++i)
        QCOMPARE(outcome(sc, QStringLiteral("For i = 1 To 900 : Next")), QStringLiteral("ok"));
    // calls count too
    QCOMPARE(outcome(sc, QStringLiteral("Sub S : End Sub\nFor i = 1 To 600 : S : Next")),
             QStringLiteral("ERROR 18"));
    sc.AddCode(QStringLiteral("Function F(n) : F = n : Do While n > 0 : n = n - 1 : Loop : "
                              "End Function"));
    std::vector<Variant> few{Variant(qint32(10))};
    QCOMPARE(vb::toLong(sc.Run(QStringLiteral("F"), few)), 10);
    std::vector<Variant> many{Variant(qint32(5000))};
    QVERIFY_THROWS_EXCEPTION(vb::Error, sc.Run(QStringLiteral("F"), many));
    QCOMPARE(sc.Error().Number(), 18);
    sc.SetStepLimit(0);
    many = {Variant(qint32(5000))};
    QCOMPARE(vb::toLong(sc.Run(QStringLiteral("F"), many)), 5000);
}

void TestLimits::textsAreBounded_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    // 40,000,000 characters fit; twice that does not.
    QTest::newRow("&") << QStringLiteral("s = Space(40000000) : s = s & s") << "ERROR 14";
    QTest::newRow("+") << QStringLiteral("s = Space(40000000) : s = s + s") << "ERROR 14";
    QTest::newRow("& in a loop") << QStringLiteral("s = Space(1000000) : Do : s = s & s : Loop")
                                 << "ERROR 14";
    QTest::newRow("Replace") << QStringLiteral("s = Replace(Space(1000000), \" \", Space(100))")
                             << "ERROR 14";
    QTest::newRow("Join") << QStringLiteral("s = Join(Array(Space(40000000), Space(40000000)))")
                          << "ERROR 14";
    QTest::newRow("Space") << QStringLiteral("s = Space(70000000)") << "ERROR 14";
    QTest::newRow("String") << QStringLiteral("s = String(70000000, \"x\")") << "ERROR 14";
    QTest::newRow("RegExp.Replace")
        << QStringLiteral("Set r = New RegExp : r.Global = True : r.Pattern = \" \"\n"
                          "s = r.Replace(Space(1000000), Space(100))")
        << "ERROR 14";
    QTest::newRow("RegExp.Replace $&")
        << QStringLiteral("Set r = New RegExp : r.Pattern = \".*\"\n"
                          "s = r.Replace(Space(1000000), Replace(Space(200), \" \", \"$&\"))")
        << "ERROR 14";
    QTest::newRow("FormatNumber") << QStringLiteral("s = FormatNumber(1, 100000000)") << "ERROR 14";
    QTest::newRow("up to the limit")
        << QStringLiteral("s = Space(33554432) : s = s & s : s = Replace(s, \"  \", \"ab\") : "
                          "s = Join(Array(s), \"\")")
        << "ok";
}

void TestLimits::textsAreBounded()
{
    QFETCH(QString, code);
    QFETCH(QString, result);
    vbs::ScriptControl sc;
    QCOMPARE(outcome(sc, code), result);
}

void TestLimits::arraysAreBounded_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    // An array holds at most 50,000,000 elements, however it is made: past that,
    // "Out of memory" before anything is built (two gigabytes of elements otherwise).
    QTest::newRow("ReDim") << QStringLiteral("ReDim a(50000000)") << "ERROR 7";
    QTest::newRow("ReDim, two dimensions") << QStringLiteral("ReDim a(10000, 5000)") << "ERROR 7";
    QTest::newRow("Split") << QStringLiteral("a = Split(String(50000000, \",\"), \",\")")
                           << "ERROR 7";
    QTest::newRow("Split, text compare")
        << QStringLiteral("a = Split(String(50000000, \"x\"), \"X\", -1, 1)") << "ERROR 7";
    // A count keeps the result small; the rest of the text is the last piece.
    QTest::newRow("Split with a count")
        << QStringLiteral("a = Split(String(50000000, \",\"), \",\", 3)\n"
                          "If UBound(a) <> 2 Or Len(a(2)) <> 49999998 Then Err.Raise 5")
        << "ok";
    QTest::newRow("Split, many pieces")
        << QStringLiteral("a = Split(\"x\" & String(1000000, \",\"), \",\")\n"
                          "If UBound(a) <> 1000000 Or a(0) <> \"x\" Or a(1000000) <> \"\" "
                          "Then Err.Raise 5")
        << "ok";
}

void TestLimits::arraysAreBounded()
{
    QFETCH(QString, code);
    QFETCH(QString, result);
    vbs::ScriptControl sc;
    QCOMPARE(outcome(sc, code), result);
}

void TestLimits::splitStopsWhenInterrupted()
{
    // A run that is interrupted stops inside a long Split too, not only at its next
    // loop round or call: the text below takes a statement and no step.
    vbs::ScriptControl sc;
    sc.Interrupt();
    const QString split = QStringLiteral("a = Split(String(1000000, \",\"), \",\")");
    for (const QString& code :
         QStringList{split, QStringLiteral("On Error Resume Next\n") + split}) {
        QCOMPARE(outcome(sc, code), QStringLiteral("ERROR 18"));
        QCOMPARE(sc.Error().Description(), QStringLiteral("The script was interrupted"));
    }
    sc.ClearInterrupt();
    QCOMPARE(outcome(sc, split), QStringLiteral("ok"));
}

void TestLimits::terminateRecursionEnds()
{
    // Releasing the instance makes a new one, whose release makes a new one, and so
    // on: the run ends with "Out of stack space" at the statement that started it.
    vbs::ScriptControl sc;
    auto rec = std::make_shared<Recorder>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    const QString code =
        QStringLiteral("Class C\n Private Sub Class_Terminate()\n  Dim x : Set x = New C\n"
                       " End Sub\nEnd Class\nSet a = New C\nSet a = Nothing\nRec.Log \"after\"");
    QCOMPARE(outcome(sc, code), QStringLiteral("ERROR 28"));
    QCOMPARE(sc.Error().Line(), 7);
    QVERIFY(rec->lines.isEmpty());
    sc.Reset();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    // under On Error Resume Next it is an error like any other
    QCOMPARE(outcome(sc, QStringLiteral("On Error Resume Next\n") + code +
                             QStringLiteral("\nRec.Log Err.Number")),
             QStringLiteral("ok"));
    QCOMPARE(rec->lines, (QStringList{QStringLiteral("after"), QStringLiteral("28")}));
}

void TestLimits::longChainsRelease_data()
{
    // Long chains of values, each holding the one before: releasing the last must not
    // take one nested destructor call per link. The script runs on a thread with a
    // small stack (1 MiB), which 30,000 nested releases would overflow.
    QTest::addColumn<QString>("code");
    QTest::newRow("instances") << QStringLiteral(
        "Class Node : Public Before : End Class\nSet last = Nothing\n"
        "For i = 1 To 30000 : Set n = New Node : Set n.Before = last : Set last = n : Next");
    QTest::newRow("arrays") << QStringLiteral(
        "last = Array()\nFor i = 1 To 30000 : last = Array(last) : Next");
    QTest::newRow("property caches") << QStringLiteral(
        "Set last = Nothing\nFor i = 1 To 30000\n"
        " Set c = CreateObject(\"Vorlanelib.PropertyCache\") : c.Add \"x\", last\n"
        " Set last = c\nNext");
}

void TestLimits::longChainsRelease()
{
    QFETCH(QString, code);
    QString released, reset;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        vbs::ScriptControl sc;
        released =
            outcome(sc, code + QStringLiteral("\nSet n = Nothing : Set c = Nothing : last = 0"));
        reset = outcome(sc, code);
        sc.Reset(); // released with the engine's variables
    }));
    thread->setStackSize(1024 * 1024);
    thread->start();
    QVERIFY(thread->wait());
    QCOMPARE(released, QStringLiteral("ok"));
    QCOMPARE(reset, QStringLiteral("ok"));
}

void TestLimits::cyclesFreedOnReset()
{
    vbs::ScriptControl sc;
    auto rec = std::make_shared<Recorder>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    sc.AddCode(NodeClass + QStringLiteral(
                               // a pair, a node that holds itself, a cycle through an array,
                               // and a tail hanging from a cycle
                               "Set a = MakeNode(\"a\") : Set b = MakeNode(\"b\")\n"
                               "Set a.Other = b : Set b.Other = a\n"
                               "Set c = MakeNode(\"self\") : Set c.Other = c\n"
                               "Set d = MakeNode(\"array\") : d.Other = Array(1, d)\n"
                               "Set e = MakeNode(\"ring\") : Set e.Other = MakeNode(\"tail\")\n"
                               "Set e.Other.Other = e\n"
                               "Sub Local() : Set x = MakeNode(\"local\") : Set x.Other = x : "
                               "End Sub\nLocal"));
    QVERIFY(rec->lines.isEmpty());
    sc.Reset();
    rec->lines.sort();
    QCOMPARE(rec->lines.join(QLatin1Char(',')),
             QStringLiteral("bye a,bye array,bye b,bye local,bye ring,bye self,bye tail"));
    // the engine goes on as usual
    QCOMPARE(outcome(sc, QStringLiteral("x = 1")), QStringLiteral("ok"));
}

void TestLimits::cyclesFreedWithTheEngine()
{
    auto rec = std::make_shared<Recorder>();
    {
        vbs::ScriptControl sc;
        sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
        sc.AddCode(NodeClass +
                   QStringLiteral("Set a = MakeNode(\"a\") : Set a.Other = MakeNode(\"b\")\n"
                                  "Set a.Other.Other = a"));
    }
    rec->lines.sort();
    QCOMPARE(rec->lines.join(QLatin1Char(',')), QStringLiteral("bye a,bye b"));
}

void TestLimits::instancesTheHostHoldsSurvive()
{
    // A cycle the host still holds is not garbage: it outlives the reset whole.
    vbs::ScriptControl sc;
    auto rec = std::make_shared<Recorder>();
    auto keeper = std::make_shared<Keeper>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    sc.AddObject(QStringLiteral("Keeper"), Variant::fromObject(keeper));
    sc.AddCode(NodeClass + QStringLiteral("Set a = MakeNode(\"a\") : Set b = MakeNode(\"b\")\n"
                                          "Set a.Other = b : Set b.Other = a\nKeeper.Keep a"));
    sc.Reset();
    QVERIFY(rec->lines.isEmpty());
    vb::Object* a = keeper->value.object().get();
    QVERIFY(a);
    const Variant b = a->invoke(QStringLiteral("Other"), vb::CallType::PropertyGet, {});
    QCOMPARE(
        vb::toText(b.object().get()->invoke(QStringLiteral("Name"), vb::CallType::PropertyGet, {})),
        QStringLiteral("b"));
    // The host breaks the cycle when it is done with it.
    std::vector<Variant> nothing{Variant::nothing()};
    a->invoke(QStringLiteral("Other"), vb::CallType::PropertySet, nothing);
}

void TestLimits::memoryIsBounded_data()
{
    // Each text and array is within its own bound; together they pass the 4 MiB the
    // engine is given, however they are made and wherever they are kept.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("line");
    QTest::newRow("texts in an array")
        << QStringLiteral("ReDim a(200)\nFor i = 0 To 200\n a(i) = Space(250000) & i\nNext") << 3;
    QTest::newRow("texts in instances")
        << QStringLiteral("Class C : Public T : End Class\nReDim a(100)\nFor i = 0 To 100\n"
                          " Set a(i) = New C\n a(i).T = String(250000, \"x\")\nNext")
        << 5;
    QTest::newRow("many small texts")
        << QStringLiteral("ReDim a(100000)\nFor i = 0 To 100000\n a(i) = \"item \" & i\nNext") << 3;
    QTest::newRow("a list of instances")
        << QStringLiteral("Class N : Public Nx, T : End Class\nSet h = Nothing\n"
                          "For i = 1 To 1000000\n Set x = New N : x.T = \"n\" & i : Set x.Nx = h : "
                          "Set h = x\nNext")
        << 4;
    QTest::newRow("arrays in an array")
        << QStringLiteral("ReDim a(100)\nFor i = 0 To 100\n"
                          " a(i) = Split(String(12500, \",\"), \",\")\nNext")
        << 3;
    QTest::newRow("arrays made by ReDim")
        << QStringLiteral("ReDim a(100)\nFor i = 0 To 100\n ReDim b(25000)\n a(i) = b\nNext") << 3;
    QTest::newRow("copies of an array the script changes")
        << QStringLiteral("ReDim b(25000)\nReDim a(100)\nFor i = 0 To 100\n"
                          " c = b : c(0) = i : a(i) = c\nNext")
        << 4;
    QTest::newRow("texts a host object keeps")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100\n c.Add \"k\" & i, Space(250000)\nNext")
        << 3;
    QTest::newRow("texts of one statement")
        << QStringLiteral("x = 1\na = Array(Space(750000), Space(750000), Space(750000))") << 2;
    // Texts a host object builds for the script: escaping makes a megabyte of values
    // five megabytes of XML, refused before it is built.
    QTest::newRow("the XML of a PropertyCache")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 10 : c.Add \"k\" & i, String(50000, \"&\") : Next\n"
                          "s = c.SaveNew")
        << 3;
    QTest::newRow("RegExp.Replace")
        << QStringLiteral("Set r = New RegExp : r.Pattern = \"x\"\nReDim a(100)\n"
                          "For i = 0 To 100\n a(i) = r.Replace(Space(250000), \"y\")\nNext")
        << 4;
    QTest::newRow("texts stored in fields through ByRef")
        << QStringLiteral("Class C\n Public a, b\n Sub Init(i) : Fill a, i : Fill b, i : End Sub\n"
                          "End Class\nSub Fill(t, i) : t = String(1000, \"x\") & i : End Sub\n"
                          "ReDim keep(10000)\nFor i = 0 To 10000\n"
                          " Set keep(i) = New C : keep(i).Init i\nNext")
        << 5;
    // The text given to ExecuteGlobal no longer fits beside the engine's own lists:
    // its statement stops before the code runs.
    QTest::newRow("short texts in globals ExecuteGlobal makes")
        << QStringLiteral("For k = 0 To 3000\n"
                          " ExecuteGlobal \"g\" & k & \" = String(1000, \"\"x\"\") & \" & k\n"
                          "Next")
        << 2;
    QTest::newRow("one array too large, refused before it is made")
        << QStringLiteral("x = 1\nReDim a(250000)") << 2;
}

void TestLimits::memoryIsBounded()
{
    QFETCH(QString, code);
    QFETCH(int, line);
    vbs::ScriptControl sc;
    QVERIFY(sc.MemoryLimit() > 256 * MiB); // the default: a share of the machine's memory
    sc.SetMemoryLimit(4 * MiB);
    QCOMPARE(sc.MemoryLimit(), 4 * MiB);
    QCOMPARE(outcome(sc, code), QStringLiteral("ERROR 7"));
    QCOMPARE(sc.Error().Description(), QStringLiteral("Out of memory"));
    QCOMPARE(sc.Error().Line(), line);
    // What the failed run held is given back with its values.
    sc.Reset();
    QCOMPARE(outcome(sc, QStringLiteral("ReDim a(3)\nFor i = 0 To 3 : a(i) = Space(250000) & i : "
                                        "Next")),
             QStringLiteral("ok"));
    sc.SetMemoryLimit(0);
    QVERIFY(sc.MemoryLimit() > 256 * MiB);
}

void TestLimits::memoryIsGivenBack_data()
{
    // Values that die give their memory back: loops that make and drop far more than
    // the bound end well.
    QTest::addColumn<QString>("code");
    QTest::newRow("texts") << QStringLiteral("For i = 1 To 100 : s = Space(250000) & i : Next");
    QTest::newRow("texts joined with +")
        << QStringLiteral("For i = 1 To 100 : s = Space(250000) + CStr(i) : Next");
    QTest::newRow("arrays from Split")
        << QStringLiteral("For i = 1 To 50 : a = Split(String(25000, \",\"), \",\") : Next");
    QTest::newRow("arrays from ReDim") << QStringLiteral("For i = 1 To 50 : ReDim a(25000) : Next");
    QTest::newRow("instances") << QStringLiteral(
        "Class C : Public T : End Class\n"
        "For i = 1 To 100 : Set o = New C : o.T = Space(250000) : Next");
    QTest::newRow("locals of procedures")
        << QStringLiteral("Sub S(i)\n Dim t : t = Space(250000) & i\nEnd Sub\n"
                          "For i = 1 To 100 : S i : Next");
    QTest::newRow("arrays emptied with Erase")
        << QStringLiteral("ReDim a(10)\nFor j = 1 To 20\n"
                          " For i = 0 To 10 : a(i) = Space(125000) & i : Next\n Erase a\n"
                          " ReDim a(10)\nNext");
    QTest::newRow("texts a host object let go")
        << QStringLiteral("For i = 1 To 100\n"
                          " Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          " c.Add \"k\", Space(250000)\nNext");
    QTest::newRow("short texts stored in a global over and over")
        << QStringLiteral("For i = 1 To 100000 : s = String(1000, \"x\") & i : Next");
    QTest::newRow("short texts in the locals of calls")
        << QStringLiteral("Function F(i)\n Dim t : t = String(1000, \"x\") & i : F = Len(t)\n"
                          "End Function\nFor i = 1 To 100000 : n = F(i) : Next");
    QTest::newRow("texts passed by value")
        << QStringLiteral("Function F(ByVal t) : F = Len(t) : End Function\n"
                          "For i = 1 To 100000 : n = F(String(1000, \"x\") & i) : Next");
    QTest::newRow("items removed from a cache")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100000\n c.Add \"k\" & i, String(100, \"x\")\n"
                          " c.Remove \"k\" & i\nNext");
    QTest::newRow("caches cleared")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For j = 1 To 100\n For i = 1 To 1000 : c.Add \"k\" & i, i : Next\n"
                          " c.Clear\nNext");
    QTest::newRow("the XML of a PropertyCache, made and dropped")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "c.Add \"k\", String(50000, \"&\")\n"
                          "For i = 1 To 50 : s = c.SaveNew : Next");
    QTest::newRow("items made for a miss")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100000 : Set x = c.Item(\"none\" & i) : Next");
    // All of them: the last ones too, which would otherwise hold a quarter of the bound
    // the run after it counts on (with the expression's compiled pattern now counted).
    QTest::newRow("matches let go")
        << QStringLiteral("Set r = New RegExp : r.Pattern = \".\" : r.Global = True\n"
                          "For i = 1 To 100 : Set m = r.Execute(Space(3000)) : Next\n"
                          "Set m = Nothing");
    QTest::newRow("expressions Eval compiled")
        << QStringLiteral("For i = 1 To 20000 : n = Eval(\"1 + \" & i) : Next");
}

void TestLimits::memoryIsGivenBack()
{
    QFETCH(QString, code);
    vbs::ScriptControl sc;
    sc.SetMemoryLimit(4 * MiB);
    QCOMPARE(outcome(sc, code), QStringLiteral("ok"));
    // Globals the engine drops at a reset: run after run, as a report runs its scripts.
    for (int run = 0; run < 10; ++run) {
        QCOMPARE(outcome(sc, QStringLiteral("ReDim g(4)\nFor i = 0 To 4 : g(i) = Space(250000) & "
                                            "i : Next")),
                 QStringLiteral("ok"));
        sc.Reset();
    }
}

// A text an object builds for a script takes its room from the bound before it grows,
// half as much again while that fits and just what it needs where only that does; a
// piece that does not fit leaves the text as it was; the room goes back when the text
// is taken.
void TestLimits::builtTextsAreChargedBeforeTheyGrow()
{
    vbs::ScriptMemory memory;
    memory.setLimit(MiB);
    const qint64 idle = memory.held();
    automation::BudgetedText text(
        std::shared_ptr<automation::MemoryBudget>(std::shared_ptr<void>(), &memory));
    text.append(QString(300000, u'a'));
    QCOMPARE(memory.held() - idle, automation::textBytes(text.text().capacity()));
    text.append(QString(10000, u'b')); // room for 450,000
    QCOMPARE(text.text().capacity(), 450000);
    text.append(QString(150000, u'c')); // 675,000 would not fit: 460,000
    QCOMPARE(text.size(), 460000);
    QCOMPARE(memory.held() - idle, automation::textBytes(text.text().capacity()));
    const qint64 charged = memory.held();
    try {
        text.append(QString(70000, u'd'));
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), vb::err::OutOfMemory);
    }
    QCOMPARE(text.size(), 460000);
    QVERIFY(text.text().endsWith(u'c'));
    QCOMPARE(memory.held(), charged);
    const QString made = text.take();
    QCOMPARE(made.size(), 460000);
    QCOMPARE(memory.held(), idle);
}

void TestLimits::outOfMemoryIsTrappable()
{
    vbs::ScriptControl sc;
    sc.SetMemoryLimit(4 * MiB);
    auto rec = std::make_shared<Recorder>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    QCOMPARE(outcome(sc, QStringLiteral("On Error Resume Next\nReDim a(100)\n"
                                        "For i = 0 To 100\n a(i) = Space(250000) & i\n"
                                        " If Err.Number <> 0 Then Exit For\nNext\n"
                                        "Rec.Log Err.Number & \" \" & Err.Description\n"
                                        "Rec.Log i\nErase a : Err.Clear\n"
                                        "s = Space(250000) & \"x\"\n"
                                        "Rec.Log Err.Number & \" \" & Len(s)")),
             QStringLiteral("ok"));
    QCOMPARE(rec->lines.size(), 3);
    QCOMPARE(rec->lines.at(0), QStringLiteral("7 Out of memory"));
    const int failedAt = rec->lines.at(1).toInt();
    QVERIFY2(failedAt > 0 && failedAt < 10, qPrintable(rec->lines.at(1)));
    QCOMPARE(rec->lines.at(2), QStringLiteral("0 250001"));
}

void TestLimits::failedAllocationNamesTheLine()
{
    // An allocation that fails anyway is "Out of memory" at the line that asked for it,
    // and a script may trap it like any run-time error.
    vbs::ScriptControl sc;
    auto rec = std::make_shared<Recorder>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    sc.AddObject(QStringLiteral("Greedy"), Variant::fromObject(std::make_shared<Greedy>()));
    QCOMPARE(outcome(sc, QStringLiteral("x = 1\nRec.Log 1\ny = Greedy.Take(5)\nRec.Log 2")),
             QStringLiteral("ERROR 7"));
    QCOMPARE(sc.Error().Description(), QStringLiteral("Out of memory"));
    QCOMPARE(sc.Error().Line(), 3);
    QCOMPARE(sc.Error().Text(), QStringLiteral("y = Greedy.Take(5)"));
    QCOMPARE(outcome(sc, QStringLiteral("On Error Resume Next\nGreedy.Take\nRec.Log Err.Number")),
             QStringLiteral("ok"));
    QCOMPARE(rec->lines, (QStringList{QStringLiteral("1"), QStringLiteral("7")}));
    QVERIFY_THROWS_EXCEPTION(vb::Error, sc.Eval(QStringLiteral("1 + Greedy.Take")));
    QCOMPARE(sc.Error().Number(), 7);
    QCOMPARE(sc.Error().Line(), 1);
}

const QString EndlessTerminate = QStringLiteral(
    "Class C\n Public Other\n Private Sub Class_Terminate()\n  Rec.Log \"terminate\"\n"
    "  Do : Loop\n End Sub\nEnd Class\n");

void TestLimits::interruptInClassTerminate_data()
{
    // The host interrupts the run while a Class_Terminate loops: the run fails with
    // error 18 wherever the instance was released, and nothing after it runs.
    // `then`: how the run goes on after AddCode ("" when AddCode itself fails);
    // `line`: the line AddCode fails at.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("line");
    QTest::newRow("Set to Nothing")
        << EndlessTerminate + QStringLiteral("Set a = New C\nSet a = Nothing\nRec.Log \"after\"")
        << QString() << 9;
    QTest::newRow("replaced") << EndlessTerminate +
                                     QStringLiteral(
                                         "Set a = New C\nSet a = New C\nRec.Log \"after\"")
                              << QString() << 9;
    QTest::newRow("under On Error Resume Next")
        << QStringLiteral("On Error Resume Next\n") + EndlessTerminate +
               QStringLiteral("Set a = New C\nSet a = Nothing\nRec.Log \"after\"")
        << QString() << 10;
    QTest::newRow("a local at the end of its procedure")
        << EndlessTerminate + QStringLiteral("Sub S\n Dim x : Set x = New C\nEnd Sub\nS\n"
                                             "Rec.Log \"after\"")
        << QString() << 11;
    QTest::newRow("a local of the procedure the host runs")
        << EndlessTerminate + QStringLiteral("Sub S\n Dim x : Set x = New C\nEnd Sub") << "run"
        << 0;
    QTest::newRow("a global the reset releases")
        << EndlessTerminate + QStringLiteral("Set g = New C") << "reset" << 0;
    QTest::newRow("a cycle the reset frees")
        << EndlessTerminate + QStringLiteral("Set g = New C : Set g.Other = g : Set g = Nothing")
        << "reset" << 0;
}

void TestLimits::interruptInClassTerminate()
{
    QFETCH(QString, code);
    QFETCH(QString, then);
    QFETCH(int, line);
    vbs::ScriptControl sc;
    auto rec = std::make_shared<Recorder>();
    sc.AddObject(QStringLiteral("Rec"), Variant::fromObject(rec));
    {
        Watchdog watchdog(sc, *rec);
        if (then.isEmpty()) {
            QCOMPARE(outcome(sc, code), QStringLiteral("ERROR 18"));
            QCOMPARE(sc.Error().Line(), line);
        } else {
            QCOMPARE(outcome(sc, code), QStringLiteral("ok"));
            try {
                if (then == QLatin1String("run"))
                    sc.Run(QStringLiteral("S"));
                else
                    sc.Reset();
                QFAIL("the run went on");
            } catch (const vb::Error& e) {
                QCOMPARE(e.number(), 18);
            }
            QCOMPARE(sc.Error().Number(), 18);
        }
    }
    QCOMPARE(sc.Error().Description(), QStringLiteral("The script was interrupted"));
    QCOMPARE(rec->lines, QStringList{QStringLiteral("terminate")});
    // The interrupt holds until the host clears it: a Class_Terminate the reset runs
    // is stopped too.
    try {
        sc.Reset();
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 18);
    }
    QCOMPARE(outcome(sc, QStringLiteral("For i = 1 To 3 : Next")), QStringLiteral("ERROR 18"));
    sc.ClearInterrupt();
    QCOMPARE(outcome(sc, QStringLiteral("For i = 1 To 3 : Next")), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
